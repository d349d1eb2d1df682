/*
 * Paints the page behind the controls: background colour, halos, panels, the dial's disc, section
 * titles, meter scale and footer. paint() and the dial's own backdrop both go through
 * paintBackdrop(), so the two match where they meet.
 */
#include "SornContent.h"

#include "GainReductionScale.h"
#include "common/ProductInfo.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"

namespace
{
// The distance from centre to edge is the halo's radius; for the offsets 700 and 120 it is about
// 710 px. Fading to the same colour at alpha 0 keeps the hue.
void fillHalo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, juce::Point<float> centre,
               juce::Point<float> edge)
{
    g.setGradientFill (juce::ColourGradient (colour, centre, zem::withAlphaByte (colour, 0), edge, true));
    g.fillRect (area);
}
} // namespace

void SornContent::paint (juce::Graphics& g)
{
    paintBackdrop (g, getLocalBounds());
}

void SornContent::paintBackdrop (juce::Graphics& g, juce::Rectangle<int> area)
{
    background.paint (g, *this, area, [this] (juce::Graphics& bg) { paintBackground (bg); });
}

void SornContent::paintBackground (juce::Graphics& g)
{
    const auto& colours = zem::palette();
    const auto& pair = zem::accents();
    const bool light = zem::lightTheme.load();
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const juce::Rectangle<float> all (0.0f, 0.0f, w, h);

    g.fillAll (colours.background);
    fillHalo (g, all, zem::withAlphaByte (pair.accent1, light ? 41 : 33), { 0.12f * w, 0.0f }, { 0.12f * w + 700.0f, 120.0f });
    fillHalo (g, all, zem::withAlphaByte (pair.accent2, 41), { 0.92f * w, h }, { 0.92f * w + 800.0f, h - 120.0f });

    zem::drawPanel (g, { 21.0f, 108.0f, 308.0f, 372.0f }, 14.0f);
    zem::drawPanel (g, { 346.0f, 108.0f, 408.0f, 372.0f }, 14.0f);
    zem::drawPanel (g, { 771.0f, 108.0f, 308.0f, 372.0f }, 14.0f);
    zem::drawPanel (g, { 21.0f, 497.0f, 1058.0f, 152.0f }, 14.0f);

    {
        // The shifted origin lets the dial draw in its own coordinates. The saved state restores
        // the page's origin for the drawing that follows. The dial's paint() leaves the disc out
        // and relies on it being here.
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (dial.getPosition());
        dial.paintDisc (g);
    }

    g.setColour (colours.textSecondary);
    const auto sectionFont = zem::kitFont (10.0f, 2);
    zem::drawTrackedText (g, "COMPRESSION", { 21.0f, 414.0f, 308.0f, 14.0f }, sectionFont, 3.5f, juce::Justification::centred);
    zem::drawTrackedText (g, "MAKEUP GAIN", { 771.0f, 414.0f, 308.0f, 14.0f }, sectionFont, 3.5f, juce::Justification::centred);
    zem::drawTrackedText (g, "CHARACTER", { 44.0f, 512.0f, 200.0f, 14.0f }, sectionFont, 3.0f, juce::Justification::centredLeft);

    g.setColour (colours.outline);
    // Divides the character selector, which ends at x = 344, from the small knobs, which start at
    // 384.
    g.fillRect (juce::Rectangle<float> (366.0f, 516.0f, 1.0f, 114.0f));

    g.setColour (colours.textSecondary);
    g.setFont (zem::kitFont (8.5f, 2));
    // The label heights come from the bar's bounds, so resized() must have placed it before the
    // background is drawn.
    for (const auto& label : gainReductionScale (grMeter))
        g.drawText (label.text, label.area, juce::Justification::centredLeft, true);

    g.setColour (colours.outline);
    g.fillRect (juce::Rectangle<float> (0.0f, 664.0f, w, 1.0f));

    g.setColour (colours.textSecondary);
    const auto footerFont = zem::kitFont (10.5f, 0);
    // Both footer texts share this box, one at each end; the width is held at 0 for a page
    // narrower than 52 px.
    const juce::Rectangle<float> footer (26.0f, 664.0f, juce::jmax (w - 52.0f, 0.0f), 36.0f);
    zem::drawTrackedText (g, juce::String (ProductInfo::name) + "   v" + ProductInfo::version, footer, footerFont, 3.5f, juce::Justification::centredLeft);
    zem::drawTrackedText (g, "WARM. SMOOTH. ALIVE.", footer, footerFont, 3.5f, juce::Justification::centredRight);
}
