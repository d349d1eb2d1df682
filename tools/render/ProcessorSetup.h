#pragma once

#include "ExitCodes.h"
#include "RenderOptions.h"

#include "processor/SornProcessor.h"

namespace render
{
// Applies --state, then --preset, then every --set, in that order, the way the
// plug-in's own state restore, preset menu and controls would. A --set value
// outside its parameter's range is clamped as the parameter does, and a line
// saying so is added to `warnings`.
Outcome configureProcessor (SornProcessor& processor, const RenderOptions& options, juce::StringArray& warnings);

Outcome loadStateFile (SornProcessor& processor, const juce::File& file);
Outcome applyPreset (SornProcessor& processor, const juce::String& nameOrFile);
Outcome applySetting (SornProcessor& processor, const ParameterSetting& setting, juce::StringArray& warnings);

// Factory presets in menu order, then the user's presets.
juce::StringArray listPresetNames (SornProcessor& processor);
} // namespace render
