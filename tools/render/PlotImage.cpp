/*
 * Draws a LevelTrace as two stacked graphs, peak levels above gain reduction, and saves images as
 * PNG. The panel rectangles all derive from graphArea, so curves, grid lines and time marks share
 * one horizontal scale. drawPlot paints the background and title, then the two panels, and the
 * time axis last, because each panel starts by filling its own area. writePng is independent of
 * the drawing: it writes straight to a character device, and otherwise goes through a temporary
 * file that replaces the target.
 */
#include "PlotImage.h"

#include "DeviceOutput.h"
#include "FileChecks.h"
#include "common/FileReplace.h"
#include "common/Typography.h"

#include <algorithm>
#include <cmath>

namespace render
{
namespace
{
// Margins in pixels. The decibel labels are drawn in the left one, and the time marks with the
// word "time" in the bottom one, where they reach 38 pixels below the graphs. A smaller margin
// would cut them off.
constexpr int marginLeft = 64;
constexpr int marginRight = 24;
constexpr int marginTop = 44;
constexpr int marginBottom = 44;
// Must leave room for the lower panel's caption, which starts 20 pixels above that panel.
constexpr int panelGap = 36;
// Lowest level on the scale; anything quieter is drawn on the panel's bottom edge.
constexpr float levelFloorDb = -60.0f;

const juce::Colour background { 0xff15171c };
const juce::Colour panelFill { 0xff1c1f26 };
const juce::Colour gridColour { 0xff2e333d };
const juce::Colour textColour { 0xffc9ced8 };
const juce::Colour dimText { 0xff8a909c };
const juce::Colour inputColour { 0xff5d6675 };
const juce::Colour outputColour { 0xffeaa43c };
const juce::Colour reductionColour { 0xff4bb2dc };

juce::Rectangle<int> graphArea()
{
    return { marginLeft, marginTop, plotWidth - marginLeft - marginRight, plotHeight - marginTop - marginBottom };
}

// With a graph area 552 pixels high, (552 - 36) * 0.66 rounds to 341 pixels for this panel, and
// the reduction panel gets the remaining 175.
juce::Rectangle<int> levelPanel()
{
    auto area = graphArea();
    return area.removeFromTop (juce::roundToInt (static_cast<float> (area.getHeight() - panelGap) * 0.66f));
}

juce::Rectangle<int> reductionPanel()
{
    auto area = graphArea();
    area.removeFromTop (levelPanel().getHeight() + panelGap);
    return area;
}

// Rounding comes before the sign test, so -0.4 dB reads "0" and not a zero with a minus sign.
juce::String decibelText (float db)
{
    const int n = juce::roundToInt (db);
    return n < 0 ? Typography::minusSign() + juce::String (-n) : juce::String (n);
}

float toDb (float gain) { return gain > 0.0f ? 20.0f * std::log10 (gain) : -200.0f; }

// 1, 2 or 5 times a power of ten, giving at most about `maxTicks` ticks.
double niceStep (double span, int maxTicks)
{
    // The span must be above zero, or the logarithm has no finite value. For 65 s and 10 ticks,
    // raw is 6.5 and power is 1, so 1, 2 and 5 fall short and the step is 10 s. For 0.3 s, raw is
    // 0.03 and power is 0.01, which gives 0.05 s.
    const double raw = span / std::max (1, maxTicks);
    const double power = std::pow (10.0, std::floor (std::log10 (raw)));

    for (double m : { 1.0, 2.0, 5.0, 10.0 })
        if (m * power >= raw)
            return m * power;

    return 10.0 * power;
}

juce::String timeText (double seconds, double step)
{
    // Minutes and seconds need a step of whole seconds, or neighbouring marks could read the same:
    // 125 s becomes "2:05".
    if (seconds >= 120.0 && step >= 1.0)
    {
        const int whole = juce::roundToInt (seconds);
        return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }

    // Enough decimals to tell neighbouring marks apart: one for a step of 0.1, two for 0.05. The
    // small subtraction stops a rounding error in the logarithm of 0.1 from adding a needless
    // digit.
    const int decimals = step >= 1.0 ? 0 : juce::jlimit (1, 4, static_cast<int> (std::ceil (-std::log10 (step) - 1e-9)));
    return juce::String (seconds, decimals) + " s";
}

// Pixel rows grow downwards, so topDb maps to the panel's top edge. On a scale from 0 to -60 dB,
// -15 dB lies a quarter of the way down. Values off the scale are clamped to an edge; topDb must
// be greater than bottomDb.
float yFor (float db, float topDb, float bottomDb, juce::Rectangle<int> panel)
{
    const float t = (topDb - juce::jlimit (bottomDb, topDb, db)) / (topDb - bottomDb);
    return static_cast<float> (panel.getY()) + t * static_cast<float> (panel.getHeight());
}

void drawDbGrid (juce::Graphics& g, juce::Rectangle<int> panel, float topDb, float bottomDb, float step)
{
    g.setFont (12.0f);

    // Lines on whole multiples of the step, so 0 dB always gets one.
    for (float db = std::floor (topDb / step) * step; db >= bottomDb - 0.01f; db -= step)
    {
        // A top of 6 dB with a step of 12 starts at floor(0.5) * 12 = 0 dB, so no line falls above
        // the panel. The 0.01 in the loop test keeps a line that lands on bottomDb.
        const float y = yFor (db, topDb, bottomDb, panel);
        g.setColour (gridColour);
        g.drawHorizontalLine (juce::roundToInt (y), static_cast<float> (panel.getX()), static_cast<float> (panel.getRight()));
        g.setColour (dimText);
        g.drawText (decibelText (db), juce::Rectangle<float> (0.0f, y - 8.0f, static_cast<float> (panel.getX() - 8), 16.0f),
                    juce::Justification::centredRight, false);
    }
}

void drawTimeAxis (juce::Graphics& g, double duration)
{
    const auto area = graphArea();

    g.setFont (12.0f);

    // No audio has no time to scale: one mark at 0 s, and the panels say why they are empty.
    if (! (duration > 0.0))
    {
        g.setColour (dimText);
        g.drawText ("0 s", juce::Rectangle<float> (static_cast<float> (area.getX()) - 40.0f, static_cast<float> (area.getBottom() + 4), 80.0f, 16.0f),
                    juce::Justification::centred, false);

        for (auto panel : { levelPanel(), reductionPanel() })
            g.drawText ("no audio", panel, juce::Justification::centred, false);
    }

    const double span = duration;
    // niceStep cannot take a span of zero, so an empty trace gets a dummy step, and the loop below
    // does not run for it.
    const double step = duration > 0.0 ? niceStep (span, 10) : 1.0;

    // Adding the step over and over gathers rounding errors. The small tolerance keeps the mark at
    // the very end, such as 10 s in a 10 s file.
    for (double t = 0.0; duration > 0.0 && t <= span + step * 1e-6; t += step)
    {
        const float x = static_cast<float> (area.getX()) + static_cast<float> (t / span) * static_cast<float> (area.getWidth());

        for (auto panel : { levelPanel(), reductionPanel() })
        {
            g.setColour (gridColour);
            g.drawVerticalLine (juce::roundToInt (x), static_cast<float> (panel.getY()), static_cast<float> (panel.getBottom()));
        }

        g.setColour (dimText);
        g.drawText (timeText (t, step), juce::Rectangle<float> (x - 40.0f, static_cast<float> (area.getBottom() + 4), 80.0f, 16.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (textColour);
    g.drawText ("time", juce::Rectangle<int> (area.getX(), area.getBottom() + 22, area.getWidth(), 16),
                juce::Justification::centred, false);
}

// Cuts its 96 pixels off the right end of the caller's row, so each further item lands to the left
// of the one before.
void drawLegendItem (juce::Graphics& g, juce::Rectangle<int>& row, juce::Colour colour, const juce::String& text)
{
    auto item = row.removeFromRight (96);
    g.setColour (colour);
    g.fillRect (item.removeFromLeft (14).withSizeKeepingCentre (14, 4));
    g.setColour (textColour);
    g.drawText (text, item.withTrimmedLeft (6), juce::Justification::centredLeft, false);
}

void drawLevels (juce::Graphics& g, const LevelTrace& trace)
{
    const auto panel = levelPanel();
    const auto& in = trace.getInputPeaks();
    const auto& out = trace.getOutputPeaks();

    // Starting at 0 dB keeps full scale on the graph even for quiet audio. A peak of +2.5 dB
    // raises the top to +6 dB, and the top stops at +24 dB. Both peak lists are read with the same
    // index, so the output list must be at least as long as the input list.
    float loudest = 0.0f;
    for (size_t i = 0; i < in.size(); ++i)
        loudest = std::max ({ loudest, toDb (in[i]), toDb (out[i]) });

    // Room above full scale when the output goes there.
    const float topDb = std::min (24.0f, std::ceil (loudest / 6.0f) * 6.0f);
    const float bottomDb = levelFloorDb;

    g.setColour (panelFill);
    g.fillRect (panel);
    drawDbGrid (g, panel, topDb, bottomDb, 12.0f);

    const int columns = trace.getNumColumns();
    const float x0 = static_cast<float> (panel.getX());
    const float columnWidth = static_cast<float> (panel.getWidth()) / static_cast<float> (columns);
    const float bottom = static_cast<float> (panel.getBottom());

    // The input becomes a filled area that starts and ends on the panel's bottom edge, while the
    // output stays an open line. Each point sits in the middle of its column, hence the half
    // column added to x.
    juce::Path inputShape, outputLine;
    inputShape.startNewSubPath (x0, bottom);

    for (int i = 0; i < columns; ++i)
    {
        const float x = x0 + (static_cast<float> (i) + 0.5f) * columnWidth;
        inputShape.lineTo (x, yFor (toDb (in[(size_t) i]), topDb, bottomDb, panel));

        const float y = yFor (toDb (out[(size_t) i]), topDb, bottomDb, panel);
        if (i == 0)
            outputLine.startNewSubPath (x, y);
        else
            outputLine.lineTo (x, y);
    }

    inputShape.lineTo (x0 + static_cast<float> (panel.getWidth()), bottom);
    inputShape.closeSubPath();

    // A trace without samples keeps its empty panel, where drawTimeAxis later writes "no audio".
    if (trace.getTotalSamples() > 0)
    {
        g.setColour (inputColour.withAlpha (0.75f));
        g.fillPath (inputShape);
        g.setColour (outputColour);
        g.strokePath (outputLine, juce::PathStrokeType (1.4f));
    }

    g.setColour (textColour);
    g.setFont (13.0f);
    g.drawText ("level (dBFS, peak)", panel.getX(), panel.getY() - 20, 300, 18, juce::Justification::centredLeft, false);

    auto legend = juce::Rectangle<int> (panel.getRight() - 220, panel.getY() - 20, 220, 18);
    drawLegendItem (g, legend, outputColour, "output");
    drawLegendItem (g, legend, inputColour, "input");
}

// Draws the reduction as an area hanging from the 0 dB line at the top. The trace holds it as
// positive decibels, so values are negated for yFor.
void drawReduction (juce::Graphics& g, const LevelTrace& trace)
{
    const auto panel = reductionPanel();
    const auto& gr = trace.getGainReduction();

    // Dereferencing the maximum needs at least one column in the trace.
    const float deepest = *std::max_element (gr.begin(), gr.end());
    // The scale covers at least 6 dB and grows in steps of 6: a deepest value of 7.2 dB gives a
    // range of 12, with a grid line every 3 dB.
    const float range = std::max (6.0f, std::ceil (deepest / 6.0f) * 6.0f);
    const float step = range <= 12.0f ? 3.0f : (range <= 24.0f ? 6.0f : 12.0f);

    g.setColour (panelFill);
    g.fillRect (panel);
    drawDbGrid (g, panel, 0.0f, -range, step);

    const int columns = trace.getNumColumns();
    const float x0 = static_cast<float> (panel.getX());
    const float columnWidth = static_cast<float> (panel.getWidth()) / static_cast<float> (columns);
    const float top = static_cast<float> (panel.getY());

    juce::Path shape;
    shape.startNewSubPath (x0, top);

    for (int i = 0; i < columns; ++i)
        shape.lineTo (x0 + (static_cast<float> (i) + 0.5f) * columnWidth,
                      yFor (-gr[(size_t) i], 0.0f, -range, panel));

    shape.lineTo (x0 + static_cast<float> (panel.getWidth()), top);
    shape.closeSubPath();

    if (trace.getTotalSamples() > 0)
    {
        g.setColour (reductionColour.withAlpha (0.55f));
        g.fillPath (shape);
        g.setColour (reductionColour);
        g.strokePath (shape, juce::PathStrokeType (1.0f));
    }

    g.setColour (textColour);
    g.setFont (13.0f);
    g.drawText ("gain reduction (dB)", panel.getX(), panel.getY() - 20, 300, 18, juce::Justification::centredLeft, false);
}
} // namespace

// 1200 - 64 - 24 = 1112 with the present margins. A trace with that many columns gets a
// columnWidth of exactly one pixel.
int plotColumns()
{
    return graphArea().getWidth();
}

juce::Image drawPlot (const LevelTrace& trace, const juce::String& title)
{
    // The software image type keeps the pixels in ordinary memory, whatever native image type the
    // platform would use by default.
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    g.fillAll (background);
    g.setColour (textColour);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText (title, marginLeft, 8, plotWidth - marginLeft - marginRight, 20, juce::Justification::centredLeft, true);

    drawLevels (g, trace);
    drawReduction (g, trace);
    drawTimeAxis (g, trace.getDurationSeconds());

    return image;
}

Outcome writePng (const juce::Image& image, const juce::File& target)
{
    const auto shown = target.getFullPathName();
    juce::PNGImageFormat png;

    // A device has to be written in place: moving a finished file over it would replace the device
    // entry itself.
    if (isCharacterDevice (target))
    {
        DeviceOutputStream stream (target);
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return Outcome::output (shown + ": cannot write the plot: " + stream.getStatus().getErrorMessage());

        return Outcome::success();
    }

    // The temporary file is deleted when this object goes out of scope, so the early returns below
    // leave no partial image behind, and the old target stays untouched until the move.
    juce::TemporaryFile temporary (temporaryBeside (target), juce::TemporaryFile::useHiddenFile);

    {
        // The inner block closes the stream before the move, since Windows does not normally let
        // an open file be renamed.
        juce::FileOutputStream stream (temporary.getFile());
        if (stream.failedToOpen() || ! png.writeImageToStream (image, stream))
            return Outcome::output (shown + ": cannot write the plot");

        // Buffered bytes may reach the disk only here, so a full disk can show up after the
        // encoder has reported success. The status is therefore read after the flush.
        stream.flush();
        if (stream.getStatus().failed())
            return Outcome::output (shown + ": cannot write the plot: " + stream.getStatus().getErrorMessage());
    }

    if (! FileReplace::moveOver (temporary.getFile(), target))
        return Outcome::output (shown + ": cannot write the plot");

    return Outcome::success();
}
} // namespace render
