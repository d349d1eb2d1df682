/*
 * Carries control port values into the parameters in two stages. On the audio thread, apply()
 * compares each connected port with the value last seen, sets the parameter and its raw atomic,
 * and marks the control as pending. Later, off that thread, completeHostWrites() takes the marks,
 * updates the saved tree and tells the listeners.
 */
#include "HostControls.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Comparing bits makes a NaN equal to itself, so a port stuck on one is not taken as changed at
// every block.
bool sameBits (float a, float b) noexcept
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

HostControls::HostControls (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree)
{
    for (auto* p : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        auto control = std::make_unique<Control>();
        control->parameter = ranged;
        control->raw = tree.getRawParameterValue (ranged->getParameterID());
        const auto& range = ranged->getNormalisableRange();
        control->minimum = range.start;
        control->maximum = range.end;
        // A port the host leaves at the parameter's current value changes nothing.
        control->lastSeen = ranged->convertFrom0to1 (ranged->getValue());
        controls.push_back (std::move (control));
    }
}

void HostControls::connect (int index, const float* port) noexcept
{
    if (index >= 0 && index < size())
        controls[static_cast<size_t> (index)]->port = port;
}

void HostControls::apply() noexcept
{
    // The exchange uses up the request, so just one call records the ports without applying them.
    if (portsFollowState.exchange (false, std::memory_order_acq_rel))
    {
        for (auto& c : controls)
            if (c->port != nullptr)
                c->lastSeen = *c->port;
        return;
    }

    for (auto& c : controls)
    {
        if (c->port == nullptr)
            continue;

        const float value = *c->port;
        if (sameBits (value, c->lastSeen))
            continue;

        // Stored before the finite check, so a rejected value is skipped only once.
        c->lastSeen = value;
        if (! std::isfinite (value) || c->raw == nullptr)
            continue;

        auto& p = *c->parameter;
        p.setValue (p.convertTo0to1 (p.getNormalisableRange().snapToLegalValue (juce::jlimit (c->minimum, c->maximum, value))));
        // setValue calls no listeners, so the raw value has to be stored here for the processor to
        // see the change.
        c->raw->store (p.convertFrom0to1 (p.getValue()), std::memory_order_relaxed);
        c->pending.store (true, std::memory_order_release);
        anyPending.store (true, std::memory_order_release);
    }
}

bool HostControls::completeHostWrites()
{
    // Cleared before the scan: a value set meanwhile raises the flag again and is picked up by the
    // next call.
    if (! anyPending.exchange (false, std::memory_order_acq_rel))
        return false;

    for (auto& c : controls)
    {
        if (! c->pending.exchange (false, std::memory_order_acq_rel))
            continue;

        auto& p = *c->parameter;
        const float normalised = p.getValue();
        const float plain = p.convertFrom0to1 (normalised);

        // The tree already agrees with the processor's value, so the
        // parameter tree takes the property without writing it back.
        auto child = parameters.state.getChildWithProperty ("id", p.getParameterID());
        if (child.isValid() && ! std::equal_to<float>{} (static_cast<float> (child.getProperty ("value")), plain))
            child.setProperty ("value", plain, nullptr);

        p.sendValueChangedMessageToListeners (normalised);
    }
    return true;
}
