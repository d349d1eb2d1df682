/*
 * Adapts SornProcessor to the calls of an LV2 host. Port pointers arrive one at a time through
 * connect and are only stored; each run then applies the controls, copies the input into the
 * output buffers, processes it there and writes latency and meters back. Activation prepares the
 * processor afresh and raises a flag that the next block with samples consumes. Saving turns the
 * processor's state block into base64 text, and restoring accepts either that text or a bare
 * program number.
 */
#include "Lv2Plugin.h"

#include "Lv2Identity.h"
#include "common/TextDecoding.h"

#include <lv2/atom/atom.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// An empty block gives 0. A NaN sample loses the comparison inside std::max and is skipped, while
// an infinite one passes through and is dealt with by toMeterDb.
float peakOf (const float* samples, uint32_t count) noexcept
{
    float peak = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

// The negated test also catches NaN, so silence, NaN and infinity all read as the floor. A peak of
// 0.5 gives about -6 dB; 0.0001 would be -80 dB and is raised to -60.
float toMeterDb (float linear) noexcept
{
    if (! (linear > 0.0f) || ! std::isfinite (linear))
        return PortLayout::meterFloorDb;
    return std::max (PortLayout::meterFloorDb, 20.0f * std::log10 (linear));
}

// JUCE's "size.digits" form allocates whatever size the text claims (a
// negative one wraps round): only a plain size that a state can have is taken.
bool hasSaneBase64Size (const juce::String& encoded) noexcept
{
    // The limit is 1048576, a seven-digit number, so at most seven digits are accepted before the
    // dot and getIntValue cannot overflow. Text without a dot (-1) or starting with one (0) is
    // refused, and so is a sign, since only digits may appear.
    constexpr int maxStateBytes = 1 << 20;
    const int dot = encoded.indexOfChar ('.');
    if (dot <= 0 || dot > 7)
        return false;
    const auto size = encoded.substring (0, dot);
    return size.containsOnly ("0123456789") && size.getIntValue() <= maxStateBytes;
}

// LV2 reserves 0 as "no URID", so a host without the map feature gets the same value, which save
// and restore test for.
LV2_URID mapped (const LV2_URID_Map* map, const char* uri)
{
    return map != nullptr ? map->map (map->handle, uri) : 0;
}

void setBusLayout (SornProcessor& processor, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
}
} // namespace

// Members are initialised in the order the class declares them: the processor has to stay ahead of
// layout and controls, which are built from its parameters.
Lv2Plugin::Lv2Plugin (int channels, double rate, int maxBlock, const LV2_URID_Map* map)
    : layout (processor.getParameters().size(), channels),
      controls (processor.parameters),
      sampleRate (rate),
      maxBlockLength (std::max (1, maxBlock)),
      stateKey (mapped (map, Lv2Identity::stateKey)),
      programKey (mapped (map, Lv2Identity::programKey)),
      atomString (mapped (map, LV2_ATOM__String)),
      atomInt (mapped (map, LV2_ATOM__Int))
{
    // The channel layout is set before prepare, so that prepareToPlay already sees the final
    // number of channels.
    setBusLayout (processor, channels);
    prepare();
}

Lv2Plugin::~Lv2Plugin() = default;

void Lv2Plugin::prepare()
{
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlockLength);
    processor.prepareToPlay (sampleRate, maxBlockLength);
}

// Control ports share their numbers with the parameters, and the rest follow. With 10 parameters
// in stereo, the bypass is port 10, latency 11, the meters 12 to 14, the inputs 15 and 16, the
// outputs 17 and 18. A number beyond these matches nothing and is ignored.
void Lv2Plugin::connect (uint32_t port, void* data) noexcept
{
    auto* value = static_cast<float*> (data);

    if (layout.isControl (port))
        controls.connect (static_cast<int> (port), value);
    else if (port == layout.enabled())
        enabledPort = value;
    else if (port == layout.latency())
        latencyPort = value;
    else if (port == layout.inputPeak())
        inputPeakPort = value;
    else if (port == layout.outputPeak())
        outputPeakPort = value;
    else if (port == layout.gainReduction())
        gainReductionPort = value;
    else
        for (int c = 0; c < layout.getNumChannels(); ++c)
        {
            if (port == layout.audioIn (c))
                inputs[static_cast<size_t> (c)] = value;
            else if (port == layout.audioOut (c))
                outputs[static_cast<size_t> (c)] = value;
        }
}

// Starts from silence at the host's settings: filters, envelopes and the
// bypass delay are cleared and no setting glides in from the last one.
void Lv2Plugin::activate()
{
    controls.apply();
    prepare();
    justActivated = true;
}

