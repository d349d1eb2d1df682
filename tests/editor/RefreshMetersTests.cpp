/*
 * Publishes readings by hand and checks what the dial and the three bar meters hold or paint
 * afterwards. A reading goes from the processor's meters through refreshMeters into the
 * ballistics, which feed both the bars and the dial, and the view parameter picks the value the
 * dial gets. The last two tests leave the readings out: they set the dial with show and compare
 * rendered pixels, first for partial repaints and then for the layered drawing. Each test gets a
 * fresh processor and content.
 */
#include "EditorTestSupport.h"
#include "RepaintSpy.h"
#include "editor/SornContent.h"
#include "processor/SornProcessor.h"

#include <cmath>

namespace
{
using editortest::minus;
constexpr auto in = MeterView::input, gr = MeterView::gainReduction, out = MeterView::output;

// A content without a window: the frame's 33 ms tick is replaced by explicit refreshMeters calls.
class Metering : public ::testing::Test
{
protected:
    void setView (MeterView shown)
    {
        auto* view = processor.parameters.getParameter ("view");
        view->setValueNotifyingHost (view->convertTo0to1 (static_cast<float> (shown)));
    }

    // Publishing must come first: refreshMeters reads what is waiting in the meters and takes the
    // reduction peak out of them, so each call stands for one frame.
    void tick (float input, float output, float reduction)
    {
        processor.getMeters().publish (input, output, reduction);
        content.refreshMeters();
    }

    juce::String shownText() const { return SornDial::valueText (content.dial.view, content.dial.valueDb); }

