/*
 * Drives one plug-in in the order of an LV2 host: create it, connect all control ports, activate,
 * then run blocks and save or restore state. The control ports point straight into controls and
 * extra, so setting a value is a plain memory write that the plug-in picks up in a later run.
 * State passes through callbacks that translate between number keys and the URI strings of the
 * tests' maps.
 */
#include "Lv2TestHost.h"

#include <lv2/atom/atom.h>

#include <algorithm>

Lv2TestHost::Lv2TestHost (int channelCount, int maxBlock, bool withMap)
{
    plugin = std::make_unique<Lv2Plugin> (channelCount, 48000.0, maxBlock, withMap ? &mapFeature : nullptr);
    const auto& layout = plugin->getLayout();
    // Sized once before connecting: the ports keep the addresses of these elements, so growing the
    // vector later would leave them dangling.
    controls.resize (layout.getNumParameters());
    auto& processor = plugin->getProcessor();
    for (uint32_t i = 0; i < layout.getNumParameters(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[static_cast<int> (i)]);
        // Ports carry plain units, while JUCE stores the default as 0 to 1.
        controls[i] = p->convertFrom0to1 (p->getDefaultValue());
        plugin->connect (layout.control (static_cast<int> (i)), &controls[i]);
    }
    // A new map entry starts at 0, which would mean bypass.
    extra[layout.enabled()] = 1.0f;
    for (const auto port : { layout.enabled(), layout.latency(), layout.inputPeak(), layout.outputPeak(), layout.gainReduction() })
        plugin->connect (port, &extra[port]);
    inputs.resize (static_cast<size_t> (channelCount));
    outputs.resize (static_cast<size_t> (channelCount));
    plugin->activate();
}

LV2_URID Lv2TestHost::map (const char* uri)
{
    // The id is the position plus one, since 0 is no valid URID. Entries are only appended, so an
    // id stays the same once given.
    const auto found = std::find (uris.begin(), uris.end(), uri);
    if (found != uris.end())
        return static_cast<LV2_URID> (found - uris.begin() + 1);
    uris.emplace_back (uri);
    return static_cast<LV2_URID> (uris.size());
}

// Changes the port only; the parameter follows at the next run. An unknown id does nothing.
void Lv2TestHost::set (const char* id, float value)
{
    auto& processor = plugin->getProcessor();
    for (int i = 0; i < processor.getParameters().size(); ++i)
        if (dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[i])->getParameterID() == id)
            controls[static_cast<size_t> (i)] = value;
}

float Lv2TestHost::parameter (const char* id)
{
    auto* p = plugin->getProcessor().parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

void Lv2TestHost::run (std::vector<std::vector<float>>& channels, int start, int length)
{
    const auto& layout = plugin->getLayout();
    for (size_t c = 0; c < channels.size(); ++c)
    {
        inputs[c].assign (channels[c].begin() + start, channels[c].begin() + start + length);
        // An empty block still gets one sample, so that the output port has real memory. The
        // buffers may move when refilled, hence the new connect for each block.
        outputs[c].assign (static_cast<size_t> (std::max (length, 1)), 0.0f);
        plugin->connect (layout.audioIn (static_cast<int> (c)), inputs[c].data());
        plugin->connect (layout.audioOut (static_cast<int> (c)), outputs[c].data());
    }
    plugin->run (static_cast<uint32_t> (length));
    for (size_t c = 0; c < channels.size(); ++c)
        std::copy (outputs[c].begin(), outputs[c].begin() + length, channels[c].begin() + start);
}

std::map<std::string, std::string> Lv2TestHost::save()
{
    std::map<std::string, std::string> state;
    // The callback is a plain function pointer and cannot capture, so host and target map travel
    // in the handle.
    std::pair<Lv2TestHost*, std::map<std::string, std::string>*> context (this, &state);
    const auto status = plugin->save (
        [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) -> LV2_State_Status
        {
            auto& self = *static_cast<std::pair<Lv2TestHost*, std::map<std::string, std::string>*>*> (h);
            (*self.second)[self.first->unmap (key)] = std::string (static_cast<const char*> (value), size);
            return LV2_STATE_SUCCESS;
        },
        &context);
    if (status != LV2_STATE_SUCCESS)
        state.clear();
    return state;
}

LV2_State_Status Lv2TestHost::restore (const std::map<std::string, std::string>& state)
{
    struct Context
    {
        Lv2TestHost* host;
        const std::map<std::string, std::string>* state;
        // Lives here because the callback returns its address, which must stay valid until the
        // plug-in has read it.
        int32_t program = 0;
    } context { this, &state };

    return plugin->restore (
        [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
        {
            auto& c = *static_cast<Context*> (h);
            const auto name = c.host->unmap (key);
            const auto found = c.state->find (name);
            if (found == c.state->end())
                return nullptr;
            *flags = LV2_STATE_IS_POD;
            // The suffix has 8 characters; the size test keeps the subtraction from wrapping. A
            // program goes out as a 32-bit integer, so "6" becomes 6, and anything else as a
            // string.
            if (name.size() > 8 && name.compare (name.size() - 8, 8, ":Program") == 0)
            {
                c.program = std::stoi (found->second);
                *size = sizeof (int32_t);
                *type = c.host->map (LV2_ATOM__Int);
                return &c.program;
            }
            *size = found->second.size();
            *type = c.host->map (LV2_ATOM__String);
            return found->second.data();
        },
        &context);
}
