#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zem
{
// The logo recoloured for the light theme: darker and more saturated, same alpha.
juce::Image makeLightLogo (const juce::Image& logo);

// Loads the logo and its light copy into the shared slots once per process; retried while loading fails.
void ensureLogoLoaded();

// The logo for the current theme; invalid when it could not be loaded.
juce::Image currentLogo();
} // namespace zem
