/*
 * Draws the kit's components and the logo into sheet images and saves them as PNG files for
 * viewing. The first test paints one set of controls twice into a single image, dark on the left
 * and light on the right. Each pass sets the global theme and accents, prepares a look-and-feel
 * and then calls a drawing routine that binds the controls to a shared test processor. The second
 * test puts the logo and a recoloured copy on the two palette backgrounds. The assertions cover
 * the logo data and one output file, not the look of the pixels.
 */
#include "KitTestSupport.h"

#include "kit/IconButton.h"
#include "kit/Knob.h"
#include "kit/LookAndFeel.h"
#include "kit/Meter.h"
#include "kit/Segmented.h"
#include "kit/SharedGfx.h"
#include "kit/ThemeToggle.h"
#include "kit/Toggle.h"

#include "ZemSornAssets.h"

using namespace kittest;

namespace
{
// Paints a component that has no parent or window. setOrigin adds to the current origin, so x = 40
// lands at 520 in the light half, and the saved state undoes the shift before the next placement.
void place (juce::Graphics& g, juce::Component& c, int x, int y)
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (x, y);
    // A parent would normally clip its children. Without one, this keeps drawing outside the
    // bounds off the neighbours on the sheet.
    g.reduceClipRegion (0, 0, c.getWidth(), c.getHeight());
    c.paintEntireComponent (g, false);
}

// Lays out one theme's half in its own coordinates. It sets each parameter it shows, so the second
// pass does not depend on what the first one left in the processor.
void drawTheme (juce::Graphics& g, TestProcessor& processor, zem::LookAndFeel& lf, int width, int height)
{
    const auto& p = zem::palette();
    g.fillAll (p.background);
    // The panels keep a margin of 16 around and between them: for 480 by 580 they are 448 wide and
    // span y 16 to 316 and 332 to 564.
    zem::drawPanel (g, { 16.0f, 16.0f, (float) width - 32.0f, 300.0f }, 14.0f);
    zem::drawPanel (g, { 16.0f, 332.0f, (float) width - 32.0f, (float) height - 348.0f }, 14.0f);

    // Two knobs share "amount", so one value gives "62" on the large one and "62 %" on the
    // disabled one. The tilt reads "-2.0 dB".
    processor.setPlain ("amount", 62.0f);
    processor.setPlain ("tilt", -2.0f);
    zem::Knob large (processor.state, "amount", "PRESS", 196, [] (float v) { return juce::String (juce::roundToInt (v)); }, false, "0", "100");
    zem::Knob small (processor.state, "tilt", "TONE", 86, [] (float v) { return juce::String (v, 1) + " dB"; }, true, {}, {});
    zem::Knob disabled (processor.state, "amount", "MIX", 86, [] (float v) { return juce::String (juce::roundToInt (v)) + " %"; }, false, {}, {});
    for (auto* k : { &large, &small, &disabled })
    {
        k->setLookAndFeel (&lf);
        // The constructor sizes the knob, so no setSize is needed. This direct call lays out its
        // slider before painting.
        k->resized();
    }
    disabled.setEnabled (false);
    place (g, large, 40, 40);
    place (g, small, 260, 60);
    place (g, disabled, 370, 60);

    g.setColour (p.textSecondary);
    zem::drawTrackedText (g, "COMPRESSION", { 260.0f, 200.0f, 200.0f, 14.0f }, zem::kitFont (10.0f, 2), 3.5f, juce::Justification::centred);
    g.setColour (p.text);
    zem::drawTrackedText (g, "WARM. SMOOTH. ALIVE.", { 260.0f, 230.0f, 200.0f, 20.0f }, zem::kitFont (10.5f, 0), 3.5f, juce::Justification::centredLeft);

    processor.setPlain ("switch", 1.0f);
    zem::Toggle on (processor.state, "switch", "VOCAL HPF 80 Hz");
    on.setSize (220, 22);
    place (g, on, 40, 350);
    zem::Meter in (zem::Meter::signal, "IN");
    zem::Meter gr (zem::Meter::gainReduction, "GR");
    zem::Meter out (zem::Meter::signal, "OUT");
    for (auto* m : { &in, &gr, &out })
        m->setSize (40, 132);
    in.setLevels (0.93f, 0.97f);
    gr.setLevels (0.3f, 0.0f);
    out.setLevels (0.55f, 0.7f);
    place (g, in, 300, 350);
    place (g, gr, 350, 350);
    place (g, out, 400, 350);

    // The first toggle is already painted with the switch at 1, so changing the shared parameter
    // now cannot alter its picture.
    processor.setPlain ("switch", 0.0f);
    zem::Toggle off (processor.state, "switch", "VOCAL HPF 80 Hz");
    off.setSize (220, 22);
    place (g, off, 40, 380);

    processor.setPlain ("choice", 1.0f);
    zem::Segmented seg (processor.state, "choice", { "SMOOTH", "PUNCH", "LIMIT" });
    seg.setSize (240, 42);
    place (g, seg, 40, 414);

    zem::IconButton left (zem::IconButton::chevronLeft), right (zem::IconButton::chevronRight), gear (zem::IconButton::gear);
    int x = 40;
    for (auto* b : { &left, &right, &gear })
    {
        b->setSize (34, 34);
        place (g, *b, x, 470);
        x += 42;
    }
    {
        // x has reached 40 + 3 * 42 = 166. This gear is painted by a static function without a
        // component, so the origin is moved by hand instead of through place.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (x, 470);
        zem::IconButton::drawButton (g, 34.0f, 34.0f, zem::IconButton::gear, true);
    }
    zem::ThemeToggle theme;
    theme.setSize (62, 34);
    place (g, theme, x + 42, 470);

    juce::TextButton plain ("CANCEL"), primary ("SAVE"), dark ("OK");
    // The look-and-feel chooses the button style from these properties, so they must be set before
    // painting.
    primary.getProperties().set ("primary", true);
    dark.getProperties().set ("dark", true);
    x = 40;
    for (auto* b : { &plain, &primary, &dark })
    {
        b->setLookAndFeel (&lf);
        b->setSize (110, 36);
        place (g, *b, x, 520);
        b->setLookAndFeel (nullptr);
        x += 124;
    }

    // Components do not own their look-and-feel, so the link is dropped while both sides still
    // exist.
    for (auto* k : { &large, &small, &disabled })
        k->setLookAndFeel (nullptr);
}
} // namespace

