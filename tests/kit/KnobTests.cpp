/*
 * Checks the knob at two levels. The face tests call the drawing function directly and sample the
 * image at polar positions, given as a fraction of the radius and an angle, where ticks, value
 * arc, pointer and rim are expected. The component tests bind a knob to a test processor and check
 * its size, slider settings, mouse handling, value text and painted labels. Both rely on the
 * global theme and accents, so a theme scope is active before colours are compared.
 */
#include "KitTestSupport.h"

#include "kit/Knob.h"
#include "kit/LookAndFeel.h"

#include <cmath>

using namespace kittest;

namespace
{
// Angle 0 points straight up and positive angles run clockwise, so a quarter turn gives (cx + r,
// cy). The cosine is subtracted because y grows downwards.
juce::Point<float> polar (float cx, float cy, float r, float angle)
{
    return { cx + r * std::sin (angle), cy - r * std::cos (angle) };
}

// A rendered face together with the geometry needed to find its parts. Positions are fractions of
// R, so the same sample points work for both knob sizes.
struct Face
{
    int size;
    juce::Image image;
    float cx, cy, R;

    juce::Colour at (float radiusFraction, float angle) const
    {
        const auto pt = polar (cx, cy, radiusFraction * R, angle);
        return pixel (image, pt.x, pt.y);
    }
};

// R is half the size less 3, so 40 for a size of 86 and 95 for 196; the samples hit the ticks only
// while this matches the drawn radius. Note that enabled and highlighted come in the opposite
// order to drawKnob's arguments.
Face drawFace (int size, float p, bool bipolar, bool enabled = true, bool highlighted = false)
{
    Face f { size, renderWith (size, size, [&] (juce::Graphics& g)
             { zem::drawKnob (g, { 0.0f, 0.0f, (float) size, (float) size }, p, bipolar, highlighted, enabled); }),
             (float) size * 0.5f, (float) size * 0.5f, (float) size * 0.5f - 3.0f };
    return f;
}

// Spreads ticks 0 to n over 270 degrees: tick 0 sits at -135, tick n / 2 at the top and tick n at
// +135.
float tickAngle (int i, int n) { return (float) i / (float) n * 4.712389f - 2.3561945f; }

// Decides by the nearer of two colours, the accent gradient at t or the unlit tick colour, instead
// of an exact match. The alpha limit keeps faint pixels beside a tick from counting as lit.
bool looksLit (juce::Colour c, float t)
{
    const auto& a = zem::accents();
    const auto expected = a.accent1.interpolatedWith (a.accent2, t);
    return colourDistance (c.withAlpha ((juce::uint8) 255), expected) < colourDistance (c.withAlpha ((juce::uint8) 255),
                                                                                        zem::palette().tickOff)
        && c.getAlpha() > 150;
}
} // namespace

TEST (KnobFace, LitTicksFollowTheProportion)
{
    struct Case
    {
        float p;
        bool bipolar;
        int first26, last26, first40, last40; // lit tick index range, both ends included
    };
    // A tick is lit when its position lies between the start and the value. For p = 0.25 and 26
    // steps the value falls at 6.5: from the left end that lights 0 to 6, and from the centre, in
    // bipolar mode, 7 to 13. The start tick stays lit even when the value equals the start.
    const Case cases[] = {
        { 0.0f, false, 0, 0, 0, 0 },     { 0.25f, false, 0, 6, 0, 10 }, { 0.5f, false, 0, 13, 0, 20 },
        { 1.0f, false, 0, 26, 0, 40 },   { 0.0f, true, 0, 13, 0, 20 },  { 0.25f, true, 7, 13, 10, 20 },
        { 0.5f, true, 13, 13, 20, 20 },  { 0.75f, true, 13, 19, 20, 30 }, { 1.0f, true, 13, 26, 20, 40 },
    };

    for (const bool light : { false, true })
    {
        ThemeScope scope (light);
        for (const auto& c : cases)
            for (const int size : { 86, 196 })
            {
                const auto face = drawFace (size, c.p, c.bipolar);
                // This counts the steps between ticks, so there are n + 1 ticks, and the loop
                // below includes n.
                const int n = size > 150 ? 40 : 26;
                const int first = n == 40 ? c.first40 : c.first26;
                const int last = n == 40 ? c.last40 : c.last26;

                for (int i = 0; i <= n; ++i)
                {
                    const auto t = (float) i / (float) n;
                    const auto colour = face.at (0.94f, tickAngle (i, n));
                    const bool expectLit = i >= first && i <= last;
                    EXPECT_EQ (looksLit (colour, t), expectLit)
                        << "size " << size << " p " << c.p << (c.bipolar ? " bipolar" : "") << " tick " << i
                        << " colour " << colour.toDisplayString (true) << (light ? " light" : " dark");
                    // Not being lit is not enough, as a missing tick would pass too. The pixel
                    // must also be close to the unlit colour, alpha included.
                    if (! expectLit)
                    {
                        EXPECT_TRUE (near (colour, zem::palette().tickOff, 40)) << "tick " << i;
                    }
                }
            }
    }
}

