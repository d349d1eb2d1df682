#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zem
{
// Blends a colour into an RGB or ARGB image through a shape's coverage, with
// the arithmetic of JUCE's software renderer for a solid fill, touching only
// pixels inside `area`. A shape's table built once then fills without being
// rasterised again.
void blendEdgeTable (const juce::Image::BitmapData& pixels, const juce::EdgeTable& shape, juce::Colour colour,
                     juce::Rectangle<int> area);
} // namespace zem