TEST (Gallery, EveryComponentInBothThemes)
{
    TestProcessor processor;
    const int w = 480, h = 580;
    juce::Image gallery (juce::Image::ARGB, w * 2, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (gallery);
        for (const bool light : { false, true })
        {
            ThemeScope scope (light);
            // These must follow the ThemeScope, whose constructor resets the accents to the
            // defaults. Its destructor puts the earlier ones back.
            zem::accents().accent1 = juce::Colour (0xffffa53a);
            zem::accents().accent2 = juce::Colour (0xffff4f7a);
            zem::LookAndFeel lf;
            zem::applyTheme (lf);
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (light ? w : 0, 0);
            g.reduceClipRegion (0, 0, w, h);
            drawTheme (g, processor, lf, w, h);
        }
    }
    savePng (gallery, "kit-gallery");
    // Enlarges the finished 960 by 580 pixels to 1920 by 1160. The controls are not drawn again at
    // the higher resolution.
    savePng (gallery.rescaled (w * 4, h * 2), "kit-gallery-2x");
    EXPECT_TRUE (outputFolder().getChildFile ("kit-gallery.png").existsAsFile());
}

namespace
{
// The header's light-theme version of the logo: darker and more saturated.
juce::Image lightLogo (const juce::Image& source)
{
    // Image objects share their pixels when copied, so a real copy is needed to leave the source
    // unchanged.
    auto copy = source.createCopy();
    for (int y = 0; y < copy.getHeight(); ++y)
        for (int x = 0; x < copy.getWidth(); ++x)
        {
            const auto c = copy.getPixelAt (x, y);
            const auto mx = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
            const auto mn = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
            // Black has no largest channel to divide by and counts as unsaturated.
            const auto s = mx == 0 ? 0.0f : (float) (mx - mn) / (float) mx;
            const auto hue = s > 0.0f ? c.getHue() : 0.0f;
            // For (200, 100, 100) the saturation is 0.5 and becomes 0.7, and the brightness
            // becomes 0.55 * 200 / 255 = 0.43. Saturations above about 0.71 stop at 1. Alpha is
            // kept, so soft edges stay soft.
            copy.setPixelAt (x, y, juce::Colour::fromHSV (hue, juce::jmin (1.4f * s, 1.0f), 0.55f * (float) mx / 255.0f, c.getAlpha()));
        }
    return copy;
}
} // namespace

TEST (Gallery, LogoOnBothThemes)
{
    int size = 0;
    const auto* data = ZemSornAssets::getNamedResource ("logo_png", size);
    ASSERT_NE (data, nullptr);
    const auto logo = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (logo.isValid());
    const auto light = lightLogo (logo);

    juce::Image sheet (juce::Image::ARGB, 560, 300, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.setColour (zem::darkPalette().background);
    g.fillRect (0, 0, 280, 300);
    g.setColour (zem::lightPalette().background);
    g.fillRect (280, 0, 280, 300);
    // The image is stretched to fill its target. 250 by 100 and 90 by 36 are both 2.5 to 1, so the
    // large and small versions have the same shape.
    g.drawImage (logo, juce::Rectangle<float> (10, 10, 250, 100));
    g.drawImage (light, juce::Rectangle<float> (290, 10, 250, 100));
    // At the header's size.
    g.drawImage (logo, juce::Rectangle<float> (26, 200, 90, 36));
    g.drawImage (light, juce::Rectangle<float> (306, 200, 90, 36));
    kittest::savePng (sheet, "kit-logo");
}
