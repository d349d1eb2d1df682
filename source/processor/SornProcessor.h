#pragma once

#include <array>
#include <mutex>
#include <vector>

#include "engine/SornEngine.h"
#include "presets/PresetManager.h"
#include "processor/BypassFader.h"
#include "processor/HostResync.h"

#include <juce_audio_processors/juce_audio_processors.h>

class SornProcessor : public juce::AudioProcessor
{
public:
    SornProcessor();
    ~SornProcessor() override = default;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The next block takes the settings at once instead of gliding to them:
    // for a host that sets its controls only after starting the processor.
    void startNextBlockAtSettings() noexcept { jumpToSettings = true; }

    // The engine's levels, for the editor.
    EngineMeters& getMeters() noexcept { return engine.getMeters(); }

    juce::AudioProcessorValueTreeState parameters;
    PresetManager presetManager;
    SornEngine engine;

private:
    std::atomic<float>* pressValue = nullptr;
    std::atomic<float>* makeupValue = nullptr;
    std::atomic<float>* characterValue = nullptr;
    std::atomic<float>* warmthValue = nullptr;
    std::atomic<float>* toneValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* outputValue = nullptr;
    std::atomic<float>* hpfValue = nullptr;

    BypassFader bypass;

    // Each parameter's last finite value, as the engine is given it.
    EngineParams settings;

    // The raw settings the engine was last given; while stale the next block applies them anyway.
    std::array<const std::atomic<float>*, 8> settingSources {};
    std::array<float, 8> appliedSettings {};
    bool settingsStale = true;
    bool jumpToSettings = false;

    // The plain values a restore left, under the preset name it restored:
    // until they are edited, that named program counts as current.
    std::mutex restoredLock;
    juce::String restoredName;
    std::vector<float> restoredValues;

    HostResync hostResync;

    void readParameters() noexcept;
    bool settingsMoved() noexcept;
    void updateLatency();
    bool holdsFactoryPreset (const FactoryPreset& preset) const;
    bool holdsRestoredState (const juce::String& name);
    void rememberRestoredState (const std::vector<float>& before);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SornProcessor)
};
