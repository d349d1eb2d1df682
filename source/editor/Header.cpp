/*
 * Lays out and paints the top bar. The constructor adds the controls and numbers their focus
 * order, resized() places them, and paint() draws the backdrop first, then the accent line, logo,
 * title and subtitle over it. The title is drawn from glyph outlines instead of plain text,
 * because its middle part carries a gradient and a glow; measureRunWidth() and makeRunPath()
 * supply the widths and shapes for that. Clicks on the preset controls and the theme toggle are
 * wired up by the owner through the public members.
 */
#include "Header.h"

#include "AppMenu.h"
#include "HeaderLogo.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"

namespace zem
{
Header::Header (juce::String titleText, juce::String subtitleText)
    : title (std::move (titleText)), subtitle (std::move (subtitleText))
{
    addAndMakeVisible (presetBox);
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
    addAndMakeVisible (themeToggle);
    addAndMakeVisible (menuButton);

    // Left to right, as they are read.
    int order = 0;
    for (auto* control : std::initializer_list<juce::Component*> { &presetBox, &prevButton, &nextButton, &themeToggle, &menuButton })
        control->setExplicitFocusOrder (++order);
}

std::unique_ptr<juce::AccessibilityHandler> Header::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

Header::~Header() = default;

// The controls are placed from the right edge with 8 px between neighbours: at a width of 1100 the
// preset box spans 732 to 882 and the previous button starts at 890. Changing one width means
// shifting the controls to its left.
void Header::resized()
{
    const int w = getWidth();
    presetBox.setBounds (w - 368, 28, 150, 34);
    prevButton.setBounds (w - 210, 28, 34, 34);
    nextButton.setBounds (w - 168, 28, 34, 34);
    themeToggle.setBounds (w - 126, 28, 62, 34);
    menuButton.setBounds (w - 56, 28, 34, 34);
}

float Header::measureRunWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // The first usable box becomes the extent and later ones are joined to it; without a usable
    // box the width is 0.
    juce::Rectangle<float> extent;
    bool any = false;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto box = glyphs.getGlyph (i).getBounds();
        if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
            continue;

        extent = any ? extent.getUnion (box) : box;
        any = true;
    }

    return any ? extent.getWidth() : 0.0f;
}

juce::Path Header::makeRunPath (const juce::Font& font, float baseline, const juce::String& text, float x)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baseline);

    juce::Path path;
    glyphs.createPath (path);
    return path;
}

void Header::paint (juce::Graphics& g)
{
    const auto& colours = palette();
    const auto& pair = accents();
    const bool light = lightTheme.load();
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const float c = w / 2.0f;

    // Both themes fade downwards, the light one from alpha 217 to 89, the dark one from 89 to
    // nothing.
    const auto shadeTop = light ? withAlphaByte (juce::Colours::white, 217) : withAlphaByte (juce::Colours::black, 89);
    const auto shadeBottom = light ? withAlphaByte (juce::Colours::white, 89) : withAlphaByte (juce::Colours::black, 0);
    g.setGradientFill (juce::ColourGradient (shadeTop, 0.0f, 0.0f, shadeBottom, 0.0f, h, false));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

    g.setColour (colours.outline);
    g.fillRect (juce::Rectangle<float> (0.0f, h - 1.0f, w, 1.0f));

    // A trapezoid around the centre, 440 px wide at the top and 378 px at the bottom.
    juce::Path spotlight;
    spotlight.startNewSubPath (c - 220.0f, 0.0f);
    spotlight.lineTo (c + 220.0f, 0.0f);
    spotlight.lineTo (c + 189.0f, h);
    spotlight.lineTo (c - 189.0f, h);
    spotlight.closeSubPath();
    const juce::Colour spotTop (light ? 0x0a141e46u : 0x09ffffffu);
    g.setGradientFill (juce::ColourGradient (spotTop, 0.0f, 0.0f, spotTop.withAlpha (static_cast<juce::uint8> (0)),
                                             0.0f, h, false));
    g.fillPath (spotlight);

    // The line's ends keep the accent hues at alpha 0, so it fades without a grey tint. Full
    // colour is reached at 0.3 and 0.7 of 380 px, which is 76 px either side of the centre.
    juce::ColourGradient accentLine (withAlphaByte (pair.accent1, 0), c - 190.0f, 0.0f,
                                     withAlphaByte (pair.accent2, 0), c + 190.0f, 0.0f, false);
    accentLine.addColour (0.3, pair.accent1);
    accentLine.addColour (0.7, pair.accent2);
    g.setGradientFill (accentLine);
    g.fillRect (juce::Rectangle<float> (c - 190.0f, h - 2.0f, 380.0f, 2.0f));

    // Loading has to come before currentLogo(), which just reads the shared slots. An invalid logo
    // is skipped, which also keeps its zero height out of the division below.
    ensureLogoLoaded();
    const auto logo = currentLogo();
    if (logo.isValid())
    {
        // The height is fixed at 36 px and the width follows the image's proportions: 200 x 100
        // pixels give 72 px.
        const float logoWidth = 36.0f * static_cast<float> (logo.getWidth()) / static_cast<float> (logo.getHeight());
        g.drawImage (logo, juce::Rectangle<float> (26.0f, 27.0f, logoWidth, 36.0f), juce::RectanglePlacement::centred);
    }

    paintTitle (g, c);

    g.setColour (light ? pair.accent1.interpolatedWith (juce::Colours::black, 0.35f) : pair.accent1);
    drawTrackedText (g, subtitle, { c - 217.0f, 62.0f, 440.0f, 16.0f }, kitFont (11.5f, 1), 6.0f,
                     juce::Justification::centred);
}

