/*
 * Draws the kit's buttons, menus, labels and rotary sliders for JUCE, which calls these overrides
 * while painting. A text button is painted in two calls, background then text, and both use the
 * same static style tests so that fill and text colour agree. Theme colours come from palette()
 * and accents(), type comes from kitFont, and the knob face is left to drawKnob. The class keeps
 * no fields of its own.
 */
#include "kit/LookAndFeel.h"

#include "kit/Knob.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"

namespace zem
{
juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto* gfx = SharedGfx::getInstance())
    {
        // Only the bold and regular faces are picked here, never the medium one. A face that did
        // not load is null and falls through to JUCE's own lookup.
        const auto& face = font.isBold() ? gfx->bold : gfx->regular;
        if (face != nullptr)
            return face;
    }

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

bool LookAndFeel::isAccentStyle (const juce::Button& button)
{
    // A missing property reads as a void var, which converts to false, so an unmarked button takes
    // the accent style only while it is toggled on.
    return (bool) button.getProperties()["primary"] || button.getToggleState();
}

bool LookAndFeel::isDarkVariant (const juce::Button& button)
{
    return button.getProperties().contains ("dark");
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto& acc = accents();
    const auto w = juce::jmax ((float) button.getWidth() - 2.0f, 0.0f);
    const auto h = juce::jmax ((float) button.getHeight() - 2.0f, 0.0f);
    const juce::Rectangle<float> r (1.0f, 1.0f, w, h);

    if (isAccentStyle (button))
    {
        // The glow goes down first so that the body covers its middle. It reaches 3 px past the
        // body on each side: for a 100 px wide button the body spans 1 to 99 and the glow -2 to
        // 102.
        g.setColour (withAlpha (acc.accent1, highlighted ? 0.45f : 0.30f));
        g.fillRoundedRectangle (-2.0f, -2.0f, w + 6.0f, h + 6.0f, 12.0f);

        const auto c1 = down ? acc.accent1.darker (0.2f) : acc.accent1;
        const auto c2 = down ? acc.accent2.darker (0.2f) : acc.accent2;
        g.setGradientFill (juce::ColourGradient (c1, 1.0f, 1.0f, c2, 1.0f + w, 1.0f + h, false));
        g.fillRoundedRectangle (r, 10.0f);
        return;
    }

    const auto& pal = palette();
    const bool dark = isDarkVariant (button);
    auto fill = dark ? juce::Colour (0xff0b1018) : pal.fieldBackground;
    if (highlighted)
        fill = fill.interpolatedWith (acc.accent1, 0.08f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 10.0f);

    g.setColour (highlighted ? acc.accent1.withAlpha ((juce::uint8) 0x99)
                             : (dark ? juce::Colour (0xff2c3444) : pal.outline));
    g.drawRoundedRectangle (r, 10.0f, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // A 36 px button gets 11.52 px text; the limits take over below about 31 px and above about 41
    // px.
    return kitFont (juce::jlimit (10.0f, 13.0f, (float) buttonHeight * 0.32f), 2);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const bool white = isAccentStyle (button) || isDarkVariant (button);
    g.setColour (white ? juce::Colours::white : palette().text);
    drawTrackedText (g, button.getButtonText(), button.getLocalBounds().toFloat(),
                     getTextButtonFont (button, button.getHeight()), 2.2f, juce::Justification::centred);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
    g.setColour (withAlpha (accents().accent1, 0.5f));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return kitFont (14.0f, 0);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return kitFont (juce::jlimit (10.0f, 14.0f, (float) label.getHeight() * 0.6f), 1);
}

// The face keeps its own fixed sweep whatever angles the slider passes.
void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float, float, juce::Slider& slider)
{
    // Counting a drag as hover keeps the face highlighted when the pointer leaves the knob before
    // the button is released.
    drawKnob (g, juce::Rectangle<int> (x, y, width, height).toFloat(), sliderPos,
              slider.getProperties().contains ("bipolar"), slider.isMouseOverOrDragging (true), slider.isEnabled());
}
} // namespace zem
