#include "kit/Meter.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

#include <cmath>

namespace zem
{
float meterProportion (float gain, float floorDb)
{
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

void Meter::setLevels (float newLevel, float newPeak)
{
    newLevel = juce::jlimit (0.0f, 1.0f, newLevel);
    newPeak = juce::jlimit (-1.0f, 1.0f, newPeak);
    if (std::abs (newLevel - level) <= 0.004f && std::abs (newPeak - peak) <= 0.004f)
        return;

    level = newLevel;
    peak = newPeak;
    // The caption below the bars never changes with the levels.
    repaint (getLocalBounds().withTrimmedBottom (16));
}

void Meter::paint (juce::Graphics& g)
{
    const bool light = lightTheme.load();
    const auto& acc = accents();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto a = h - 22.0f;
    const auto n = (int) (a / 5.0f);
    const auto x0 = (w - 16.0f) * 0.5f;
    const auto unlit = light ? juce::Colour (0xffdfe4ed) : juce::Colour (0xff161d29);
    const auto clip = g.getClipBounds().toFloat();
    juce::Path unlitSegments, litSegments;

    for (int i = 0; i < n; ++i)
    {
        // A single segment stands for the whole scale.
        const auto d = n > 1 ? (float) i / (float) (n - 1) : 0.0f;
        const bool lit = level >= d && level > 0.001f;
        float y;
        juce::Colour litColour;
        if (kind == gainReduction)
        {
            y = (float) i * 5.0f;
            litColour = juce::Colour (0xffffb547);
        }
        else
        {
            y = a - (float) (i + 1) * 5.0f;
            litColour = d > 0.88f ? juce::Colour (0xffff4d6d)
                                  : acc.accent1.interpolatedWith (acc.accent2, juce::jlimit (0.0f, 1.0f, d));
        }

        // Segments of one colour fill as one path (they never touch); segments outside the clip are skipped.
        const juce::Rectangle<float> segment (x0, y + 1.0f, 16.0f, 3.2f);
        if (! clip.intersects (segment))
            continue;

        if (! lit)
            unlitSegments.addRoundedRectangle (segment, 1.0f);
        else if (kind == gainReduction)
            litSegments.addRoundedRectangle (segment, 1.0f);
        else
        {
            // The renderer sizes a fill's edge table to the clip, not the shape: clipped
            // to its own segment, a fill costs a few rows instead of the bar's height.
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (segment.expanded (1.0f).getSmallestIntegerContainer());
            g.setColour (litColour);
            g.fillRoundedRectangle (segment, 1.0f);
        }
    }

    g.setColour (unlit);
    g.fillPath (unlitSegments);
    g.setColour (juce::Colour (0xffffb547));
    g.fillPath (litSegments);

    if (kind != gainReduction && peak > 0.0f && n > 0)
    {
        const auto k = (int) std::nearbyint ((float) (n - 1) * peak);
        g.setColour (light ? juce::Colour (0xcc121826) : juce::Colour (0xe6ffffff));
        g.fillRect (x0, a - (float) (k + 1) * 5.0f + 1.0f, 16.0f, 3.0f);
    }

    const juce::Rectangle<float> caption { 0.0f, a + 6.0f, w, 14.0f };
    if (clip.intersects (caption))
    {
        g.setColour (palette().textSecondary);
        drawTrackedText (g, label, caption, kitFont (10.0f, 2), 1.5f, juce::Justification::centred);
    }
}
} // namespace zem
