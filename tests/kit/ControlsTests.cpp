/*
 * Tests the controls without a window: each is rendered to an image whose pixels are probed at
 * computed points, and clicks are made by calling mouseUp with a built event. Results are read
 * back from the parameter, the control's own state or a callback. Where a test runs in both
 * themes, it stores the theme before building and rendering the control and then takes the
 * expected colours from the palette and accents, so that order has to be kept.
 */
#include "KitTestSupport.h"

#include "kit/IconButton.h"
#include "kit/Segmented.h"
#include "kit/ThemeToggle.h"
#include "kit/Toggle.h"

#include <cmath>

using namespace kittest;

// Built anew for each test, so parameter changes do not carry over from one test to the next. They
// do carry over between passes of a loop inside a test. Tests that set no theme count on starting
// dark.
class Controls : public ::testing::Test
{
protected:
    TestProcessor processor;
    ThemeScope scope { false };
};

TEST_F (Controls, ToggleShowsItsParameterAndFlipsItOnClick)
{
    for (const bool light : { false, true })
    {
        zem::lightTheme.store (light);
        processor.setPlain ("switch", 0.0f);
        zem::Toggle toggle (processor.state, "switch", "VOCAL HPF 80 Hz");
        toggle.setSize (220, 22);
        const auto& p = zem::palette();
        const auto& a = zem::accents();
        // Top of the track. Its middle row is y0 + 9 = 11, halfway down the 22 pixel component,
        // and the thumb centres at x = 9 and 25 mirror each other across the 34 pixel track.
        const float y0 = 2.0f;

        auto off = render (toggle);
        EXPECT_FALSE (toggle.getIsOn());
        // Thumb and edge in the secondary text colour: off stands out from the panel (3:1 and more).
        EXPECT_TRUE (near (pixel (off, 9, y0 + 9), p.textSecondary));        // thumb left
        EXPECT_TRUE (near (pixel (off, 25, y0 + 9), p.trackOff));            // grey track where the thumb would be
        EXPECT_TRUE (near (pixel (off, 17, y0 + 0), p.textSecondary, 30));   // edge row
        EXPECT_EQ (toggle.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        toggle.mouseUp (mouseAt (toggle, { 10.0f, 10.0f }));
        EXPECT_FLOAT_EQ (processor.plain ("switch"), 1.0f);
        EXPECT_TRUE (toggle.getIsOn());

        auto on = render (toggle);
        EXPECT_TRUE (near (pixel (on, 25, y0 + 9), juce::Colours::white));            // thumb right
        EXPECT_TRUE (near (pixel (on, 1, y0 + 9), a.accent1, 40));                    // gradient starts at accent1
        // The gradient runs along the 34 pixel track. Pixel 11 has its centre at 11.5, so the
        // expected mix is 11.5 / 34, about a third of the way to accent2.
        EXPECT_TRUE (near (pixel (on, 11, y0 + 9), a.accent1.interpolatedWith (a.accent2, 11.5f / 34.0f), 40));

        // Caption from x = 43 in the text colour.
        bool captionInk = false;
        // Looks for one matching pixel in an area, because the exact glyph shapes depend on the
        // font.
        for (int x = 43; x < 60 && ! captionInk; ++x)
            for (int y = 0; y < 22 && ! captionInk; ++y)
                captionInk = near (on.getPixelAt (x, y), p.text, 40);
        EXPECT_TRUE (captionInk);

        // Release outside: nothing.
        toggle.mouseUp (mouseAt (toggle, { 230.0f, 10.0f }));
        toggle.mouseUp (mouseAt (toggle, { 10.0f, -1.0f }));
        EXPECT_FLOAT_EQ (processor.plain ("switch"), 1.0f);

        // The last pixel inside 220 by 22, far from the track: the caption area is clickable too.
        toggle.mouseUp (mouseAt (toggle, { 219.0f, 21.0f }));
        EXPECT_FLOAT_EQ (processor.plain ("switch"), 0.0f);
        EXPECT_FALSE (toggle.getIsOn());
    }
}

TEST_F (Controls, ToggleFollowsTheHost)
{
    // There is no click or paint between the parameter change and the question, so the toggle has
    // to follow the parameter by itself.
    zem::Toggle toggle (processor.state, "switch", "HPF");
    processor.setPlain ("switch", 1.0f);
    EXPECT_TRUE (toggle.getIsOn());
    processor.setPlain ("switch", 0.0f);
    EXPECT_FALSE (toggle.getIsOn());
}

TEST_F (Controls, SegmentGeometry)
{
    // With 3.5 at both ends and gaps of 3 between segments, 150 - 7 - 6 = 137 is left, or 45.6667
    // for each of the three. The starts are then 48.6667 apart: 3.5, 52.1667, 100.8333. The height
    // is 36 - 7 = 29.
    const float starts[] = { 3.5f, 52.1667f, 100.8333f };
    for (int i = 0; i < 3; ++i)
    {
        const auto seg = zem::Segmented::segmentBounds (i, 3, 150.0f, 36.0f);
        EXPECT_NEAR (seg.getX(), starts[i], 1e-3f);
        EXPECT_NEAR (seg.getWidth(), 45.6667f, 1e-3f);
        EXPECT_FLOAT_EQ (seg.getY(), 3.5f);
        EXPECT_FLOAT_EQ (seg.getHeight(), 29.0f);
    }
}

TEST_F (Controls, SegmentedDrawsTheSelectedSegmentWithItsHalo)
{
    for (const bool light : { false, true })
    {
        zem::lightTheme.store (light);
        processor.setPlain ("choice", 1.0f);
        zem::Segmented seg (processor.state, "choice", { "IN", "GR", "OUT" });
        seg.setSize (150, 36);
        EXPECT_EQ (seg.getSelectedIndex(), 1);
        const auto image = render (seg);
        const auto& p = zem::palette();
        const auto& a = zem::accents();
        // The halo is translucent, so its expected colour is the accent at 0x4c of 255, about 30
        // percent, laid over the field.
        const auto halo = over (p.fieldBackground, a.accent1.withAlpha ((juce::uint8) 0x4c));

        // The selected segment starts at 52.17 and its halo 2 pixels earlier at 50.17, so pixel 49
        // is still ground and pixel 51 is halo.
        EXPECT_TRUE (near (pixel (image, 49, 6), p.fieldBackground));       // gap before the halo
        EXPECT_TRUE (near (pixel (image, 51, 18), halo, 10));               // halo 2 px around the segment
        EXPECT_TRUE (near (pixel (image, 75, 2.5f), halo, 10));             // halo above the segment
        // The gradient runs from the segment's top left to its bottom right corner, so the row
        // counts as well. The centre of pixel (53, 18) is 1.33 across and 15 down in a 45.67 by 29
        // segment: (1.33 * 45.67 + 15 * 29) / (45.67 * 45.67 + 29 * 29) = 0.17. Pixel 92 gives
        // 0.78 in the same way.
        EXPECT_TRUE (near (pixel (image, 53, 18), a.accent1.interpolatedWith (a.accent2, 0.17f), 30)); // body starts at 52.17
        EXPECT_TRUE (near (pixel (image, 92, 18), a.accent1.interpolatedWith (a.accent2, 0.78f), 30)); // towards accent2
        EXPECT_TRUE (near (pixel (image, 20, 6), p.fieldBackground));       // unselected segment: plain ground
        EXPECT_TRUE (near (pixel (image, 0, 18), p.outline, 40));           // frame outline

        // Selected label in white, the others in textSecondary.
        auto hasInk = [&] (int x0, int x1, juce::Colour c)
        {
            for (int y = 8; y < 28; ++y)
                for (int x = x0; x < x1; ++x)
                    if (near (image.getPixelAt (x, y), c, 40))
                        return true;
            return false;
        };
        // The three column ranges lie well inside their segments, so neither halo nor outline can
        // be taken for label ink.
        EXPECT_TRUE (hasInk (60, 92, juce::Colours::white));
        EXPECT_TRUE (hasInk (10, 45, p.textSecondary));
        EXPECT_TRUE (hasInk (105, 145, p.textSecondary));
    }
}

TEST_F (Controls, SegmentedClickSelectsByColumn)
{
    zem::Segmented seg (processor.state, "choice", { "A", "B", "C" });
    seg.setSize (150, 36);

    struct Case
    {
        float x, y;
        int expected;
    };
    // Clicks go by equal thirds of the width, 50 pixels here, not by the drawn segments: x = 50
    // selects 1 although that segment is drawn from 52.17, and 49 still selects 0. The order
    // matters, since the last two releases are outside and must leave the 2 chosen by x = 100.
    const Case cases[] = { { 149.0f, 10.0f, 2 }, { 0.0f, 10.0f, 0 }, { 50.0f, 35.0f, 1 }, { 49.0f, 1.0f, 0 },
                           { 100.0f, 1.0f, 2 }, { 150.0f, 10.0f, 2 } /* outside: unchanged */, { 60.0f, 36.0f, 2 } };
    for (const auto& c : cases)
    {
        seg.mouseUp (mouseAt (seg, { c.x, c.y }));
        EXPECT_EQ ((int) processor.plain ("choice"), c.expected) << c.x << ", " << c.y;
        EXPECT_EQ (seg.getSelectedIndex(), c.expected);
    }
}

TEST_F (Controls, SegmentedWithoutItemsOrParameterStaysInert)
{
    // No items means no columns to divide the width into, so painting and clicking must cope with
    // a count of zero.
    zem::Segmented empty (processor.state, "choice", {});
    empty.setSize (100, 30);
    render (empty);
    empty.mouseUp (mouseAt (empty, { 10.0f, 10.0f }));
    // The test has not set the parameter, so 1 is its starting value, left alone by the click.
    EXPECT_EQ ((int) processor.plain ("choice"), 1);

    zem::Segmented orphan (processor.state, "missing", { "A", "B" });
    orphan.setSize (100, 30);
    render (orphan);
    // With two items over 100 pixels, x = 90 would select index 1 if there were a parameter to
    // set.
    orphan.mouseUp (mouseAt (orphan, { 90.0f, 10.0f }));
    EXPECT_EQ (orphan.getSelectedIndex(), 0);
}

namespace
{
// Reads the theme at the call, so it must be called after the theme has been stored.
juce::Colour iconColour() { return zem::lightTheme.load() ? juce::Colour (0xff3b4458) : juce::Colour (0xffc9d1df); }
} // namespace

TEST_F (Controls, GearHasTeethAndAHole)
{
    for (const bool light : { false, true })
    {
        zem::lightTheme.store (light);
        zem::IconButton gear (zem::IconButton::gear);
        gear.setSize (34, 34);
        const auto image = render (gear);
        const auto& p = zem::palette();
        const float cx = 17.0f, cy = 17.0f;
        // Polar probe around the centre: angle 0 points up and angles grow clockwise.
        auto at = [&] (float r, float a) { return pixel (image, cx + r * std::sin (a), cy - r * std::cos (a)); };

        EXPECT_TRUE (near (pixel (image, cx, cy), p.fieldBackground)); // centre hole
        // The 16 directions are 22.5 degrees apart, so even ones meet a tooth and odd ones a gap.
        // At radius 4.8 all must hit the ring; at 7.0 just the teeth reach. A count of 8 with no
        // odd index among them means every even direction has its tooth.
        int longTeeth = 0;
        for (int i = 0; i < 16; ++i)
        {
            const auto a = (float) i * juce::MathConstants<float>::twoPi / 16.0f;
            EXPECT_TRUE (near (at (4.8f, a), iconColour(), 30)) << i;   // solid ring
            const auto tip = at (7.0f, a);
            // A tooth tip may be partly blended with the ground, so the nearer of the two colours
            // decides instead of a fixed tolerance.
            if (colourDistance (tip, iconColour()) < colourDistance (tip, p.fieldBackground))
            {
                ++longTeeth;
                EXPECT_EQ (i % 2, 0) << i;
            }
        }
        EXPECT_EQ (longTeeth, 8);
        EXPECT_TRUE (near (pixel (image, 0.5f, 17.0f), p.outline, 40));
    }
}

TEST_F (Controls, ChevronsPointTheirWay)
{
    // The value 5 is expected to draw like chevronRight.
    for (const int kind : { (int) zem::IconButton::chevronLeft, (int) zem::IconButton::chevronRight, 5 })
    {
        zem::IconButton button (kind);
        button.setSize (34, 34);
        const auto image = render (button);
        const bool right = kind != zem::IconButton::chevronLeft;
        // Tip and back lie 2.5 pixels either side of the centre at 17. On the middle row the tip
        // is inked and the back is open; higher up, at 12.5, the back column meets the end of an
        // arm.
        const auto tipX = right ? 19.5f : 14.5f;
        const auto backX = right ? 14.5f : 19.5f;
        EXPECT_TRUE (near (pixel (image, tipX, 17.0f), iconColour(), 40)) << kind;
        EXPECT_TRUE (near (pixel (image, backX, 17.0f), zem::palette().fieldBackground, 10)) << kind;
        EXPECT_TRUE (near (pixel (image, backX, 12.5f), iconColour(), 60)) << kind;
    }
}

TEST_F (Controls, IconButtonOutlineShowsHover)
{
    for (const bool light : { false, true })
    {
        zem::lightTheme.store (light);
        for (const bool hovered : { false, true })
        {
            // Drawn through the static function, which takes the hover state as an argument, so no
            // mouse has to be simulated.
            const auto image = renderWith (34, 34, [&] (juce::Graphics& g)
                                           { zem::IconButton::drawButton (g, 34.0f, 34.0f, zem::IconButton::gear, hovered); });
            // Column 0: half of the field, then the whole one-pixel outline over it.
            const auto edge = pixel (image, 0, 17);
            const auto field = zem::palette().fieldBackground.withAlpha ((juce::uint8) 128);
            // The hover outline is the accent at 0xb2 of 255, about 70 percent, so the half
            // covered field beneath shows through and has to be mixed in.
            const auto expected = hovered ? field.overlaidWith (zem::accents().accent1.withAlpha ((juce::uint8) 0xb2))
                                          : zem::palette().outline;
            EXPECT_TRUE (near (edge, expected, 8)) << light << hovered;
        }
    }
}

TEST_F (Controls, IconButtonClicksOnlyInside)
{
    zem::IconButton button (zem::IconButton::chevronRight);
    button.setSize (34, 34);
    button.mouseUp (mouseAt (button, { 5.0f, 5.0f })); // no callback set: nothing happens

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // Position 33 is the last one inside a 34 pixel button; 34 and -1 are just outside, so one
    // click of the three counts.
    button.mouseUp (mouseAt (button, { 33.0f, 33.0f }));
    button.mouseUp (mouseAt (button, { 34.0f, 10.0f }));
    button.mouseUp (mouseAt (button, { -1.0f, 10.0f }));
    EXPECT_EQ (clicks, 1);
}

TEST_F (Controls, ThemeToggleSegments)
{
    const auto moon = zem::ThemeToggle::moonSegment (62.0f, 34.0f);
    const auto sun = zem::ThemeToggle::sunSegment (62.0f, 34.0f);
    // The ends take 4.5 each and the gap between the halves 2, so each half is (62 - 9 - 2) / 2 =
    // 25.5 wide and the sun starts at 4.5 + 25.5 + 2 = 32.
    EXPECT_EQ (moon, juce::Rectangle<float> (4.5f, 3.5f, 25.5f, 27.0f));
    EXPECT_EQ (sun, juce::Rectangle<float> (32.0f, 3.5f, 25.5f, 27.0f));
    // By the same sum a width of 0 would give -5.5; the result has to stop at 0.
    EXPECT_EQ (zem::ThemeToggle::moonSegment (0.0f, 0.0f).getWidth(), 0.0f);
}

TEST_F (Controls, ThemeToggleHighlightsTheActiveHalf)
{
    for (const bool light : { false, true })
    {
        zem::lightTheme.store (light);
        zem::ThemeToggle toggle;
        toggle.setSize (62, 34);
        const auto image = render (toggle);
        const auto& p = zem::palette();
        const auto& a = zem::accents();
        // Centres of the two halves: 4.5 + 25.5 / 2 = 17.25 and 32 + 25.5 / 2 = 44.75, with the
        // middle row at 3.5 + 27 / 2 = 17.
        const float mx = 17.25f, my = 17.0f, sx = 44.75f, sy = 17.0f;

        // Corners of each half, away from the icons.
        const auto moonGround = pixel (image, 7, 28);
        const auto sunGround = pixel (image, 35, 28);
        // This gradient also runs corner to corner. The moon probe is 3 across and 25 down in 25.5
        // by 27: (3 * 25.5 + 25 * 27) / (25.5 * 25.5 + 27 * 27) = 0.545, and the sun probe gives
        // 0.554.
        EXPECT_TRUE (near (light ? sunGround : moonGround, a.accent1.interpolatedWith (a.accent2, 0.55f), 50));
        EXPECT_TRUE (near (light ? moonGround : sunGround, p.fieldBackground));

        // Moon: white on the active half (dark), grey otherwise; its bite is empty.
        const auto moonColour = light ? juce::Colour (0xff8a93a6) : juce::Colours::white;
        EXPECT_TRUE (near (pixel (image, mx - 4.0f, my + 2.0f), moonColour, 30));
        // The crescent is open towards the upper right.
        EXPECT_FALSE (near (pixel (image, mx + 2.5f, my - 2.5f), moonColour, 60));

        // Sun: white disc in light, grey in dark, with rays.
        const auto sunColour = light ? juce::Colours::white : juce::Colour (0xff6b7487);
        EXPECT_TRUE (near (pixel (image, sx, sy), sunColour, 10));
        EXPECT_TRUE (near (pixel (image, sx, sy - 6.2f), sunColour, 80));
        // Between the disc and the ray above it there must be a gap; without it the icon would be
        // one blob.
        EXPECT_FALSE (near (pixel (image, sx, sy - 4.3f), sunColour, 80));
    }
}

TEST_F (Controls, ThemeToggleSwitchesStoresAndCallsBackOnAnyRelease)
{
    // Removed first, so the contents read below can come only from this test's clicks.
    zem::themeFile().deleteFile();
    zem::ThemeToggle toggle;
    toggle.setSize (62, 34);
    int calls = 0;
    bool lightSeenByCallback = false;
    // Records the theme as the callback sees it, which shows that the switch happens before the
    // call.
    toggle.onClick = [&] { ++calls; lightSeenByCallback = zem::lightTheme.load(); };

    // Unlike the other controls, this one does not test the position of the release.
    toggle.mouseUp (mouseAt (toggle, { 200.0f, -50.0f })); // released far outside
    EXPECT_TRUE (zem::lightTheme.load());
    EXPECT_TRUE (lightSeenByCallback);
    EXPECT_EQ (zem::themeFile().loadFileAsString(), "light");

    toggle.mouseUp (mouseAt (toggle, { 10.0f, 10.0f }));
    EXPECT_FALSE (zem::lightTheme.load());
    EXPECT_EQ (zem::themeFile().loadFileAsString(), "dark");
    EXPECT_EQ (calls, 2);

    // With no callback set, a release must still switch the theme.
    toggle.onClick = nullptr;
    toggle.mouseUp (mouseAt (toggle, { 10.0f, 10.0f }));
    EXPECT_TRUE (zem::lightTheme.load());
    zem::themeFile().deleteFile();
}
