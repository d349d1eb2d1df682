/*
 * Checks the shared typefaces, the tracked text drawn with them and the panel drawing. kitFont
 * picks one of the faces held by the single SharedGfx object, and drawTrackedText sets text in
 * such a font with extra space between the characters. The drawing tests for text go through
 * drawText and then find where the ink lies with inkColumns or inkRows, so placement is judged by
 * pixels and not only by returned numbers. The panel test samples single pixels of the layers in
 * both themes.
 */
#include "KitTestSupport.h"

#include "kit/SharedGfx.h"

using namespace kittest;

TEST (SharedGfx, LoadsTheThreeEmbeddedFacesOnce)
{
    auto* gfx = zem::SharedGfx::getInstance();
    ASSERT_NE (gfx, nullptr);
    EXPECT_EQ (gfx, zem::SharedGfx::getInstance());
    ASSERT_NE (gfx->regular, nullptr);
    ASSERT_NE (gfx->medium, nullptr);
    ASSERT_NE (gfx->bold, nullptr);
    EXPECT_TRUE (gfx->regular->getName().startsWith ("Poppins"));
    EXPECT_TRUE (gfx->medium->getName().startsWith ("Poppins"));
    EXPECT_TRUE (gfx->bold->getName().startsWith ("Poppins"));
    // The three names share the same beginning, so the pointers are compared to show that bold is
    // not the regular face again.
    EXPECT_NE (gfx->bold.get(), gfx->regular.get());
   #if ! JUCE_WINDOWS
    // JUCE's Windows typeface built from memory reads only the family name.
    EXPECT_EQ (gfx->bold->getStyle(), "Bold");
   #endif
}

TEST (KitFont, WeightChoosesTheFace)
{
    auto* gfx = zem::SharedGfx::getInstance();
    ASSERT_NE (gfx, nullptr);

    struct Case
    {
        int weight;
        juce::Typeface* face;
    };
    // The weight is limited at both ends: 0 and below give regular, 1 medium, 2 and above bold.
    const Case cases[] = { { 0, gfx->regular.get() }, { -3, gfx->regular.get() }, { 1, gfx->medium.get() },
                           { 2, gfx->bold.get() },     { 7, gfx->bold.get() } };

    for (const auto& c : cases)
    {
        const auto font = zem::kitFont (14.0f, c.weight);
        // Comparing pointers shows that the font uses the shared typeface itself and not another
        // one that happens to have the same name.
        EXPECT_EQ (font.getTypefacePtr().get(), c.face) << "weight " << c.weight;
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    }

    // Medium and regular are different glyph sets: medium is wider.
    EXPECT_GT (zem::kitFont (30.0f, 1).getStringWidthFloat ("MMMM"), zem::kitFont (30.0f, 0).getStringWidthFloat ("MMMM"));
    EXPECT_GT (zem::kitFont (30.0f, 2).getStringWidthFloat ("MMMM"), zem::kitFont (30.0f, 1).getStringWidthFloat ("MMMM"));
}

namespace
{
// Horizontal extent of the ink in an image: first and last columns with any visible pixel.
juce::Range<int> inkColumns (const juce::Image& image)
{
    // Pixels with an alpha of 60 or less do not count, so faint antialiased edges do not widen the
    // result. The range's end is last + 1, which makes its length the number of columns from the
    // first to the last.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 60)
            {
                if (first < 0)
                    first = x;
                last = x;
                // One inked pixel settles the column, so the rest of it is skipped.
                break;
            }
    return { first, last + 1 };
}

// The same search with the axes swapped, used to judge vertical placement.
juce::Range<int> inkRows (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 60)
            {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return { first, last + 1 };
}

// The text area runs from x 50 to 350 and y 10 to 50. The tests below rely on those edges and on
// the centre at (200, 30), so their numbers must change with it. White on an empty image lets
// alpha alone show the ink.
juce::Image drawText (const juce::String& text, float tracking, int flags, float* width = nullptr)
{
    return renderWith (400, 60, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        const auto w = zem::drawTrackedText (g, text, { 50.0f, 10.0f, 300.0f, 40.0f }, zem::kitFont (20.0f, 2), tracking, flags);
        if (width != nullptr)
            *width = w;
    });
}
} // namespace

TEST (TrackedText, WidthAddsTrackingBetweenCodePoints)
{
    const auto font = zem::kitFont (20.0f, 2);
    const auto plain = zem::trackedTextWidth ("ABCD", font, 0.0f);
    EXPECT_NEAR (plain, font.getStringWidthFloat ("ABCD"), 1.5f);
    // Four letters have three gaps, 3 * 3 = 9; nothing is added after the last letter.
    EXPECT_FLOAT_EQ (zem::trackedTextWidth ("ABCD", font, 3.0f), plain + 9.0f);
    EXPECT_FLOAT_EQ (zem::trackedTextWidth ("", font, 3.0f), 0.0f);

    // One glyph keeps its own width whatever the tracking.
    const auto single = zem::trackedTextWidth ("W", font, 0.0f);
    EXPECT_GT (single, 5.0f);
    EXPECT_FLOAT_EQ (zem::trackedTextWidth ("W", font, 10.0f), single);

    // Code points, not bytes: "−6" is two characters.
    const auto minusSix = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92" "6"));
    // The minus sign takes three bytes in UTF-8, so the text has four bytes but one gap. Counting
    // bytes would add 12 here instead of 4.
    EXPECT_FLOAT_EQ (zem::trackedTextWidth (minusSix, font, 4.0f), zem::trackedTextWidth (minusSix, font, 0.0f) + 4.0f);
}

