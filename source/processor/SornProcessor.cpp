#include "SornProcessor.h"

#include "common/ProductInfo.h"
#include "Parameters.h"
#include "SubBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
constexpr double defaultSampleRate = 48000.0;
constexpr int defaultBlockSize = 512;

// Host automation can deliver NaN; the audio path then keeps the last finite value.
void readFinite (const std::atomic<float>* source, float scale, float& destination) noexcept
{
    const float v = source->load (std::memory_order_relaxed);
    if (std::isfinite (v))
        destination = v * scale;
}
} // namespace

SornProcessor::SornProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "ZEMSORN", createParameterLayout()),
      presetManager (parameters, createFactoryPresets())
{
    pressValue = parameters.getRawParameterValue (ParamIds::press);
    makeupValue = parameters.getRawParameterValue (ParamIds::makeup);
    characterValue = parameters.getRawParameterValue (ParamIds::character);
    warmthValue = parameters.getRawParameterValue (ParamIds::warmth);
    toneValue = parameters.getRawParameterValue (ParamIds::tone);
    mixValue = parameters.getRawParameterValue (ParamIds::mix);
    outputValue = parameters.getRawParameterValue (ParamIds::output);
    hpfValue = parameters.getRawParameterValue (ParamIds::hpf);

    presetManager.excludedIds = { ParamIds::view, ParamIds::output };
    settingSources = { pressValue, makeupValue, characterValue, warmthValue, toneValue, mixValue, outputValue, hpfValue };

    engine.prepare (defaultSampleRate, 2, defaultBlockSize);
    updateLatency();
}

const juce::String SornProcessor::getName() const
{
    return ProductInfo::name;
}

void SornProcessor::updateLatency()
{
    setLatencySamples (juce::roundToInt (engine.getLatencyInSamples()));
    bypass.prepare (engine.getSampleRate(), engine.getNumChannels(), engine.getMaxBlockSize(), getLatencySamples());
}

void SornProcessor::readParameters() noexcept
{
    auto& p = settings;
    readFinite (pressValue, 0.01f, p.press);
    readFinite (makeupValue, 1.0f, p.makeupDb);
    readFinite (warmthValue, 0.01f, p.warmth);
    readFinite (toneValue, 1.0f, p.tone);
    readFinite (mixValue, 0.01f, p.mix);
    readFinite (outputValue, 1.0f, p.outputDb);

    const float character = characterValue->load (std::memory_order_relaxed);
    if (std::isfinite (character))
        p.character = juce::roundToInt (character);

    const float hpf = hpfValue->load (std::memory_order_relaxed);
    if (std::isfinite (hpf))
        p.hpfOn = hpf > 0.5f;
}

// Most blocks find every setting where the last one left it; then nothing
// derived from them needs to be formed again.
bool SornProcessor::settingsMoved() noexcept
{
    std::array<float, std::tuple_size_v<decltype (appliedSettings)>> now;
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = settingSources[i]->load (std::memory_order_relaxed);

    // Bit for bit: a NaN the host keeps sending changes nothing after the first.
    const bool moved = settingsStale || std::memcmp (now.data(), appliedSettings.data(), sizeof (now)) != 0;
    appliedSettings = now;
    settingsStale = false;
    return moved;
}

void SornProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Start at the current settings, not at whatever the last block saw.
    settingsStale = true;
    readParameters();
    engine.setParameters (settings);
    engine.prepare (sampleRate, std::max (1, getTotalNumOutputChannels()), std::max (1, samplesPerBlock));
    updateLatency();
}

void SornProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    for (int c = getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    if (numChannels < 1 || numSamples < 1)
        return;

    if (settingsMoved())
    {
        readParameters();
        engine.setParameters (settings);
    }
    if (std::exchange (jumpToSettings, false))
        engine.jumpToTargets();

    float* const* channels = buffer.getArrayOfWritePointers();

    forEachSubBlock (numSamples, engine.getMaxBlockSize(), [&] (int start, int length) {
        float* section[2] = { channels[0] + start, numChannels >= 2 ? channels[1] + start : nullptr };
        bypass.pushDry (section, numChannels, length);
        engine.process (section, numChannels, length);
        bypass.mix (section, numChannels, length);
    });
}

// The engine keeps running so that leaving bypass meets settled envelopes.
void SornProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    bypass.setBypassed (true);
    processBlock (buffer, midi);
    bypass.setBypassed (false);
}

int SornProcessor::getNumPrograms()
{
    return static_cast<int> (presetManager.factoryPresets.size());
}

// The factory preset of the current name, 0 when none has it. A VST3 host
// sends a program only when it differs from this one: so "Default" can be
// chosen again after another program, and a reopened session whose state is
// named after the program the host re-sends keeps its edits.
int SornProcessor::getCurrentProgram()
{
    const auto& presets = presetManager.factoryPresets;
    const auto name = presetManager.currentName.get();
    const auto found = std::find_if (presets.begin(), presets.end(), [&name] (const FactoryPreset& p) { return p.name == name; });
    return found == presets.end() ? 0 : static_cast<int> (std::distance (presets.begin(), found));
}

void SornProcessor::setCurrentProgram (int index)
{
    presetManager.applyFactoryPreset (index);
}

const juce::String SornProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};

    return presetManager.factoryPresets[static_cast<size_t> (index)].name;
}

bool SornProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& in = layouts.getMainInputChannelSet();
    const auto& out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;

    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SornProcessor();
}
