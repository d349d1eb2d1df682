#pragma once

#include "kit/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zem
{
// Keeps what a component draws beneath its children as an image in device
// pixels, so repainting a small area copies pixels instead of filling
// gradients again. Drawn anew when the size, the pixel scale or the theme
// changes. The drawing must cover its whole area opaquely.
class BackgroundCache
{
public:
    // Copies `area` of the owner's background (owner coordinates; only what
    // the clip shows) to the graphics' origin. An opaque child paints the
    // background behind itself this way.
    void paint (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<int> area,
                const std::function<void (juce::Graphics&)>& draw);

private:
    struct Key
    {
        int width = 0, height = 0;
        float scale = 0.0f;
        ThemeStamp theme;

        bool operator== (const Key& other) const noexcept;
    };

    juce::Image image;
    Key key;
};
} // namespace zem