// Draws the title as three touching runs, the middle one in the accent gradient, centred as a
// whole on the given x.
void Header::paintTitle (juce::Graphics& g, float centre)
{
    const auto& pair = accents();
    const bool light = lightTheme.load();
    const auto font = kitFont (46.0f, 2);

    // The split expects three characters before the first hyphen: "ABC-DEF" becomes "AB", "C-" and
    // "DEF".
    const auto runA = title.substring (0, 2);
    const auto thirdCharacter = title.substring (2, 3);
    const auto runB = thirdCharacter + "-";
    const auto runC = title.fromFirstOccurrenceOf ("-", false, false);

    const float wA = measureRunWidth (font, runA);
    const float wB = measureRunWidth (font, thirdCharacter) + measureRunWidth (font, "-");
    const float wC = measureRunWidth (font, runC);

    // The last run is pulled 1 px to the left, so the total is 1 px less than the widths. With
    // widths 60, 50 and 90 around 550, the runs start at 450.5, 510 and 559.5, and the title ends
    // at 649.5.
    const float x0 = centre - (wA + wB + wC - 1.0f) / 2.0f;
    // Centres the font's ascent and descent on y = 34: an ascent of 36 and a descent of 10 give a
    // baseline of 47, with the text between 11 and 57.
    const float baseline = 34.0f + (font.getAscent() - font.getDescent()) / 2.0f;
    const float xC = x0 + wA + wB - 1.0f;
    const auto textColour = light ? palette().text : juce::Colour (0xffe6e9f0);

    const auto pathA = makeRunPath (font, baseline, runA, x0);
    const auto pathB = makeRunPath (font, baseline, runB, x0 + wA - 0.5f);
    const auto pathC = makeRunPath (font, baseline, runC, xC);

    if (! light)
    {
        const auto drop = juce::AffineTransform::translation (0.0f, 2.0f);
        g.setColour (withAlphaByte (juce::Colours::black, 153));
        g.fillPath (pathA, drop);
        g.fillPath (pathC, drop);
    }

    g.setColour (textColour);
    g.fillPath (pathA);

    // The glow has no offset and spreads over the neighbouring runs. It is drawn after the first
    // run and before the last, so the last run's letters stay clear of it.
    juce::DropShadow (withAlphaByte (pair.accent1, 140), 14, {}).drawForPath (g, pathB);
    const auto bounds = pathB.getBounds();
    // The gradient spans the path's own bounds, so both accents show in full whatever the glyphs'
    // height.
    g.setGradientFill (juce::ColourGradient (pair.accent1, 0.0f, bounds.getY(), pair.accent2, 0.0f, bounds.getBottom(), false));
    g.fillPath (pathB);

    g.setColour (textColour);
    g.fillPath (pathC);
}

void Header::showAppMenu()
{
    // The menu opens asynchronously and this returns at once. The callback captures nothing, so it
    // does not depend on the header still existing when a choice arrives.
    buildAppMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton),
                                  [] (int result) { handleAppMenuResult (result); });
}
} // namespace zem
