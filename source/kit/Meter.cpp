/*
 * Turns levels into a column of segments and repaints only what changed. The owner scales gain
 * with meterProportion and passes the result to setLevels, which compares the old and new
 * segments, stores the levels and invalidates the area that differs; paint then redraws from the
 * stored levels. Both sides share the same geometry and lighting helpers, so the invalidated area
 * matches what is drawn. Signal meters fill from the bottom, gain reduction meters from the top.
 */
#include "kit/Meter.h"

#include "kit/Accessibility.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

#include <cmath>

namespace zem
{
float meterProportion (float gain, float floorDb)
{
    // Zero or negative gain has no logarithm and counts as the floor. The floor must be below
    // zero, as it is also the divisor: gain 0.1 is -20 dB, which over a -60 dB floor gives 40 /
    // 60, about 0.67.
    auto db = gain > 0.0f ? 20.0f * std::log10 (gain) : floorDb;
    db = juce::jmax (db, floorDb);
    return juce::jlimit (0.0f, 1.0f, (db - floorDb) / -floorDb);
}

Meter::Meter (int meterKind, juce::String caption)
    : kind (meterKind),
      label (std::move (caption))
{
    setInterceptsMouseClicks (false, false);
}

// The lambda tests valueText at each read, so the owner may set it after the handler exists; until
// then the value is empty.
std::unique_ptr<juce::AccessibilityHandler> Meter::createAccessibilityHandler()
{
    // Asked only when a client reads it: the meter moves too often to announce.
    auto value = std::make_unique<TextValue> ([this] { return valueText ? valueText() : juce::String(); });
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::progressBar, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::move (value) });
}

int Meter::segmentCount() const noexcept
{
    // The bottom 22 px belong to the caption and each segment takes 5 px, so a height of 122 gives
    // 20 segments. A very small height gives zero or less, which callers have to allow for.
    return (int) (((float) getHeight() - 22.0f) / 5.0f);
}

juce::Rectangle<float> Meter::segmentBounds (int i) const noexcept
{
    const auto a = (float) getHeight() - 22.0f;
    // At height 122, segment 0 of a signal meter has its bar at 96 to 99.2, while in a gain
    // reduction meter it is at 1 to 4.2.
    const auto y = kind == gainReduction ? (float) i * 5.0f : a - (float) (i + 1) * 5.0f;
    return { ((float) getWidth() - 16.0f) * 0.5f, y + 1.0f, 16.0f, 3.2f };
}

float Meter::levelCentreY (float proportion) const noexcept
{
    const auto n = segmentCount();
    const auto position = (float) juce::jmax (n - 1, 0) * juce::jlimit (0.0f, 1.0f, proportion);
    const auto a = (float) getHeight() - 22.0f;
    // This is the segmentBounds formula with a fractional index, plus half the 3.2 px bar. With 20
    // segments a level of 0.5 is position 9.5, so a signal meter of height 122 returns 50.1,
    // midway between the centres of segments 9 and 10.
    const auto top = kind == gainReduction ? position * 5.0f : a - (position + 1.0f) * 5.0f;
    return top + 1.0f + 1.6f;
}

bool Meter::isLit (int i, float atLevel) const noexcept
{
    // A single segment stands for the whole scale.
    const auto n = segmentCount();
    const auto d = n > 1 ? (float) i / (float) (n - 1) : 0.0f;
    // Segment 0 has threshold 0, so the second test is what keeps it dark at silence. With 20
    // segments a level of 0.5 lights 0 to 9, and the last one needs the full 1.0.
    return atLevel >= d && atLevel > 0.001f;
}

int Meter::peakSegment (float atPeak) const noexcept
{
    const auto n = segmentCount();
    // -1 means no mark; gain reduction meters never show one.
    if (kind == gainReduction || atPeak <= 0.0f || n <= 0)
        return -1;
    return (int) std::nearbyint ((float) (n - 1) * atPeak);
}

void Meter::setLevels (float newLevel, float newPeak)
{
    newLevel = juce::jlimit (0.0f, 1.0f, newLevel);
    newPeak = juce::jlimit (-1.0f, 1.0f, newPeak);
    // The comparison is with the last accepted levels, so slow drift still adds up: from 0.500, a
    // move to 0.503 is ignored but a later 0.506 is taken.
    if (std::abs (newLevel - level) <= 0.004f && std::abs (newPeak - peak) <= 0.004f)
        return;

    juce::Rectangle<float> changed;
    auto include = [this, &changed] (int i)
    {
        if (i >= 0)
            changed = changed.isEmpty() ? segmentBounds (i) : changed.getUnion (segmentBounds (i));
    };

    // This must run before the new level is stored, since it compares the lighting of both.
    for (int i = 0; i < segmentCount(); ++i)
        if (isLit (i, level) != isLit (i, newLevel))
            include (i);

    // Both positions are included so that the old mark is erased as well as the new one drawn.
    if (const auto before = peakSegment (peak), after = peakSegment (newPeak); before != after)
    {
        include (before);
        include (after);
    }

    level = newLevel;
    peak = newPeak;
    if (! changed.isEmpty())
        repaint (changed.expanded (1.0f).getSmallestIntegerContainer());
}

void Meter::paint (juce::Graphics& g)
{
    const bool light = lightTheme.load();
    const auto& acc = accents();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto a = h - 22.0f;
    const auto n = segmentCount();
    const auto unlit = light ? juce::Colour (0xffdfe4ed) : juce::Colour (0xff161d29);
    const auto clip = g.getClipBounds().toFloat();
    juce::Path unlitSegments, litSegments;

    for (int i = 0; i < n; ++i)
    {
        // Segments of one colour fill as one path (they never touch); segments outside the clip are skipped.
        const auto segment = segmentBounds (i);
        if (! clip.intersects (segment))
            continue;

        const bool lit = isLit (i, level);
        if (! lit)
            unlitSegments.addRoundedRectangle (segment, 1.0f);
        else if (kind == gainReduction)
            litSegments.addRoundedRectangle (segment, 1.0f);
        else
        {
            // Each signal segment has its own colour along the gradient, so these cannot share one
            // path. With 20 segments the top three pass 0.88, as 17 / 19 is about 0.89.
            const auto d = n > 1 ? (float) i / (float) (n - 1) : 0.0f;
            g.setColour (d > 0.88f ? juce::Colour (0xffff4d6d)
                                   : acc.accent1.interpolatedWith (acc.accent2, juce::jlimit (0.0f, 1.0f, d)));
            g.fillRoundedRectangle (segment, 1.0f);
        }
    }

    g.setColour (unlit);
    g.fillPath (unlitSegments);
    g.setColour (juce::Colour (0xffffb547));
    g.fillPath (litSegments);

    if (const auto k = peakSegment (peak); k >= 0)
    {
        g.setColour (light ? juce::Colour (0xcc121826) : juce::Colour (0xe6ffffff));
        g.fillRect (segmentBounds (k).withHeight (3.0f));
    }

    const juce::Rectangle<float> caption { 0.0f, a + 6.0f, w, 14.0f };
    if (clip.intersects (caption))
    {
        g.setColour (palette().textSecondary);
        drawTrackedText (g, label, caption, kitFont (10.0f, 2), 1.5f, juce::Justification::centred);
    }
}
} // namespace zem
