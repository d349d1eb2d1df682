#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zem
{
// The transform from a component's coordinates to the pixels of the image
// its top-level component paints into, composed with the software
// renderer's own steps in the same order: shapes rasterised through it land
// exactly where painting the component directly puts them. `pixelScale` is
// the painting context's physical pixel scale; what the components'
// transforms do not account for is the window's display scale.
juce::AffineTransform deviceTransform (const juce::Component& component, float pixelScale);
} // namespace zem
