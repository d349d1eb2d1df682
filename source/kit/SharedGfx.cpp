/*
 * Loads the embedded typefaces once for the whole kit and provides the text and panel drawing
 * built on them. kitFont picks a face by weight, trackedTextWidth measures a line with letter
 * spacing, and drawTrackedText uses that width to align the line before it spreads the glyphs. A
 * face that cannot be loaded stays null, and kitFont then falls back to a JUCE default font.
 */
#include "kit/SharedGfx.h"

#include "kit/Theme.h"

#include "ZemSornAssets.h"

namespace zem
{
namespace
{
juce::Typeface::Ptr loadTypeface (const char* resourceName)
{
    int size = 0;
    if (const auto* data = ZemSornAssets::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    return {};
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (SharedGfx)

SharedGfx::SharedGfx()
    : regular (loadTypeface ("PoppinsRegular_ttf")),
      medium (loadTypeface ("PoppinsMedium_ttf")),
      bold (loadTypeface ("PoppinsBold_ttf"))
{
}

SharedGfx::~SharedGfx()
{
    // JUCE's singleton pattern needs this, or the static pointer would go on referring to the
    // deleted object.
    clearSingletonInstance();
}

juce::Font kitFont (float height, Weight weight)
{
    if (auto* gfx = SharedGfx::getInstance())
    {
        // Weights of 0 or less mean regular, 1 medium, and 2 or more bold. The fallback font below
        // has no medium, so weight 1 becomes plain there.
        const auto& face = weight <= 0 ? gfx->regular : (weight == 1 ? gfx->medium : gfx->bold);
        if (face != nullptr)
            return juce::Font (face).withHeight (height);
    }

    // Without the embedded faces the kit still draws, in JUCE's default sans-serif.
    return juce::Font (height, weight >= 2 ? juce::Font::bold : juce::Font::plain);
}

float trackedTextWidth (const juce::String& text, const juce::Font& font, float tracking)
{
    juce::GlyphArrangement layout;
    layout.addLineOfText (font, text, 0.0f, 0.0f);

    bool any = false;
    float left = 0.0f, right = 0.0f;
    for (const auto& glyph : layout)
    {
        const auto bounds = glyph.getBounds();
        // Glyphs without an area would distort the extent and are left out.
        if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
            continue;

        left = any ? juce::jmin (left, bounds.getX()) : bounds.getX();
        right = any ? juce::jmax (right, bounds.getRight()) : bounds.getRight();
        any = true;
    }

    const auto untracked = any ? right - left : 0.0f;
    const auto n = text.length();
    // Spacing goes between characters and not after the last: four characters at 2.2 add 6.6.
    return n >= 2 ? untracked + (float) (n - 1) * tracking : untracked;
}

float drawTrackedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, float tracking, int flags)
{
    const auto width = trackedTextWidth (text, font, tracking);

    auto x = area.getX();
    // Only the horizontal flags matter, with left as the default; the text is vertically centred
    // whatever the flags say.
    if ((flags & juce::Justification::horizontallyCentred) != 0)
        x = area.getX() + area.getWidth() * 0.5f - width * 0.5f;
    else if ((flags & juce::Justification::right) != 0)
        x = area.getX() + area.getWidth() - width;

    // Centres the span from ascent to descent: with ascent 11 and descent 3 in a 14 px area at y =
    // 0, the baseline is 7 + 4 = 11 and the text fills 0 to 14.
    const auto baseline = area.getY() + area.getHeight() * 0.5f + (font.getAscent() - font.getDescent()) * 0.5f;

    juce::GlyphArrangement layout;
    layout.addLineOfText (font, text, x, baseline);
    // Glyph j moves by j spacings, so the first stays at x and the third moves by two.
    for (int j = 1; j < layout.getNumGlyphs(); ++j)
        layout.moveRangeOfGlyphs (j, 1, (float) j * tracking, 0.0f);

    layout.draw (g);
    return width;
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float r)
{
    const bool light = lightTheme.load();
    const auto& p = palette();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (light ? 15 : 71)));
    // The shadow goes under the panel and reaches 2 px past its sides and 8 px below it, so the
    // caller needs to leave that room around the area.
    g.fillRoundedRectangle (x - 2.0f, y + 4.0f, juce::jmax (w + 4.0f, 0.0f), juce::jmax (h + 4.0f, 0.0f), r + 2.0f);

    g.setGradientFill (juce::ColourGradient (p.panelTop, 0.0f, y, p.panelBottom, 0.0f, y + h, false));
    g.fillRoundedRectangle (area, r);

    g.setColour (p.outline);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), r, 1.0f);

    g.setColour (light ? juce::Colour (0xffffffff) : juce::Colour (0x0affffff));
    // Starting and ending r inside the corners keeps this highlight on the straight part of the
    // top edge.
    g.drawLine (x + r, y + 1.0f, x + w - r, y + 1.0f, 1.0f);
}
} // namespace zem
