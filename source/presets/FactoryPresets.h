/*
 * Carries each factory preset as a name plus key and value pairs.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

struct FactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

std::vector<FactoryPreset> createFactoryPresets();