TEST (TrackedText, DrawnWidthMatchesTheReturnedWidth)
{
    float w = 0.0f;
    const auto image = drawText ("TRACK", 4.0f, juce::Justification::centredLeft, &w);
    EXPECT_FLOAT_EQ (w, zem::trackedTextWidth ("TRACK", zem::kitFont (20.0f, 2), 4.0f));
    const auto ink = inkColumns (image);
    // Glyphs carry small blank margins at their sides, so the ink only comes close to the returned
    // width.
    EXPECT_NEAR ((float) ink.getLength(), w, 3.0f);
    EXPECT_NEAR ((float) ink.getStart(), 50.0f, 3.0f);
}

TEST (TrackedText, PlacementFollowsTheHorizontalFlags)
{
    const auto width = zem::trackedTextWidth ("ABC", zem::kitFont (20.0f, 2), 5.0f);

    const auto right = inkColumns (drawText ("ABC", 5.0f, juce::Justification::centredRight));
    // 350 is the right edge of the area, so no tracking may be left hanging after the last letter.
    EXPECT_NEAR ((float) right.getEnd(), 350.0f, 3.0f);

    const auto centred = inkColumns (drawText ("ABC", 5.0f, juce::Justification::centred));
    EXPECT_NEAR ((float) centred.getStart(), 200.0f - width * 0.5f, 3.0f);

    // Centred tracked text starts (n - 1) * tracking / 2 further left than untracked.
    const auto untracked = inkColumns (drawText ("ABC", 0.0f, juce::Justification::centred));
    // Three letters at a tracking of 5 give (3 - 1) * 5 / 2 = 5.
    EXPECT_NEAR ((float) (untracked.getStart() - centred.getStart()), 5.0f, 1.0f);
}

TEST (TrackedText, IsAlwaysCentredVertically)
{
    // The flags ask for the middle, the top and the bottom in turn, and the result must be the
    // same.
    for (const int flags : { (int) juce::Justification::centred, (int) juce::Justification::topLeft,
                             (int) juce::Justification::bottomRight })
    {
        // H and E have flat tops and bottoms and nothing below the baseline, so the middle of the
        // ink is the middle of the capital height.
        const auto rows = inkRows (drawText ("HEH", 2.0f, flags));
        // Capitals sit between baseline and cap height: their middle lies near the area's centre (y = 30).
        EXPECT_NEAR ((float) (rows.getStart() + rows.getEnd()) * 0.5f, 30.0f, 2.5f) << flags;
    }
}

TEST (Panel, ShadowBodyOutlineAndHighlightPerTheme)
{
    for (const bool light : { false, true })
    {
        ThemeScope scope (light);
        const auto& p = zem::palette();
        const auto image = renderWith (200, 140, [] (juce::Graphics& g) { zem::drawPanel (g, { 20.0f, 20.0f, 160.0f, 100.0f }, 14.0f); });

        // Shadow reaches 8 pixels under the panel (y + 4, h + 4), black at 15 or 71 of 255.
        const auto shadow = pixel (image, 100, 127);
        EXPECT_EQ (shadow.getAlpha(), light ? 15 : 71);
        EXPECT_EQ (shadow.getRed(), 0);
        EXPECT_EQ (pixel (image, 100, 128).getAlpha(), 0);
        // Row 70 is halfway down the panel, clear of the rounded corners. The shadow reaches 2
        // pixels past the panel's left edge at 20, so column 18 has it and column 17 is empty.
        EXPECT_EQ (pixel (image, 17, 70).getAlpha(), 0);
        EXPECT_EQ (pixel (image, 18, 70).getAlpha(), light ? 15 : 71);

        // Body runs from panelTop to panelBottom.
        EXPECT_TRUE (near (pixel (image, 100, 23), p.panelTop, 8));
        // Rows 23 and 117 lie about 3 pixels inside the panel, where the gradient has already
        // moved a little from its end colours; the tolerance of 8 allows for that.
        EXPECT_TRUE (near (pixel (image, 100, 117), p.panelBottom, 8));

        // Outline on the left edge.
        EXPECT_TRUE (near (pixel (image, 20, 70), p.outline, 4));

        // Top line: the outline row carries half of the highlight: white in light, almost nothing in dark.
        const auto top = pixel (image, 100, 20);
        const auto expectedTop = over (p.outline, juce::Colours::white.withAlpha ((juce::uint8) (light ? 128 : 5)));
        EXPECT_TRUE (near (top, expectedTop, 4));
    }
}
