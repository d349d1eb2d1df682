#pragma once

#include "ExitCodes.h"
#include "RenderOptions.h"

#include "processor/SornProcessor.h"

namespace render
{
// Applies --state, then --preset, then every --set, in that order, the way the
// plug-in's own state restore, preset menu and controls would.
Outcome configureProcessor (SornProcessor& processor, const RenderOptions& options);

Outcome loadStateFile (SornProcessor& processor, const juce::File& file);
Outcome applyPreset (SornProcessor& processor, const juce::String& nameOrFile);
Outcome applySetting (SornProcessor& processor, const ParameterSetting& setting);

// Factory presets in menu order, then the user's presets.
juce::StringArray listPresetNames (SornProcessor& processor);
} // namespace render