TEST (KnobFace, EveryFifthTickIsLongAndTheScaleHasItsCount)
{
    ThemeScope scope (false);
    for (const int size : { 86, 196 })
    {
        const int n = size > 150 ? 40 : 26;
        const auto face = drawFace (size, 0.0f, false);
        int ticks = 0;
        for (int i = 0; i <= n; ++i)
        {
            // Between 0.86R and 0.9R only long ticks have ink.
            const auto inner = face.at (0.88f, tickAngle (i, n));
            EXPECT_EQ (inner.getAlpha() > 100, i % 5 == 0) << "size " << size << " tick " << i;
            // Only alpha is tested, so the one lit tick at p = 0 counts like the others. The
            // totals are 27 and 41.
            ticks += face.at (0.94f, tickAngle (i, n)).getAlpha() > 100 ? 1 : 0;
        }
        EXPECT_EQ (ticks, n + 1);

        // Nothing between two neighbouring ticks.
        EXPECT_LT (face.at (0.94f, (tickAngle (3, n) + tickAngle (4, n)) * 0.5f).getAlpha(), 60);
    }
}

TEST (KnobFace, TickThicknessDependsOnSize)
{
    ThemeScope scope (false);
    // Measure an unlit tick at the top (i = n / 2 for even n) across its width at radius 0.94R.
    for (const auto& [size, expected] : { std::pair<int, float> { 86, 1.8f }, std::pair<int, float> { 196, 2.6f } })
    {
        // At p = 0 the top tick is unlit and opaque, so its alpha shows pixel coverage alone. It
        // also stands vertical, so a single row crosses it squarely.
        const auto face = drawFace (size, 0.0f, false);
        const auto y = (int) std::floor (face.cy - 0.94f * face.R);
        // Adding up the partial coverage gives the width in pixels wherever the tick falls on the
        // grid: two pixels covered by 0.9 each make 1.8.
        float coverage = 0.0f;
        // Neighbouring ticks are more than 6 pixels away at this radius.
        for (int x = (int) face.cx - 3; x <= (int) face.cx + 3; ++x)
            coverage += (float) face.image.getPixelAt (x, y).getAlpha() / 255.0f;
        EXPECT_NEAR (coverage, expected, 0.35f) << size;
    }
}

