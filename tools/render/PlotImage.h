#pragma once

#include "ExitCodes.h"
#include "LevelTrace.h"

#include <juce_graphics/juce_graphics.h>

namespace render
{
inline constexpr int plotWidth = 1200;
inline constexpr int plotHeight = 640;

// Columns a LevelTrace needs for one column per pixel of the plot's graphs.
int plotColumns();

// Input and output level over time (dBFS) above the gain reduction (dB).
juce::Image drawPlot (const LevelTrace& trace, const juce::String& title);

Outcome writePng (const juce::Image& image, const juce::File& target);
} // namespace render
