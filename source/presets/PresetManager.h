#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Factory presets, the user's preset library and the current preset name.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& tree, std::vector<FactoryPreset> factory);

    static void setPlainValue (juce::RangedAudioParameter& parameter, float value);
    bool isExcluded (const juce::String& id) const;
    void applyFactoryPreset (int index);

    juce::StringArray excludedIds;
    juce::AudioProcessorValueTreeState& parameters;
    const std::vector<FactoryPreset> factoryPresets;
    juce::String currentName { "Default" };
};