TEST (KnobFace, ValueArcSpansFromItsStart)
{
    ThemeScope scope (false);
    const auto& a = zem::accents();
    const auto rt = 0.78f;

    // Lit means clearly different from the track and roughly near one of the accents. The second
    // limit is loose to leave room for blends between the two.
    auto arcLit = [&] (const Face& face, float angleDeg)
    {
        const auto c = face.at (rt, juce::degreesToRadians (angleDeg));
        return colourDistance (c, zem::palette().arcTrack) > 120
            && juce::jmin (colourDistance (c, a.accent1), colourDistance (c, a.accent2)) < 220;
    };

    // The value angle is -135 + 270 * p, so at 0 the arc has no length and even -100 degrees shows
    // the track.
    const auto zero = drawFace (196, 0.0f, false);
    EXPECT_FALSE (arcLit (zero, -100.0f));
    EXPECT_TRUE (near (zero.at (rt, juce::degreesToRadians (60.0f)), zem::palette().arcTrack, 6));

    // The value is at 0 degrees, so the arc covers -135 to 0.
    const auto half = drawFace (196, 0.5f, false);
    EXPECT_TRUE (arcLit (half, -90.0f));
    EXPECT_TRUE (arcLit (half, -30.0f));
    EXPECT_FALSE (arcLit (half, 60.0f));

    // In bipolar mode the arc starts at the top. At 0.5 start and value coincide and both sides
    // stay unlit.
    const auto centre = drawFace (196, 0.5f, true);
    EXPECT_FALSE (arcLit (centre, -60.0f));
    EXPECT_FALSE (arcLit (centre, 60.0f));

    // The value is at -67.5 degrees, so only the stretch from there to the top is lit. The samples
    // keep away from both ends.
    const auto quarter = drawFace (196, 0.25f, true);
    EXPECT_TRUE (arcLit (quarter, -45.0f));
    EXPECT_TRUE (arcLit (quarter, -20.0f));
    EXPECT_FALSE (arcLit (quarter, -100.0f));
    EXPECT_FALSE (arcLit (quarter, 30.0f));
}

TEST (KnobFace, PointerAndDotSitAtTheValueAngle)
{
    for (const bool light : { false, true })
    {
        ThemeScope scope (light);
        // The pointer changes with the theme, while the dot on the arc is expected to be white in
        // both.
        const auto pointerColour = light ? juce::Colour (0xff1a2133) : juce::Colours::white;
        for (const auto& [p, bipolar, angle] : { std::tuple<float, bool, float> { 0.0f, false, -135.0f },
                                                 std::tuple<float, bool, float> { 0.5f, true, 0.0f },
                                                 std::tuple<float, bool, float> { 1.0f, false, 135.0f } })
        {
            const auto face = drawFace (196, p, bipolar);
            const auto a = juce::degreesToRadians (angle);
            EXPECT_TRUE (near (face.at (0.35f, a), pointerColour, 12)) << p;
            // One radian further round, at the same radius, the colour must differ by more than
            // 60. Otherwise a cap filled with the pointer colour would pass the check above.
            EXPECT_FALSE (near (face.at (0.35f, a + 1.0f), pointerColour, 60)) << p;
            EXPECT_TRUE (near (face.at (0.78f, a), juce::Colours::white, 12)) << "dot at " << p;
        }
    }
}

TEST (KnobFace, DisabledDrawsAtReducedAlpha)
{
    ThemeScope scope (false);
    // With p = 0.5 the lit ticks end at 20, so tick 35 below is unlit, and the pointer stands at
    // angle 0, where the last check samples it.
    const auto enabled = drawFace (196, 0.5f, false, true);
    const auto disabled = drawFace (196, 0.5f, false, false);

    // An unlit tick over transparent ground: alpha 255 against 0.45 * 255.
    const auto angle = tickAngle (35, 40);
    EXPECT_EQ (enabled.at (0.94f, angle).getAlpha(), 255);
    EXPECT_NEAR (disabled.at (0.94f, angle).getAlpha(), 115, 4);

    // The pointer over the cap is weaker too.
    EXPECT_GT (colourDistance (enabled.at (0.35f, 0.0f), disabled.at (0.35f, 0.0f)), 60);
}

TEST (KnobFace, HighlightStrengthensTheRim)
{
    ThemeScope scope (false);
    const auto plain = drawFace (196, 0.3f, false, true, false);
    const auto lit = drawFace (196, 0.3f, false, true, true);
    // At p = 0.3 the pointer stands at -54 degrees, so the rim is sampled well away from it. Only
    // the distances to the accent are compared, which avoids fixing an exact rim colour.
    const auto rimAngle = juce::degreesToRadians (100.0f);
    const auto a = plain.at (0.64f, rimAngle);
    const auto b = lit.at (0.64f, rimAngle);
    EXPECT_LT (colourDistance (b, zem::accents().accent1), colourDistance (a, zem::accents().accent1));
}

