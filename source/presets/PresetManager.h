#pragma once

#include "FactoryPresets.h"
#include "PresetLibrary.h"
#include "PresetName.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Factory presets, the user's preset library and the current preset name.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& tree, std::vector<FactoryPreset> factory);

    static void setPlainValue (juce::RangedAudioParameter& parameter, float value);
    bool isExcluded (const juce::String& id) const;
    void applyFactoryPreset (int index);

    bool loadPresetFile (const juce::File& file);
    // Refuses a factory preset's name: a state or a host only carries the name,
    // and a user file under it could never be told from the factory preset.
    bool savePreset (const juce::String& typedName);
    void stepPreset (int delta);
    // The loaded user file's own position when it is still listed; otherwise by name.
    int indexOfCurrentPreset (const juce::Array<juce::File>& userFiles) const;

    // True for a factory preset's name in any case ("rap upfront" looks the same to a user).
    bool isFactoryName (const juce::String& name) const;

    // True once a preset parameter differs from what the current preset set.
    // A restored state is compared with the preset its name stands for.
    bool isEdited() const;

    juce::StringArray excludedIds;
    juce::AudioProcessorValueTreeState& parameters;
    const std::vector<FactoryPreset> factoryPresets;
    PresetName currentName { "Default" };

private:
    using Values = std::vector<std::pair<juce::RangedAudioParameter*, float>>; // plain values

    std::unique_ptr<juce::XmlElement> createPresetXml() const;
    int numFactoryPresets() const noexcept { return static_cast<int> (factoryPresets.size()); }
    Values valuesInFile (const juce::File& file, bool& isPreset) const;
    Values factoryValues (int index) const;
    Values currentValues() const;
    Values valuesOfPreset (const PresetName::Current& current) const;
    void remember (juce::uint64 generation) const;

    // What the current preset set, and the generation of the name it belongs to.
    mutable std::mutex baselineMutex;
    mutable juce::uint64 baselineGeneration = 0;
    mutable Values baseline;
};
