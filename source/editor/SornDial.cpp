#include "SornDial.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

#include <array>
#include <cmath>

namespace
{
const juce::String minusSign (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
const juce::String infinitySign (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

constexpr float pi = juce::MathConstants<float>::pi;

constexpr std::array<float, 6> levelScale { -48.0f, -36.0f, -24.0f, -12.0f, -6.0f, 0.0f };
constexpr std::array<float, 6> reductionScale { 0.0f, 2.0f, 4.0f, 6.0f, 9.0f, 12.0f };

const juce::Colour reductionStart (0xffffb547);
const juce::Colour reductionEnd (0xffff4f7a);

float angleAt (float t) noexcept
{
    return t * 1.5f * pi - 0.75f * pi;
}

juce::Point<float> pointAt (float cx, float cy, float radius, float angle) noexcept
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

// Alpha byte of a fraction: 0 and 255 at the ends, nearest byte between.
juce::uint8 alphaByte (float alpha) noexcept
{
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return static_cast<juce::uint8> (juce::roundToInt (alpha * 255.0f));
}
} // namespace

float SornDial::scaleLow (int view) noexcept
{
    return view == 1 ? 0.0f : -48.0f;
}

float SornDial::scaleHigh (int view) noexcept
{
    return view == 1 ? 12.0f : 0.0f;
}

float SornDial::fillFor (int view, float valueDb) noexcept
{
    const float lo = scaleLow (view);
    const float hi = scaleHigh (view);
    return juce::jlimit (0.0f, 1.0f, (valueDb - lo) / (hi - lo));
}

bool SornDial::isTickLit (int i, float f) noexcept
{
    const float t = static_cast<float> (i) / static_cast<float> (tickCount - 1);
    return f >= t && f > 0.002f;
}

juce::String SornDial::valueText (int view, float valueDb)
{
    if (view == 1)
        return valueDb <= 0.05f ? juce::String ("0.0") : minusSign + juce::String (valueDb, 1);

    if (valueDb > -59.5f)
        return valueDb < 0.0f ? minusSign + juce::String (-valueDb, 1) : juce::String (valueDb, 1);

    return minusSign + infinitySign;
}

juce::String SornDial::scaleText (float value)
{
    const auto magnitude = juce::String (static_cast<int> (std::abs (value)));
    return value < 0.0f ? minusSign + magnitude : magnitude;
}

juce::String SornDial::caption (int view)
{
    if (view == 1)
        return "GAIN REDUCTION";
    return view == 0 ? "INPUT" : "OUTPUT";
}

juce::String SornDial::unit (int view)
{
    return view == 1 ? "dB" : "dBFS";
}

juce::Colour SornDial::litTickColour (int view, float t, float f)
{
    if (view == 1)
        return reductionStart.interpolatedWith (reductionEnd, t / juce::jmax (f, 0.05f) * 0.9f);

    const auto& pair = zem::accents();
    return pair.accent1.interpolatedWith (pair.accent2, t);
}

void SornDial::paint (juce::Graphics& g)
{
    const auto& colours = zem::palette();
    const auto& pair = zem::accents();
    const bool light = zem::lightTheme.load();

    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    const float cx = width / 2.0f;
    const float cy = height / 2.0f;
    const float radius = juce::jmin (width, height) / 2.0f - 22.0f;
    const float lo = scaleLow (view);
    const float hi = scaleHigh (view);
    const float f = fillFor (view, valueDb);

    for (int i = 0; i < tickCount; ++i)
    {
        const float t = static_cast<float> (i) / static_cast<float> (tickCount - 1);
        const float a = angleAt (t);
        const juce::Line<float> tick (pointAt (cx, cy, 0.8f * radius, a), pointAt (cx, cy, radius, a));

        if (isTickLit (i, f))
        {
            const auto c = litTickColour (view, t, f);
            g.setColour (c.withAlpha (static_cast<juce::uint8> (64)));
            g.drawLine (tick, 9.0f);
            g.setColour (c);
            g.drawLine (tick, 3.4f);
        }
        else
        {
            g.setColour (colours.tickOff);
            g.drawLine (tick, 3.4f);
        }
    }

    g.setColour (colours.textSecondary);
    g.setFont (zem::kitFont (10.5f, 0));

    for (const float value : (view == 1 ? reductionScale : levelScale))
    {
        const auto p = pointAt (cx, cy, radius + 13.0f, angleAt ((value - lo) / (hi - lo)));
        g.drawText (scaleText (value), juce::Rectangle<float> (p.x - 20.0f, p.y - 7.0f, 40.0f, 14.0f),
                    juce::Justification::centred, true);
    }

    const float rd = 0.7f * radius;
    const juce::Rectangle<float> disc (cx - rd, cy - rd, 2.0f * rd, 2.0f * rd);
    const juce::Colour discTop (light ? 0xfff3f4f8 : 0xff10141c);
    const juce::Colour discBottom (light ? 0xffe1e4ec : 0xff07090d);
    g.setGradientFill (juce::ColourGradient (discTop, 0.0f, disc.getY(), discBottom, 0.0f, disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (colours.outline);
    g.drawEllipse (disc, 1.0f);

    const float k = juce::jlimit (0.0f, 1.0f, view == 1 ? valueDb * 0.125f : f);
    const float rh = 0.7f * rd;
    const juce::Rectangle<float> halo (cx - rh, cy - rh, 2.0f * rh, 2.0f * rh);
    g.setGradientFill (juce::ColourGradient (pair.accent1.withAlpha (alphaByte (0.1f + 0.25f * k)), cx, cy,
                                             pair.accent1.withAlpha (static_cast<juce::uint8> (0)), cx + rh, cy, true));
    g.fillEllipse (halo);
    g.setColour (pair.accent1.withAlpha (alphaByte (0.55f + 0.4f * k)));
    g.drawEllipse (halo, 1.4f);

    g.setColour (colours.text.withAlpha (static_cast<juce::uint8> (191)));
    zem::drawTrackedText (g, caption (view), { cx - 90.0f, cy - 42.0f, 180.0f, 14.0f }, zem::kitFont (9.0f, 2), 2.2f,
                          juce::Justification::centred);

    g.setColour (colours.text);
    g.setFont (zem::kitFont (46.0f, 2));
    g.drawText (valueText (view, valueDb), juce::Rectangle<float> (cx - 100.0f, cy - 28.0f, 200.0f, 54.0f),
                juce::Justification::centred, true);

    g.setColour (light ? pair.accent1.interpolatedWith (juce::Colours::black, 0.42f) : pair.accent1);
    zem::drawTrackedText (g, unit (view), { cx - 50.0f, cy + 26.0f, 100.0f, 14.0f }, zem::kitFont (11.0f, 2), 2.0f,
                          juce::Justification::centred);
}
