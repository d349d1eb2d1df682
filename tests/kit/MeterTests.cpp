/*
 * Tests the level meter by its stored numbers and by its pixels. The picture tests go through
 * renderMeter, which sizes a meter, feeds it levels and returns its image, and then sample that
 * image, mostly with segmentColour at the middle of a bar. They share one geometry: a segment
 * takes a 5-pixel step and the lowest 22 pixels belong to the caption, so a 200-pixel meter has a
 * 178-pixel scale with 35 segments. The last test checks partial repaints against a full render.
 * Colours depend on the global theme flag, so a ThemeScope has to be set before a meter is
 * rendered.
 */
#include "KitTestSupport.h"

#include "kit/Meter.h"

#include "RepaintSpy.h"

using namespace kittest;

// The result is the gain in decibels, placed between the floor and 0 dB and clamped to 0..1. With
// a floor of -24, a gain of 0.5 is -6.02 dB, so (24 - 6.02) / 24 = 0.7491. Zero and negative gains
// have no logarithm and must give exactly 0, hence their zero tolerance.
TEST (MeterProportion, MapsGainOverTheFloor)
{
    struct Case
    {
        float gain, floorDb, expected, tolerance;
    };
    const Case cases[] = {
        { 1.0f, -60.0f, 1.0f, 1e-6f },      { 2.0f, -60.0f, 1.0f, 0.0f },       { 0.001f, -60.0f, 0.0f, 1e-5f },
        { 0.0316f, -60.0f, 0.5f, 2e-3f },   { 0.0f, -60.0f, 0.0f, 0.0f },       { 0.0001f, -60.0f, 0.0f, 0.0f },
        { -0.5f, -60.0f, 0.0f, 0.0f },      { 0.1f, -40.0f, 0.5f, 1e-5f },      { 0.5f, -24.0f, 0.7491f, 1e-3f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (zem::meterProportion (c.gain, c.floorDb), c.expected, c.tolerance) << c.gain << " over " << c.floorDb;
}

TEST (Meter, ChangeThresholdAndClamping)
{
    zem::Meter meter (zem::Meter::signal, "IN");
    meter.setLevels (0.5f, -1.0f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.5f);
    // 0.503 is only 0.003 from the stored 0.5 and is dropped; 0.505 is 0.005 away and is stored.
    // The comparison is with the stored value, not the last one passed in: from 0.503 to 0.505 is
    // just 0.002.
    meter.setLevels (0.503f, -1.0f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.5f);
    meter.setLevels (0.505f, -1.0f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.505f);

    // A peak change alone passes the threshold and stores both.
    meter.setLevels (0.507f, 0.3f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.507f);
    EXPECT_FLOAT_EQ (meter.getPeak(), 0.3f);

    // Level is held to 0..1 but peak to -1..1, so a negative peak survives as a value that draws
    // no marker.
    meter.setLevels (3.0f, 7.0f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 1.0f);
    EXPECT_FLOAT_EQ (meter.getPeak(), 1.0f);
    meter.setLevels (-2.0f, -9.0f);
    EXPECT_FLOAT_EQ (meter.getLevel(), 0.0f);
    EXPECT_FLOAT_EQ (meter.getPeak(), -1.0f);
    // Both flags start true, so the checks pass only if the call clears them.
    bool clicks = true, childClicks = true;
    meter.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

namespace
{
// Reads the theme flag at the time of the call, so it must run under the same ThemeScope as the
// render it is compared with.
juce::Colour unlitColour() { return zem::lightTheme.load() ? juce::Colour (0xffdfe4ed) : juce::Colour (0xff161d29); }

// Colour in the middle of segment i's bar.
juce::Colour segmentColour (const juce::Image& image, int kind, int i, float a)
{
    // Signal segments count up from the bottom of the scale at y = a, gain-reduction ones down
    // from y = 0, where a plays no part. A bar starts 1 pixel into its step and is 3.2 high, so
    // its middle is 1 + 1.6 = 2.6 below the step's top. For a = 178 and i = 0 that is 173 + 2.6 =
    // 175.6.
    const auto top = kind == zem::Meter::signal ? a - (float) (i + 1) * 5.0f : (float) i * 5.0f;
    return pixel (image, (float) image.getWidth() * 0.5f, top + 2.6f);
}

juce::Image renderMeter (int kind, int height, float level, float peak)
{
    zem::Meter meter (kind, kind == zem::Meter::signal ? "IN" : "GR");
    meter.setSize (40, height);
    // Start far away so the wanted values pass the change threshold.
    meter.setLevels (level > 0.5f ? 0.0f : 1.0f, -1.0f);
    meter.setLevels (level, peak);
    return render (meter);
}
} // namespace

TEST (Meter, SignalSegmentsLayoutAndColours)
{
    for (const bool light : { false, true })
    {
        ThemeScope scope (light);
        const auto& acc = zem::accents();
        const auto image = renderMeter (zem::Meter::signal, 200, 1.0f, -1.0f);
        // The height less the caption's 22 pixels. 178 / 5 = 35.6, so 35 whole segments fit and 3
        // pixels stay free at the top.
        const float a = 178.0f;

        // Segment 0 spans y 174 to 177.2 within the 16-pixel column at x 12..28.
        EXPECT_EQ (pixel (image, 20, 173.5f).getAlpha(), 0);
        EXPECT_EQ (pixel (image, 20, 174.5f).getAlpha(), 255);
        EXPECT_EQ (pixel (image, 20, 176.5f).getAlpha(), 255);
        EXPECT_EQ (pixel (image, 20, 177.5f).getAlpha(), 51); // 0.2 of row 177
        EXPECT_EQ (pixel (image, 20, 178.5f).getAlpha(), 0);
        EXPECT_EQ (pixel (image, 11, 176).getAlpha(), 0);
        EXPECT_EQ (pixel (image, 12, 176).getAlpha() > 0, true);
        EXPECT_EQ (pixel (image, 28, 176).getAlpha(), 0);

        int segments = 0;
        for (int i = 0; i < 40; ++i)
        {
            const auto top = a - (float) (i + 1) * 5.0f;
            // Segment 34 has its top at 178 - 175 = 3 and passes; 35 would start at -2, and the
            // bound keeps the sample inside the image.
            if (top >= 0.0f && pixel (image, 20, top + 2.6f).getAlpha() == 255)
                ++segments;
        }
        EXPECT_EQ (segments, 35);

        for (int i = 0; i < 35; ++i)
        {
            // The position runs from 0 at segment 0 to 1 at segment 34. Red begins at the first i
            // with i / 34 above 0.88: 29 / 34 = 0.853 still blends the two accents, 30 / 34 =
            // 0.882 is red.
            const auto d = (float) i / 34.0f;
            const auto expected = d > 0.88f ? juce::Colour (0xffff4d6d) : acc.accent1.interpolatedWith (acc.accent2, d);
            EXPECT_TRUE (near (segmentColour (image, zem::Meter::signal, i, a), expected, 6)) << i;
        }
        EXPECT_FALSE (near (segmentColour (image, zem::Meter::signal, 29, a), juce::Colour (0xffff4d6d), 40));
        EXPECT_TRUE (near (segmentColour (image, zem::Meter::signal, 30, a), juce::Colour (0xffff4d6d), 6));

        // Caption between y 184 and 198 only.
        const auto secondary = zem::palette().textSecondary;
        // -1 means no ink was found; a missing caption then fails the first check below, since -1
        // is less than 184.
        int firstInk = -1, lastInk = -1;
        for (int y = 178; y < 200; ++y)
            for (int x = 0; x < 40; ++x)
                if (isInk (image.getPixelAt (x, y), secondary))
                {
                    if (firstInk < 0)
                        firstInk = y;
                    lastInk = y;
                }
        EXPECT_GE (firstInk, 184);
        EXPECT_LE (lastInk, 198);
        EXPECT_GE (lastInk, firstInk + 3);
    }
}

TEST (Meter, LevelThresholdsLightFromTheRightEnd)
{
    ThemeScope scope (false);
    const float a = 178.0f;

    // Segment 0 sits at position 0, so comparing position with level alone would light it even in
    // silence. The level must exceed 0.001 first. 0.0011 is still far below 1 / 34 = 0.029, so
    // segment 1 stays dark.
    const auto none = renderMeter (zem::Meter::signal, 200, 0.001f, -1.0f);
    EXPECT_TRUE (near (segmentColour (none, zem::Meter::signal, 0, a), unlitColour(), 2));

    const auto first = renderMeter (zem::Meter::signal, 200, 0.0011f, -1.0f);
    EXPECT_TRUE (near (segmentColour (first, zem::Meter::signal, 0, a), zem::accents().accent1, 2));
    EXPECT_TRUE (near (segmentColour (first, zem::Meter::signal, 1, a), unlitColour(), 2));

    // Half scale on 35 segments lights i = 0..17 (d = 17/34 = 0.5).
    const auto half = renderMeter (zem::Meter::signal, 200, 0.5f, -1.0f);
    EXPECT_FALSE (near (segmentColour (half, zem::Meter::signal, 17, a), unlitColour(), 20));
    // Segment 18 needs a level of 18 / 34 = 0.529.
    EXPECT_TRUE (near (segmentColour (half, zem::Meter::signal, 18, a), unlitColour(), 2));

    // Gain reduction fills from the top, in amber.
    const auto gr = renderMeter (zem::Meter::gainReduction, 200, 0.5f, 1.0f);
    EXPECT_TRUE (near (segmentColour (gr, zem::Meter::gainReduction, 0, a), juce::Colour (0xffffb547), 2));
    EXPECT_TRUE (near (segmentColour (gr, zem::Meter::gainReduction, 17, a), juce::Colour (0xffffb547), 2));
    EXPECT_TRUE (near (segmentColour (gr, zem::Meter::gainReduction, 18, a), unlitColour(), 2));
    EXPECT_EQ (pixel (gr, 20, 1.5f).getAlpha(), 255); // segment 0 at the top (y 1 to 4.2)
}

// A scale drawn beside the bar puts a level's mark at the segment it lights last.
TEST (Meter, LevelCentreFollowsTheLitSegments)
{
    struct Case
    {
        int kind;
        float level, y;
    };
    // 200 high: a = 178, 35 segments; segment centres 2.6 below their tops.
    const Case cases[] {
        { zem::Meter::signal, 0.0f, 175.6f },       { zem::Meter::signal, 0.5f, 90.6f },
        { zem::Meter::signal, 1.0f, 5.6f },         { zem::Meter::signal, 1.0f / 68.0f, 173.1f },
        { zem::Meter::gainReduction, 0.0f, 2.6f },  { zem::Meter::gainReduction, 0.5f, 87.6f },
        { zem::Meter::gainReduction, 1.0f, 172.6f }, { zem::Meter::gainReduction, 2.0f, 172.6f },
    };
    for (const auto& c : cases)
    {
        zem::Meter meter (c.kind, "M");
        meter.setSize (40, 200);
        // The position is level * 34 steps, not rounded to a segment: 1 / 68 is half a step, 175.6
        // - 2.5 = 173.1, and 0.5 is 17 steps, 175.6 - 85 = 90.6. A level of 2 is held at the last
        // segment.
        EXPECT_NEAR (meter.levelCentreY (c.level), c.y, 1e-3f) << c.kind << " at " << c.level;
    }
}

TEST (Meter, PeakMarker)
{
    for (const bool light : { false, true })
    {
        ThemeScope scope (light);
        // Both marker colours are translucent, so the pixels are compared with a blend over the
        // unlit bar. The level of 0 in the renders below keeps the segments unlit.
        const auto marker = light ? juce::Colour (0xcc121826) : juce::Colour (0xe6ffffff);

        // Peak 1 on 35 segments: marker rows 4 to 7, over the highest segment.
        const auto top = renderMeter (zem::Meter::signal, 200, 0.0f, 1.0f);
        EXPECT_TRUE (near (pixel (top, 20, 4.5f), over (unlitColour(), marker), 4));
        EXPECT_TRUE (near (pixel (top, 20, 6.5f), over (unlitColour(), marker), 4));
        EXPECT_EQ (pixel (top, 20, 3.5f).getAlpha(), 0);
        EXPECT_EQ (pixel (top, 20, 8.5f).getAlpha(), 0); // gap under segment 34

        // Peak 0.5: k = round(17) = 17, marker at y = 178 - 90 + 1 = 89.
        const auto mid = renderMeter (zem::Meter::signal, 200, 0.0f, 0.5f);
        EXPECT_TRUE (near (pixel (mid, 20, 89.5f), over (unlitColour(), marker), 4));
        EXPECT_TRUE (near (pixel (mid, 20, 91.5f), over (unlitColour(), marker), 4));
        EXPECT_EQ (pixel (mid, 20, 93.5f).getAlpha(), 0);

        // No marker at or below zero, none on a gain-reduction meter.
        const auto none = renderMeter (zem::Meter::signal, 200, 0.0f, 0.0f);
        EXPECT_TRUE (near (pixel (none, 20, 89.5f), unlitColour(), 2));
        const auto gr = renderMeter (zem::Meter::gainReduction, 200, 0.0f, 1.0f);
        // Gain-reduction bars end at y 4.2 and start again at 6, so ink at 5.5 could only come
        // from a marker.
        EXPECT_EQ (pixel (gr, 20, 5.5f).getAlpha(), 0); // where a signal meter's marker would be
    }
}

TEST (Meter, ShortMetersStillDraw)
{
    ThemeScope scope (false);
    // 132 pixels: a = 110, 22 segments.
    const auto image = renderMeter (zem::Meter::signal, 132, 1.0f, -1.0f);
    EXPECT_EQ (pixel (image, 20, 0.5f).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 20, 1.5f).getAlpha(), 255); // segment 21 at y 0 + 1
    // The red zone follows the share of the scale, not a fixed index: segment 21 of 22 is at 21 /
    // 21 = 1 and is red, while in a 35-segment meter it is at 21 / 34 = 0.62.
    EXPECT_TRUE (near (segmentColour (image, zem::Meter::signal, 21, 110.0f), juce::Colour (0xffff4d6d), 4));

    // Too short for a scale: one or no segment, no crash.
    renderMeter (zem::Meter::signal, 27, 1.0f, 1.0f);
    // 27 pixels leave 5 for the scale, a single segment, where dividing by the count less one
    // would divide by zero; 10 pixels leave nothing. Returning at all is the whole check.
    renderMeter (zem::Meter::signal, 10, 1.0f, 1.0f);
}


// A meter repaints only the segments whose light or peak mark changes, and
// that area painted over the old picture gives the new picture.
TEST (Meter, RepaintsOnlyTheSegmentsThatChange)
{
    ThemeScope scope (false);
    struct Case
    {
        int kind;
        float fromLevel, fromPeak, toLevel, toPeak;
        int maxRows; // rows of the repainted area; 0: nothing repaints
    };
    // 200 is the full height and sets no real limit, so those cases rest on the picture comparison
    // below.
    const Case cases[] = {
        { zem::Meter::signal, 0.5f, 0.8f, 0.52f, 0.8f, 8 },         // one segment lights
        { zem::Meter::signal, 0.5f, 0.8f, 0.505f, 0.8f, 0 },        // moves inside a segment
        { zem::Meter::signal, 0.9f, 0.95f, 0.2f, 0.95f, 200 },      // many go out
        { zem::Meter::signal, 0.3f, 0.5f, 0.3f, 0.7f, 200 },        // the peak mark moves
        { zem::Meter::signal, 0.3f, 0.5f, 0.3f, -1.0f, 8 },         // the peak mark goes
        { zem::Meter::gainReduction, 0.1f, -1.0f, 0.4f, -1.0f, 200 },
        { zem::Meter::gainReduction, 0.4f, -1.0f, 0.0f, -1.0f, 200 },
    };

    for (const auto& c : cases)
    {
        zem::Meter meter (c.kind, "IN");
        meter.setSize (40, 200);
        // JUCE ignores repaint requests from a component that is not visible, so without this the
        // spy would have nothing to record.
        meter.setVisible (true);
        meter.setLevels (c.fromLevel > 0.5f ? 0.0f : 1.0f, -1.0f);
        meter.setLevels (c.fromLevel, c.fromPeak);
        juce::Image shown = render (meter);

        // Attached after the old picture is rendered, so the area comes from the last setLevels
        // alone.
        auto& spy = testsupport::RepaintSpy::attachTo (meter);
        meter.setLevels (c.toLevel, c.toPeak);
        const auto area = spy.take();
        if (c.maxRows == 0)
        {
            EXPECT_TRUE (area.isEmpty()) << c.toLevel;
            continue;
        }
        EXPECT_LE (area.getHeight(), c.maxRows) << c.toLevel;
        EXPECT_LE (area.getBottom(), 178) << "the caption never repaints";

        // The gaps are transparent and the marker is translucent, so painting over the old pixels
        // without clearing them would leave traces.
        shown.clear (area);
        {
            juce::Graphics g (shown);
            // The clip stops the paint from mending pixels outside the reported area, so a changed
            // segment that was not reported shows up as a difference.
            g.reduceClipRegion (area);
            meter.paintEntireComponent (g, true);
        }
        const auto expected = render (meter);
        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                if (shown.getPixelAt (x, y) != expected.getPixelAt (x, y))
                    ++differing;
        EXPECT_EQ (differing, 0) << "kind " << c.kind << " to " << c.toLevel << " / " << c.toPeak;
    }
}