void Lv2Plugin::run (uint32_t sampleCount) noexcept
{
    const int channels = layout.getNumChannels();
    // With an audio port still unconnected the block is dropped before anything is read or
    // written.
    for (int c = 0; c < channels; ++c)
        if (inputs[static_cast<size_t> (c)] == nullptr || outputs[static_cast<size_t> (c)] == nullptr)
            return;

    controls.apply();
    // Hosts such as ffmpeg connect the controls only after activating.
    if (justActivated && sampleCount > 0)
    {
        // An empty block leaves the flag set, so this waits for the first block that has samples.
        processor.startNextBlockAtSettings();
        justActivated = false;
    }

    // An unconnected port or a non-finite value keeps the last bypass state, which starts as
    // enabled.
    if (enabledPort != nullptr && std::isfinite (*enabledPort))
        enabled = *enabledPort > 0.5f;

    // The processor works in place, in the host's output buffers.
    float inputPeak = 0.0f;
    // The input is measured before processing, because input and output may be the same memory and
    // would then hold the result. memmove also copes with buffers that partly overlap.
    for (int c = 0; c < channels; ++c)
    {
        const auto i = static_cast<size_t> (c);
        inputPeak = std::max (inputPeak, peakOf (inputs[i], sampleCount));
        if (outputs[i] != inputs[i])
            std::memmove (outputs[i], inputs[i], sampleCount * sizeof (float));
    }

    buffer.setDataToReferTo (outputs.data(), channels, static_cast<int> (sampleCount));
    if (enabled)
        processor.processBlock (buffer, midi);
    else
        processor.processBlockBypassed (buffer, midi);

    float outputPeak = 0.0f;
    for (int c = 0; c < channels; ++c)
        outputPeak = std::max (outputPeak, peakOf (outputs[static_cast<size_t> (c)], sampleCount));

    // Written ahead of the early return below, so a host that runs an empty block still learns the
    // latency.
    if (latencyPort != nullptr)
        *latencyPort = static_cast<float> (processor.getLatencySamples());

    // Meters hold still through an empty block.
    if (sampleCount == 0)
        return;
    if (inputPeakPort != nullptr)
        *inputPeakPort = toMeterDb (inputPeak);
    if (outputPeakPort != nullptr)
        *outputPeakPort = toMeterDb (outputPeak);
    // Fetched whether or not the port is connected; a non-finite reduction is shown as 0 dB.
    const float reduction = processor.getMeters().takeHostGainReductionDb();
    if (gainReductionPort != nullptr)
        *gainReductionPort = std::isfinite (reduction) ? reduction : 0.0f;
}

// The state as JUCE's bundle stored it: the processor's state block in
// base64, as a string, under the same key.
LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    // Comes before the state is read, so that whatever it changes in the parameters is part of
    // what is saved.
    controls.completeHostWrites();

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto text = block.toBase64Encoding();
    // The size counts the terminating zero, as LV2 strings do. Base64 text does not depend on byte
    // order, which allows the portable flag.
    return store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, atomString,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKey == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;

    // A factory preset names its program; everything else carries the whole state.
    if (const void* program = retrieve (handle, programKey, &size, &type, &flags);
        program != nullptr && type == atomInt && size == sizeof (int32_t))
    {
        int32_t index = 0;
        // Copied rather than dereferenced, so the host's pointer need not be aligned for an
        // int32_t.
        std::memcpy (&index, program, sizeof (index));
        processor.setCurrentProgram (index);
        controls.takePortsAsSeen();
        return LV2_STATE_SUCCESS;
    }

    const void* data = retrieve (handle, stateKey, &size, &type, &flags);
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != atomString)
        return LV2_STATE_ERR_BAD_TYPE;

    // The string's length without the terminating zero, if it has one.
    const auto* text = static_cast<const char*> (data);
    // The search stops at the first zero or at the given size: "12.ab" stored with its zero has
    // size 6 and gives length 5.
    const auto length = static_cast<size_t> (std::find (text, text + size, '\0') - text);
    // Strictly decoded: JUCE reads past the end of malformed UTF-8.
    const auto encoded = TextDecoding::decodeUtf8 (text, length);
    // The size check has to stand first in the condition, so that refused text never reaches the
    // decoder. Each failure returns before setStateInformation and leaves the processor as it was.
    juce::MemoryBlock block;
    if (! hasSaneBase64Size (encoded) || ! block.fromBase64Encoding (encoded))
        return LV2_STATE_ERR_UNKNOWN;
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    controls.takePortsAsSeen();
    return LV2_STATE_SUCCESS;
}