    SornProcessor processor;
    SornContent content { processor, {} };
};

TEST_F (Metering, DialStartsInGainReductionViewAtZero)
{
    EXPECT_EQ (content.dial.view, gr);
    EXPECT_EQ (content.dial.valueDb, 0.0f);
}

// The bar meters show the ballistics' levels and held peaks over a -60 dB floor.
TEST_F (Metering, BarMetersFollowTheDecayingLevelsAndHeldPeaks)
{
    setView (in);
    tick (1.0f, 0.5f, 0.0f);
    EXPECT_NEAR (content.dial.valueDb, 0.0f, 1e-5f);

    struct Row
    {
        int silentTicks;
        float peak;
    };
    // Rows are cumulative silent ticks after the one loud tick.
    const Row rows[] { { 0, 1.0f }, { 1, 1.0f }, { 44, 1.0f }, { 45, 0.9f }, { 50, 1.0f * std::pow (0.9f, 6.0f) } };

    int done = 0;
    for (const auto& row : rows)
    {
        for (; done < row.silentTicks; ++done)
            tick (0.0f, 0.0f, 0.0f);

        // The levels fall from the first silent tick while the peaks wait: at tick 44 the level is
        // about 0.0013 and the peak still 1.0.
        const float level = std::pow (0.86f, static_cast<float> (row.silentTicks));
        EXPECT_NEAR (content.inMeter.getLevel(), zem::meterProportion (level, -60.0f), 0.005f) << row.silentTicks;
        EXPECT_NEAR (content.inMeter.getPeak(), zem::meterProportion (row.peak, -60.0f), 0.005f) << row.silentTicks;
        EXPECT_NEAR (content.outMeter.getLevel(), zem::meterProportion (0.5f * level, -60.0f), 0.005f) << row.silentTicks;
        EXPECT_NEAR (content.outMeter.getPeak(), zem::meterProportion (0.5f * row.peak, -60.0f), 0.005f) << row.silentTicks;
    }
}

TEST_F (Metering, InputViewShowsMinusInfinityFromMinus59Point5)
{
    setView (in);
    tick (1.0f, 0.0f, 0.0f);

    // 0.86 per tick is -1.31 dB per tick: tick 45 is at -58.97 dBFS, tick 46 at -60.3.
    for (int i = 0; i < 45; ++i)
        tick (0.0f, 0.0f, 0.0f);
    EXPECT_EQ (shownText(), minus + "59.0");
    EXPECT_FALSE (SornDial::isTickLit (0, SornDial::fillFor (in, content.dial.valueDb)));

    tick (0.0f, 0.0f, 0.0f);
    // The unclamped value would be about -60.3; the dial gets the floor of -60 instead, which the
    // text shows as minus infinity.
    EXPECT_FLOAT_EQ (content.dial.valueDb, -60.0f);
    EXPECT_EQ (shownText(), minus + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")));
}

TEST_F (Metering, GainReductionAttacksAtOnceAndReleasesSmoothly)
{
    tick (0.0f, 0.0f, 15.0f);
    EXPECT_EQ (processor.getMeters().getGainReductionDb(), 0.0f) << "the tick takes the peak";
    EXPECT_FLOAT_EQ (content.dial.valueDb, 15.0f);
    EXPECT_EQ (shownText(), minus + "15.0");
    // The bar is full at 24 dB, so 15 dB fills 0.625 of it.
    EXPECT_NEAR (content.grMeter.getLevel(), 15.0f / 24.0f, 0.005f);
    EXPECT_LE (content.grMeter.getPeak(), 0.0f);

    tick (0.0f, 0.0f, 2.0f);
    // A falling reading is blended in: 0.24 + 13.2 gives 13.44 dB, not 2.
    EXPECT_FLOAT_EQ (content.dial.valueDb, 0.12f * 2.0f + 0.88f * 15.0f);

    // 30 dB is above the 13.44 dB on show, so it is taken at once, and the bar stops at its end
    // instead of reaching 1.25.
    tick (0.0f, 0.0f, 30.0f);
    EXPECT_FLOAT_EQ (content.grMeter.getLevel(), 1.0f);
}

TEST_F (Metering, DialMovesOnlyPastFourHundredthsOfADecibel)
{
    tick (0.0f, 0.0f, 6.0f);
    EXPECT_FLOAT_EQ (content.dial.valueDb, 6.0f);

    tick (0.0f, 0.0f, 6.03f);
    EXPECT_FLOAT_EQ (content.dial.valueDb, 6.0f) << "within the threshold the dial is left alone";

    // The distance is measured from the value on show, not from the last reading: 6.05 is 0.05
    // away from 6.0 but only 0.02 from 6.03. Small steps therefore add up until the dial moves.
    tick (0.0f, 0.0f, 6.05f);
    EXPECT_FLOAT_EQ (content.dial.valueDb, 6.05f);
}

TEST_F (Metering, ViewSwitchUpdatesTheDialEvenWithTheSameValue)
{
    setView (in);
    tick (0.0f, 0.0f, 0.0f);
    EXPECT_EQ (content.dial.view, in);
    EXPECT_FLOAT_EQ (content.dial.valueDb, -60.0f);

    // Input and output both read -60 in silence, so a check of the value alone would find nothing
    // to do and leave the dial on the old view.
    setView (out);
    tick (0.0f, 0.0f, 0.0f);
    EXPECT_EQ (content.dial.view, out);
    EXPECT_FLOAT_EQ (content.dial.valueDb, -60.0f);

    setView (gr);
    tick (0.0f, 0.0f, 0.0f);
    EXPECT_EQ (content.dial.view, gr);
    EXPECT_FLOAT_EQ (content.dial.valueDb, 0.0f);
}

TEST_F (Metering, LevelsAboveFullScaleShowUnsigned)
{
    setView (out);
    tick (0.0f, std::pow (10.0f, 2.5f / 20.0f), 0.0f);
    EXPECT_EQ (shownText(), "2.5");
    EXPECT_FLOAT_EQ (content.outMeter.getLevel(), 1.0f);
}

TEST_F (Metering, SteadyLevelsRepaintNothing)
{
    for (int i = 0; i < 200; ++i)
        tick (0.5f, 0.4f, 3.0f);

    auto& dialSpy = testsupport::RepaintSpy::attachTo (content.dial);
    zem::Meter* meters[] { &content.inMeter, &content.grMeter, &content.outMeter };
    testsupport::RepaintSpy* meterSpies[3];
    for (int i = 0; i < 3; ++i)
        meterSpies[i] = &testsupport::RepaintSpy::attachTo (*meters[i]);

    for (int i = 0; i < 20; ++i)
        tick (0.5f, 0.4f, 3.0f);

    EXPECT_EQ (dialSpy.requests, 0);
    for (auto* spy : meterSpies)
        EXPECT_EQ (spy->requests, 0);

    // The dial still shows gain reduction, which stays at 3 dB here, so the request is expected
    // from the input bar; the sum accepts either.
    tick (0.9f, 0.4f, 3.0f);
    EXPECT_GT (dialSpy.requests + meterSpies[0]->requests, 0) << "a louder input is shown";
}

// A partial repaint, painted as a window paints it (the whole content through
// the list of dirty areas, cached background included), must leave what a
// full paint of the new value would. The unlit ticks fill as one path of the
// ticks in the clip, which may round a level apart from the path of all.
TEST_F (Metering, DialRepaintsOnlyTheChangedTicksAndTheCentre)
{
    struct Case
    {
        MeterView view;
        float from, to;
    };
    const Case cases[] = { { in, -20.0f, -19.0f }, { out, -30.0f, -40.0f }, { gr, 3.0f, 3.5f },
                           { gr, 6.0f, 0.0f },     { gr, 10.0f, 9.4f },     { in, -60.0f, 0.0f } };

    for (const auto& c : cases)
    {
        content.dial.show (c.view, c.from);
        juce::Image shown = editortest::render (content);

        // show sets the new value and also returns the area to repaint. That area is in the dial's
        // coordinates, so the dial's position moves it into the content's.
        const juce::RectangleList<int> dirty (content.dial.show (c.view, c.to) + content.dial.getPosition());
        // Cleared first, so a pixel left unpainted inside the area shows up as a difference.
        for (const auto& r : dirty)
            shown.clear (r);
        {
            // The dirty list is the clip, so pixels outside it keep the old picture. A change that
            // show failed to report is then caught by the comparison.
            juce::LowLevelGraphicsSoftwareRenderer context (shown, {}, dirty);
            juce::Graphics g (context);
            content.paintEntireComponent (g, true);
        }
        const juce::Image expected = editortest::render (content);

        int differing = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                if (! editortest::near (shown.getPixelAt (x, y), expected.getPixelAt (x, y), 1))
                    ++differing;

        EXPECT_EQ (differing, 0) << "view " << static_cast<int> (c.view) << " from " << c.from << " to " << c.to;

        double dirtyArea = 0.0;
        for (const auto& r : dirty)
            dirtyArea += static_cast<double> (r.getWidth()) * r.getHeight();
        // Gain reduction is left out because its tick colours depend on the length of the arc, so
        // a small move can change many ticks. The sweep from -60 is left out because it lights the
        // whole arc. For a dial of 300 by 300 the limit is 45000 pixels.
        if (c.view != gr && c.from > -60.0f)
        {
            EXPECT_LT (dirtyArea, content.dial.getWidth() * content.dial.getHeight() / 2)
                << "a small move repaints a small part";
        }
    }
}
} // namespace

// The dial draws itself into an image of the window's pixels, blending its
// lit ticks from shapes rasterised once and copying its centre from a layer;
// at every scale that picture must be, pixel for pixel, the one the renderer
// draws directly, in every view and theme.
TEST_F (Metering, LayeredDialMatchesDirectDrawing)
{
    struct Case
    {
        MeterView view;
        float valueDb;
    };
    const Case cases[] = { { gr, 0.0f }, { gr, 3.7f }, { gr, 9.9f }, { gr, 12.0f }, { in, -60.0f }, { in, -17.3f }, { out, -0.4f } };

    // The window scales the content by its transform; a display scales the
    // whole picture by the painting context's.
    juce::Component window;
    const auto renderAt = [&] (float scale, bool byTransform)
    {
        if (! byTransform)
            return editortest::render (content, scale);

        window.addAndMakeVisible (content);
        content.setTransform (juce::AffineTransform::scale (scale));
        window.setSize (juce::roundToInt (1100.0f * scale), juce::roundToInt (700.0f * scale));
        auto image = editortest::render (window);
        // Undone before returning, so the next render by context starts from a content with no
        // transform and no parent.
        content.setTransform ({});
        window.removeChildComponent (&content);
        return image;
    };

    for (const float scale : { 0.6f, 1.0f, 1.6f })
        for (const bool byTransform : { false, true })
            for (const bool light : { false, true })
            {
                editortest::ThemeGuard theme (light);
                for (const auto& c : cases)
                {
                    content.dial.show (c.view, c.valueDb);
                    const auto layered = renderAt (scale, byTransform);

                    // Without a backdrop the dial takes the direct way of drawing. Moving from the
                    // member need not leave it empty, so it is set to null as well.
                    auto backdrop = std::move (content.dial.paintBackdrop);
                    content.dial.paintBackdrop = nullptr;
                    // JUCE skips what lies behind an opaque child, so the dial must stop being
                    // opaque for the content to paint the background under it.
                    content.dial.setOpaque (false);
                    const auto direct = renderAt (scale, byTransform);
                    // Both are put back before the next case, whose first render has to be the
                    // layered one again.
                    content.dial.paintBackdrop = std::move (backdrop);
                    content.dial.setOpaque (true);

                    int differing = 0, largest = 0;
                    for (int y = 0; y < direct.getHeight(); ++y)
                        for (int x = 0; x < direct.getWidth(); ++x)
                        {
                            const auto p = layered.getPixelAt (x, y), q = direct.getPixelAt (x, y);
                            const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                                      std::abs (p.getBlue() - q.getBlue()));
                            largest = juce::jmax (largest, d);
                            differing += d > 0 ? 1 : 0;
                        }
                    EXPECT_EQ (largest, 0) << "scale " << scale << (byTransform ? " by transform" : " by context") << ", view "
                                           << static_cast<int> (c.view) << " at " << c.valueDb << (light ? " light" : " dark")
                                           << ", " << differing << " pixels differ";

                    // One case per scale and theme is saved, so six pairs of images. The exact
                    // comparison works because the value is a copy of the same literal.
                    if (byTransform && c.view == gr && c.valueDb == 9.9f)
                    {
                        const auto name = "dial-" + juce::String (juce::roundToInt (scale * 100.0f)) + (light ? "-light" : "-dark");
                        editortest::savePng (layered, name + "-layered");
                        editortest::savePng (direct, name + "-direct");
                    }
                }
            }
}
