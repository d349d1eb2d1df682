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

// Plain values of one parameter that a preset or a restore set count as the same.
bool samePlain (const juce::RangedAudioParameter& p, float a, float b)
{
    const auto& range = p.getNormalisableRange();
    return std::abs (a - b) <= (range.end - range.start) * 1.0e-5f;
}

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
    hostResync.blockProcessed();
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

// The factory preset of the current name while its values are as choosing it
// or restoring the session left them, 0 when no factory preset has the name,
// -1 once the values were edited. A VST3 host sends a program only when it
// differs from this one: so "Default" can be chosen again after another
// program, a reopened session whose host sends its program again keeps its
// edits, and a program chosen again after an edit loads again.
int SornProcessor::getCurrentProgram()
{
    const auto& presets = presetManager.factoryPresets;
    const auto name = presetManager.currentName.get();
    const auto found = std::find_if (presets.begin(), presets.end(), [&name] (const FactoryPreset& p) { return p.name == name; });
    if (found == presets.end())
        return 0;

    if (holdsFactoryPreset (*found) || holdsRestoredState (name))
        return static_cast<int> (std::distance (presets.begin(), found));
    return -1;
}

// Whether the parameters that presets set hold what applying this one gives.
bool SornProcessor::holdsFactoryPreset (const FactoryPreset& preset) const
{
    for (const auto* p : getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || presetManager.isExcluded (ranged->getParameterID()))
            continue;

        const auto& range = ranged->getNormalisableRange();
        float expected = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged->getDefaultValue())));
        for (const auto& [id, value] : preset.values)
            if (id == ranged->getParameterID())
                expected = range.snapToLegalValue (value);

        if (! samePlain (*ranged, ranged->convertFrom0to1 (ranged->getValue()), expected))
            return false;
    }
    return true;
}

bool SornProcessor::holdsRestoredState (const juce::String& name)
{
    const std::lock_guard<std::mutex> guard (restoredLock);
    if (restoredName != name || restoredValues.size() != static_cast<size_t> (getParameters().size()))
        return false;

    for (int i = 0; i < getParameters().size(); ++i)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (getParameters()[i]);
        if (ranged != nullptr && ! presetManager.isExcluded (ranged->getParameterID())
            && ! samePlain (*ranged, ranged->convertFrom0to1 (ranged->getValue()), restoredValues[static_cast<size_t> (i)]))
            return false;
    }
    return true;
}

void SornProcessor::setCurrentProgram (int index)
{
    hostResync.cancel();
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
