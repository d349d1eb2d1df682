#pragma once

#include <juce_core/juce_core.h>

// The names hosts know the plug-ins, their editor, state and presets by. The
// stereo plug-in keeps the URI, state keys and preset URIs of the bundle JUCE
// used to build, so sessions saved with it open unchanged.
namespace Lv2Identity
{
inline constexpr const char* stereoUri = JucePlugin_LV2URI;
inline constexpr const char* monoUri = JucePlugin_LV2URI "-mono";
inline constexpr const char* uiUri = JucePlugin_LV2URI ":UI";
inline constexpr const char* stateKey = JucePlugin_LV2URI ":StateString";
inline constexpr const char* programKey = JucePlugin_LV2URI ":Program";
inline constexpr const char* bundleName = "ZEM-SORN.lv2";

inline const char* pluginUri (int channels) { return channels == 1 ? monoUri : stereoUri; }

// Factory preset i (from 0) of the plug-in with that many channels.
inline juce::String presetUri (int channels, int index)
{
    return juce::String (pluginUri (channels)) + ":preset" + juce::String (index + 1);
}
} // namespace Lv2Identity
