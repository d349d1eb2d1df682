#pragma once

#include <juce_graphics/juce_graphics.h>

class SornProcessor;

namespace snapshot
{
// The editor as a user sees it at the given window width after choosing the
// theme (the choice is stored in the theme file first, so the frame reads it
// like any other start), with 6 dB of gain reduction lighting half the dial.
// Leaves zem::lightTheme set to `light`. Writes only below the settings folder:
// callers point HOME at a scratch folder.
juce::Image renderEditor (SornProcessor& processor, int width, bool light);

bool writePng (const juce::Image& image, const juce::File& file);
} // namespace snapshot
