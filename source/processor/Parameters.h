#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParamIds
{
inline constexpr const char* press = "press";
inline constexpr const char* makeup = "makeup";
inline constexpr const char* character = "character";
inline constexpr const char* warmth = "warmth";
inline constexpr const char* tone = "tone";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* hpf = "hpf";
inline constexpr const char* view = "view";
} // namespace ParamIds

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Value texts shown to the host and the editor. Every parameter also reads
// its texts back, and what a person types, through ValueReaders.h.
juce::String formatInteger (float value, int maximumLength);
juce::String formatPercent (float value, int maximumLength);
juce::String formatDecibels (float value, int maximumLength);
juce::String formatTone (float value, int maximumLength);
