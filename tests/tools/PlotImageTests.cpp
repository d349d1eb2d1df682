/*
 * Draws one plot from a trace without samples and one from a second of a quiet tone, then compares
 * them by counting pixels. Axis text is found as pixels that differ from the background, curves as
 * pixels close to two fixed colours. The plot with audio is the control: without it, zero counts
 * on the empty plot could just mean that the wrong area or colour was searched.
 */
#include "render/LevelTrace.h"
#include "render/PlotImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Pixels in the area whose colour is within a few steps of `colour`.
int pixelsLike (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // The differences of the three channels are added up, so 8 in each makes 24 and no
            // longer matches.
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                    + std::abs (p.getBlue() - colour.getBlue()) < 24)
                ++count;
        }

    return count;
}
} // namespace

// A file without samples has no time to scale: no "1 s" at the axis' end,
// no level or reduction curve, only "0 s".
TEST (PlotImage, NoAudioDrawsNoTimeScaleAndNoCurves)
{
    const render::LevelTrace empty (render::plotColumns(), 0, 48000.0);
    render::LevelTrace second (render::plotColumns(), 48000, 48000.0);
    juce::AudioBuffer<float> tone (1, 48000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.25f * std::sin (0.06f * static_cast<float> (i)));
    second.addInput (tone, tone.getNumSamples(), 0);
    second.addOutput (tone, 0, tone.getNumSamples(), 0);
    second.addGainReduction (0, tone.getNumSamples(), 4.0f);

    const auto none = render::drawPlot (empty, "empty");
    const auto some = render::drawPlot (second, "one second");

    const juce::Rectangle<int> axisEnd (render::plotWidth - 120, render::plotHeight - 42, 120, 18);
    const juce::Rectangle<int> axisStart (0, render::plotHeight - 42, 120, 18);
    // A pixel below the label strips, which end at plotHeight - 24; both images are measured
    // against this one colour.
    const auto background = none.getPixelAt (2, render::plotHeight - 2);
    const auto ink = [&] (const juce::Image& image, juce::Rectangle<int> area)
    { return area.getWidth() * area.getHeight() - pixelsLike (image, area, background); };

    EXPECT_GT (ink (some, axisEnd), 0);
    EXPECT_EQ (ink (none, axisEnd), 0);
    EXPECT_GT (ink (none, axisStart), 0);

    // Ends at plotHeight - 44, above the strips with the time labels.
    const juce::Rectangle<int> graphs (64, 44, render::plotWidth - 88, render::plotHeight - 88);
    EXPECT_GT (pixelsLike (some, graphs, juce::Colour (0xffeaa43c)), 100);
    EXPECT_GT (pixelsLike (some, graphs, juce::Colour (0xff4bb2dc)), 10);
    EXPECT_EQ (pixelsLike (none, graphs, juce::Colour (0xffeaa43c)), 0);
    EXPECT_EQ (pixelsLike (none, graphs, juce::Colour (0xff4bb2dc)), 0);
}