TEST (KnobFace, TooSmallDrawsNothing)
{
    // Half of the 9 pixel width less the margin of 3 would leave a radius of 1.5. The image starts
    // transparent, so any alpha shows that something was painted, and the first such pixel ends
    // the test.
    const auto image = renderWith (12, 12, [] (juce::Graphics& g) { zem::drawKnob (g, { 0.0f, 0.0f, 9.0f, 12.0f }, 0.5f, false, false, true); });
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

// Each test gets a fresh fixture, so parameters begin at their defaults and the theme is dark.
// Knobs are locals of the test bodies and are gone before the processor is destroyed.
class KnobComponent : public ::testing::Test
{
protected:
    TestProcessor processor;
    ThemeScope scope { false };
};

TEST_F (KnobComponent, SizeFollowsFaceAndEndLabels)
{
    // The small knob is wider than its face. The spare 10 pixels are split evenly, which gives the
    // slider its x of 5 below.
    zem::Knob small (processor.state, "amount", "MIX", 86, {}, false, {}, {});
    EXPECT_EQ (small.getWidth(), 96);
    EXPECT_EQ (small.getHeight(), 126);

    zem::Knob large (processor.state, "amount", "PRESS", 196, {}, false, "0", "100");
    EXPECT_EQ (large.getWidth(), 196);
    EXPECT_EQ (large.getHeight(), 248);

    small.resized();
    EXPECT_EQ (small.getSlider().getBounds(), juce::Rectangle<int> (5, 0, 86, 86));
}

TEST_F (KnobComponent, SliderSettings)
{
    zem::Knob small (processor.state, "tilt", "TONE", 86, {}, true, {}, {});
    zem::Knob large (processor.state, "amount", "PRESS", 196, {}, false, {}, {});

    EXPECT_EQ (small.getSlider().getMouseDragSensitivity(), 240);
    EXPECT_EQ (large.getSlider().getMouseDragSensitivity(), 320);
    EXPECT_TRUE (small.getSlider().getProperties().contains ("bipolar"));
    EXPECT_FALSE (large.getSlider().getProperties().contains ("bipolar"));
    EXPECT_EQ (large.getSlider().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (large.getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (large.getSlider().getVelocityBasedMode());
    const auto rotary = large.getSlider().getRotaryParameters();
    // These are 225 and 495 degrees, the same 270 degree sweep as in tickAngle with one full turn
    // added, since JUCE expects rotary angles that are not negative.
    EXPECT_NEAR (rotary.startAngleRadians, 3.926991f, 1e-5f);
    EXPECT_NEAR (rotary.endAngleRadians, 8.63938f, 1e-5f);
    EXPECT_TRUE (rotary.stopAtEnd);
}

TEST_F (KnobComponent, DraggingTheSensitivityCoversTheRange)
{
    for (const int size : { 86, 196 })
    {
        // The previous pass ends at 100, so the start value has to be set again for each size.
        processor.setPlain ("amount", 0.0f);
        zem::Knob knob (processor.state, "amount", "AMOUNT", size, {}, false, {}, {});
        knob.resized();
        auto& slider = knob.getSlider();
        const auto distance = (float) (size < 150 ? 240 : 320);

        // The slider takes its starting point and value from this press, so it has to come before
        // any drag. Dragging upwards, to a smaller y, raises the value: 120 of 240 pixels give
        // half the range.
        slider.mouseDown (mouseAt (slider, { 40.0f, 40.0f }));
        auto drag = mouseAt (slider, { 40.0f, 40.0f - distance * 0.5f });
        slider.mouseDrag (drag);
        EXPECT_NEAR (processor.plain ("amount"), 50.0f, 0.5f) << size;
        // The distance counts from the press, not from the previous drag event. The target y of
        // -200 or -280 lies outside the slider, which does not matter when the handler is called
        // directly.
        slider.mouseDrag (mouseAt (slider, { 40.0f, 40.0f - distance }));
        slider.mouseUp (mouseAt (slider, { 40.0f, 40.0f - distance }));
        EXPECT_NEAR (processor.plain ("amount"), 100.0f, 0.01f) << size;
    }
}

TEST_F (KnobComponent, DoubleClickReturnsToTheDefault)
{
    processor.setPlain ("amount", 80.0f);
    zem::Knob knob (processor.state, "amount", "AMOUNT", 86, {}, false, {}, {});
    knob.resized();
    EXPECT_DOUBLE_EQ (knob.getSlider().getValue(), 80.0);
    EXPECT_TRUE (knob.getSlider().isDoubleClickReturnEnabled());
    // The expected 30 is the default given to "amount" in the test processor's layout.
    knob.getSlider().mouseDoubleClick (mouseAt (knob.getSlider(), { 40.0f, 40.0f }, 2));
    EXPECT_NEAR (processor.plain ("amount"), 30.0f, 1e-4f);
}

TEST_F (KnobComponent, ValueTextSources)
{
    // With a formatter the knob shows the formatter's result, here 45.2 rounded to "45".
    processor.setPlain ("amount", 45.2f);
    zem::Knob formatted (processor.state, "amount", "PRESS", 196, [] (float v) { return juce::String (juce::roundToInt (v)); }, false, "0", "100");
    EXPECT_EQ (formatted.getValueText(), "45");

    // An empty formatter makes the knob fall back to the parameter's own text.
    zem::Knob fromParameter (processor.state, "amount", "PRESS", 196, {}, false, {}, {});
    EXPECT_EQ (fromParameter.getValueText(), processor.state.getParameter ("amount")->getCurrentValueAsText());

    // No parameter has this id, so the knob can only show the number held by its slider.
    zem::Knob orphan (processor.state, "nothing", "NONE", 86, {}, false, {}, {});
    orphan.getSlider().setValue (0.25);
    EXPECT_EQ (orphan.getValueText(), "0.25");

    // The value text follows the parameter.
    processor.setPlain ("amount", 12.0f);
    EXPECT_EQ (formatted.getValueText(), "12");
}

TEST_F (KnobComponent, PaintsFaceCaptionAndEndLabels)
{
    zem::LookAndFeel lf;
    zem::applyTheme (lf);

    for (const bool light : { false, true })
    {
        // Written directly, without a nested scope. The fixture's scope restores the earlier theme
        // when the test ends.
        zem::lightTheme.store (light);
        // The parameter keeps its default of 30, so the lit ticks end at 12. The face sample
        // below, at 2.0 radians, falls on tick 37 and must be unlit.
        zem::Knob knob (processor.state, "amount", "PRESS", 196, [] (float v) { return juce::String (juce::roundToInt (v)); }, false, "0", "100");
        knob.setLookAndFeel (&lf);
        knob.resized();
        const auto image = render (knob);
        const auto& p = zem::palette();

        // Looks for at least one pixel of the given ink in a rectangle whose upper limits are
        // excluded. This proves that text of that colour is there, not what it says.
        auto rowHas = [&] (int y0, int y1, juce::Colour c, int x0 = 0, int x1 = 196)
        {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (isInk (image.getPixelAt (x, y), c))
                        return true;
            return false;
        };

        // Face: an unlit tick at the right end of the scale.
        EXPECT_TRUE (near (pixel (image, 98.0f + 0.94f * 95.0f * std::sin (2.0f), 98.0f - 0.94f * 95.0f * std::cos (2.0f)), p.tickOff, 40));
        // End labels in the row under the face, caption and value below.
        EXPECT_TRUE (rowHas (187, 198, p.textSecondary, 0, 30));
        EXPECT_TRUE (rowHas (187, 198, p.textSecondary, 160, 196));
        EXPECT_TRUE (rowHas (208, 226, p.text));
        EXPECT_TRUE (rowHas (230, 248, p.text));
        knob.setLookAndFeel (nullptr);
    }
}
