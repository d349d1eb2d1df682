#pragma once

#include "FactoryPresets.h"
#include "PresetLibrary.h"
#include "PresetName.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Factory presets, the user's preset library and the current preset name.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& tree, std::vector<FactoryPreset> factory);

    static void setPlainValue (juce::RangedAudioParameter& parameter, float value);
    bool isExcluded (const juce::String& id) const;
    void applyFactoryPreset (int index);

    bool loadPresetFile (const juce::File& file);
    bool savePreset (const juce::String& typedName);
    void stepPreset (int delta);
    int indexOfCurrentPreset (const juce::Array<juce::File>& userFiles) const;

    juce::StringArray excludedIds;
    juce::AudioProcessorValueTreeState& parameters;
    const std::vector<FactoryPreset> factoryPresets;
    PresetName currentName { "Default" };

private:
    std::unique_ptr<juce::XmlElement> createPresetXml() const;
    int numFactoryPresets() const noexcept { return static_cast<int> (factoryPresets.size()); }
};
