/*
 * Draws a small icon button and runs onClick from a mouse release, an activation key or an
 * accessibility press; each path tests that a callback is set. The pointer entering or leaving
 * only asks for a repaint, and paint reads the hover state afresh, so no hover flag is stored.
 * drawButton works from its arguments and the theme alone.
 */
#include "kit/IconButton.h"

#include "kit/Theme.h"

#include <cmath>

namespace zem
{
IconButton::IconButton (int iconKind) : kind (iconKind)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

void IconButton::mouseUp (const juce::MouseEvent& e)
{
    // Letting go outside the bounds cancels the click.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

// The hover outline follows the pointer.
void IconButton::mouseEnter (const juce::MouseEvent&) { repaint(); }
void IconButton::mouseExit (const juce::MouseEvent&) { repaint(); }

bool IconButton::keyPressed (const juce::KeyPress& key)
{
    return focusRing.handleActivationKey (key, [this] { if (onClick) onClick(); });
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
                                                {
                                                    if (onClick)
                                                        onClick();
                                                }));
}

void IconButton::paint (juce::Graphics& g)
{
    drawButton (g, (float) getWidth(), (float) getHeight(), kind, isMouseOver (false));

    if (focusRing.isShown())
        drawFocusRing (g, getLocalBounds().toFloat().reduced (1.0f), 8.5f);
}

void IconButton::drawButton (juce::Graphics& g, float width, float height, int iconKind, bool hovered)
{
    const auto& pal = palette();
    // Half-pixel insets centre the 1-pixel outline on the edge pixels: a width of 32 gives a box
    // from 0.5 to 31.5 and a centre at 16.
    const auto w = juce::jmax (width - 1.0f, 0.0f);
    const auto h = juce::jmax (height - 1.0f, 0.0f);
    const auto cx = w * 0.5f + 0.5f, cy = h * 0.5f + 0.5f;
    const juce::Rectangle<float> box (0.5f, 0.5f, w, h);

    g.setColour (pal.fieldBackground);
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (hovered ? accents().accent1.withAlpha ((juce::uint8) 0xb2) : pal.outline);
    g.drawRoundedRectangle (box, 9.0f, 1.0f);

    g.setColour (lightTheme.load() ? juce::Colour (0xff3b4458) : juce::Colour (0xffc9d1df));

    if (iconKind == gear)
    {
        juce::Path path;
        for (int i = 0; i < 16; ++i)
        {
            // Even steps are tooth tips and odd ones the gaps; each adds two points 0.17 radians
            // either side of its angle, which makes flat tops, eight teeth in all.
            const auto r = (i % 2 == 0) ? 8.0f : 6.2f;
            const auto t = (float) i * juce::MathConstants<float>::twoPi / 16.0f;
            const juce::Point<float> first (cx + r * std::sin (t - 0.17f), cy - r * std::cos (t - 0.17f));
            const juce::Point<float> second (cx + r * std::sin (t + 0.17f), cy - r * std::cos (t + 0.17f));
            if (i == 0)
                path.startNewSubPath (first);
            else
                path.lineTo (first);
            path.lineTo (second);
        }
        path.closeSubPath();
        path.addEllipse (cx - 2.8f, cy - 2.8f, 5.6f, 5.6f);
        // Even-odd filling turns the inner circle into a hole.
        path.setUsingNonZeroWinding (false);
        g.fillPath (path);
        return;
    }

    // The sign picks the side of the tip: -2.5 puts it left of centre. A kind other than gear or
    // chevronLeft draws the right chevron.
    const auto o = iconKind == chevronLeft ? -2.5f : 2.5f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - o, cy - 5.0f);
    chevron.lineTo (cx + o, cy);
    chevron.lineTo (cx - o, cy + 5.0f);
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace zem
