/*
 * Switches the global theme flag and draws itself from that same flag, so it has no on/off state
 * of its own to keep in step. A mouse release, an activation key and the accessibility actions all
 * end in flip. Since flip itself asks for no repaint and does not call applyTheme, onClick is
 * where an owner can do both. The static segment functions supply the geometry for the highlight
 * and the two icons.
 */
#include "kit/ThemeToggle.h"

#include "kit/Theme.h"

#include <cmath>

namespace zem
{
ThemeToggle::ThemeToggle()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

// Acts on every release, also outside the control.
void ThemeToggle::mouseUp (const juce::MouseEvent&)
{
    flip();
}

void ThemeToggle::flip()
{
    // The flag changes first because writeThemeFile saves whatever it holds at that moment.
    // onClick runs last, so the owner already finds the new theme in place.
    lightTheme.store (! lightTheme.load());
    writeThemeFile();
    notifyValueChanged (*this);
    if (onClick)
        onClick();
}

bool ThemeToggle::keyPressed (const juce::KeyPress& key)
{
    return focusRing.handleActivationKey (key, [this] { flip(); });
}

std::unique_ptr<juce::AccessibilityHandler> ThemeToggle::createAccessibilityHandler()
{
    // Press and toggle both run flip, so a client may send either.
    auto actions = juce::AccessibilityActions()
                       .addAction (juce::AccessibilityActionType::press, [this] { flip(); })
                       .addAction (juce::AccessibilityActionType::toggle, [this] { flip(); });
    // The handler is given a function that reads the flag, not a copy of its value, so a theme
    // change made elsewhere shows up too.
    return std::make_unique<CheckableHandler> (*this, juce::AccessibilityRole::toggleButton, std::move (actions),
                                               juce::AccessibilityHandler::Interfaces {},
                                               [] { return lightTheme.load(); });
}

juce::Rectangle<float> ThemeToggle::moonSegment (float width, float height)
{
    // Removes the box's 1 pixel and then 3 pixels of padding per side, clamping so that a tiny
    // control gives zero and not a negative size. A 67 by 31 control leaves 60 by 24, and the moon
    // then spans x 4.5 to 32.5.
    const auto g = juce::jmax (juce::jmax (width - 1.0f, 0.0f) - 6.0f, 0.0f);
    const auto m = juce::jmax (juce::jmax (height - 1.0f, 0.0f) - 6.0f, 0.0f);
    return { 4.5f, 3.5f, juce::jmax (g * 0.5f - 2.0f, 0.0f), m };
}

juce::Rectangle<float> ThemeToggle::sunSegment (float width, float height)
{
    const auto g = juce::jmax (juce::jmax (width - 1.0f, 0.0f) - 6.0f, 0.0f);
    const auto m = juce::jmax (juce::jmax (height - 1.0f, 0.0f) - 6.0f, 0.0f);
    const auto half = g * 0.5f;
    // At width 67 this spans x 34.5 to 62.5: 2 pixels after the moon's end, and as far from the
    // box's right edge as the moon is from its left.
    return { half + 4.5f, 3.5f, juce::jmax (g - half - 2.0f, 0.0f), m };
}

void ThemeToggle::paint (juce::Graphics& g)
{
    const bool light = lightTheme.load();
    const auto& pal = palette();
    const auto& acc = accents();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The half-pixel inset keeps the whole 1-pixel outline, which is centred on this edge, inside
    // the component.
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    g.setColour (pal.fieldBackground);
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (pal.outline);
    g.drawRoundedRectangle (box, 9.0f, 1.0f);

    const auto moon = moonSegment (w, h);
    const auto sun = sunSegment (w, h);
    const auto active = light ? sun : moon;
    // The gradient is anchored to the active segment's corners, so it runs from accent to accent
    // in either position.
    g.setGradientFill (juce::ColourGradient (acc.accent1, active.getTopLeft(), acc.accent2, active.getBottomRight(), false));
    g.fillRoundedRectangle (active, 7.0f);

    {
        const auto mx = moon.getCentreX(), my = moon.getCentreY();
        g.setColour (light ? juce::Colour (0xff8a93a6) : juce::Colours::white);
        // Restores the clip at the end of this block; otherwise the sun and the focus ring would
        // be cut to the moon's circle.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addEllipse (mx - 6.0f, my - 6.0f, 12.0f, 12.0f);
        g.reduceClipRegion (clip);
        juce::Path crescent;
        crescent.addEllipse (mx - 6.0f, my - 6.0f, 12.0f, 12.0f);
        crescent.addEllipse (mx - 2.2f, my - 8.6f, 11.0f, 11.0f);
        // Even-odd filling leaves out the overlap of the two ellipses, and the clip removes the
        // part of the second that lies outside the first. What remains is the crescent.
        crescent.setUsingNonZeroWinding (false);
        g.fillPath (crescent);
    }

    const auto sx = sun.getCentreX(), sy = sun.getCentreY();
    g.setColour (light ? juce::Colours::white : juce::Colour (0xff6b7487));
    g.fillEllipse (sx - 3.3f, sy - 3.3f, 6.6f, 6.6f);
    for (int k = 0; k < 8; ++k)
    {
        // Ray 0 points straight up, as the cosine is subtracted from a y that grows downwards; ray
        // 2, a quarter turn on, points right.
        const auto a = (float) k * juce::MathConstants<float>::twoPi / 8.0f;
        g.drawLine (sx + 5.2f * std::sin (a), sy - 5.2f * std::cos (a),
                    sx + 7.2f * std::sin (a), sy - 7.2f * std::cos (a), 1.5f);
    }

    if (focusRing.isShown())
        drawFocusRing (g, box.reduced (0.5f), 8.5f);
}
} // namespace zem
