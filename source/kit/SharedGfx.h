#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zem
{
// Font weight codes: 0 regular, 1 medium, 2 (or more) bold.
using Weight = int;

// The kit's typefaces, parsed once per process, and the header's logo slots.
class SharedGfx : public juce::DeletedAtShutdown
{
public:
    SharedGfx();
    ~SharedGfx() override;

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr medium;
    juce::Typeface::Ptr bold;
    juce::Image logoImage;
    juce::Image logoImageLight;

    JUCE_DECLARE_SINGLETON (SharedGfx, false)
    JUCE_DECLARE_NON_COPYABLE (SharedGfx)
};

// A font of the kit's typeface for the weight, at the given JUCE height.
juce::Font kitFont (float height, Weight weight);

// Draws text letter-spaced by `tracking` pixels, always centred vertically; returns its width.
float drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, float tracking, int justificationFlags);

// Width drawTrackedText would return, without drawing.
float trackedTextWidth (const juce::String& text, const juce::Font& font, float tracking);

// Raised panel: shadow, vertical gradient body, outline and a top highlight.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);
} // namespace zem
