#include "SornProcessor.h"

#include "common/GuardedXml.h"
#include "common/NumberText.h"
#include "common/TextDecoding.h"
#include "common/ProductInfo.h"

#include <cmath>
#include <limits>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!", the framework's XML block marker
constexpr int headerBytes = 8;

// The framework's block reader, made strict: the text must lie within the
// bytes given, and the parser only sees guarded XML.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes
        || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length == 0 || length > static_cast<juce::uint32> (std::numeric_limits<int>::max())
        || length > static_cast<juce::uint32> (sizeInBytes - headerBytes))
        return {};

    return GuardedXml::parse (TextDecoding::decodeUtf8 (juce::addBytesToPointer (data, headerBytes), length));
}

// The tree the parameters take from a restored block, built afresh: one
// "PARAM" per parameter in the framework's own order (by identifier), nothing
// else. Editing the block's tree in place is not enough: an element may carry
// an attribute twice, and the tree reads the first while its XML writer keeps
// the last, so the next save would name another parameter. A value counts when
// it is a finite number (clamped and snapped to the range); a parameter whose
// entry is missing, empty or not finite keeps its current value. Of repeated
// entries the last counts.
juce::ValueTree normalisedState (const juce::ValueTree& restored, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier paramType ("PARAM"), idId ("id"), valueId ("value");

    juce::StringArray ids;
    for (const auto* p : parameters.processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());
    ids.sort (false);

    juce::ValueTree state (parameters.state.getType());

    for (const auto& id : ids)
    {
        const auto& range = parameters.getParameter (id)->getNormalisableRange();
        float value = parameters.getRawParameterValue (id)->load();

        for (int i = restored.getNumChildren(); --i >= 0;)
        {
            const auto entry = restored.getChild (i);
            if (! entry.hasType (paramType) || entry.getProperty (idId).toString() != id)
                continue;

            const double typed = entry.hasProperty (valueId) ? NumberText::leadingValue (entry.getProperty (valueId).toString())
                                                             : std::numeric_limits<double>::quiet_NaN();
            if (std::isfinite (typed))
                value = range.snapToLegalValue (static_cast<float> (juce::jlimit<double> (range.start, range.end, typed)));
            break;
        }

        juce::ValueTree child (paramType);
        child.setProperty (idId, id, nullptr);
        child.setProperty (valueId, value, nullptr);
        state.appendChild (child, nullptr);
    }

    return state;
}
// A bool keeps whatever raw value a host sent it (0.84 is "on"), and the tree
// skips a restored value equal to the one it holds, so a host could read back
// 0.84 where the state holds 1. Every parameter is left exactly at the tree's
// value, and the host is told of each one that moves.
void settleOnRestoredValues (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const float exact = ranged->convertTo0to1 (parameters.getRawParameterValue (ranged->getParameterID())->load());
        if (ranged->getValue() != exact)
            ranged->setValueNotifyingHost (exact);
    }
}
} // namespace

void SornProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("preset", presetManager.currentName.get(), nullptr);
    state.setProperty ("version", ProductInfo::version, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SornProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return;

    const auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
        return;

    std::vector<float> before;
    for (const auto* p : getParameters())
        before.push_back (p->getValue());

    presetManager.currentName.set (restored.getProperty ("preset", "Default").toString());
    parameters.replaceState (normalisedState (restored, parameters));
    settleOnRestoredValues (parameters);
    rememberRestoredState (before);
}

// Notes the restored values for the current program, and has a VST3 host told
// of the ones the restore moved (JUCE's VST3 wrapper tells it nothing of them).
void SornProcessor::rememberRestoredState (const std::vector<float>& before)
{
    std::vector<HostResync::Change> changes;
    {
        const std::lock_guard<std::mutex> guard (restoredLock);
        restoredName = presetManager.currentName.get();
        restoredValues.clear();
        for (int i = 0; i < getParameters().size(); ++i)
        {
            auto* p = getParameters()[i];
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            restoredValues.push_back (ranged != nullptr ? ranged->convertFrom0to1 (p->getValue()) : p->getValue());
            if (ranged != nullptr && p->getValue() != before[static_cast<size_t> (i)])
                changes.push_back ({ ranged, before[static_cast<size_t> (i)], p->getValue() });
        }
    }

    if (wrapperType == wrapperType_VST3)
        hostResync.restored (std::move (changes));
}
