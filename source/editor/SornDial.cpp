/*
 * Draws the round meter: ticks over three quarters of a circle, a halo, two labels and the value.
 * show() stores a new view and reading and repaints the area they change. paint() draws straight
 * to the target when there is no backdrop or the transform rotates; otherwise paintLayered()
 * composes the dial in an image kept between frames and copies it over. show() and the painting
 * code share the same helpers for lit ticks, colours and bounds, so a change to a shape must reach
 * its bounds too, or old pixels remain.
 */
#include "SornDial.h"

#include "common/Typography.h"
#include "kit/Accessibility.h"
#include "kit/DeviceTransform.h"
#include "kit/EdgeTableBlend.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"

#include <array>
#include <cmath>

namespace
{
const juce::String minusSign = Typography::minusSign();
const juce::String infinitySign (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

constexpr float pi = juce::MathConstants<float>::pi;

// The numbers round the dial. The first and last entries match scaleLow() and scaleHigh(), so they
// sit at the two ends of the arc.
constexpr std::array<float, 6> levelScale { -48.0f, -36.0f, -24.0f, -12.0f, -6.0f, 0.0f };
constexpr std::array<float, 6> reductionScale { 0.0f, 2.0f, 4.0f, 6.0f, 9.0f, 12.0f };

const juce::Colour reductionStart (0xffffb547);
const juce::Colour reductionEnd (0xffff4f7a);

// Maps 0 to 1 onto -135 to +135 degrees, with 0 degrees at the top: 0.5 points straight up and
// 0.25 lies at -67.5 degrees.
float angleAt (float t) noexcept
{
    return t * 1.5f * pi - 0.75f * pi;
}

// Angles run clockwise from the top. The cosine is subtracted because y grows downwards.
juce::Point<float> pointAt (float cx, float cy, float radius, float angle) noexcept
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

// The glow is the widest stroke of a tick, so tickBounds() is derived from it.
constexpr float glowThickness = 9.0f;
constexpr float tickThickness = 3.4f;

// The centre and radius shared by the dial's drawing and its bounds. The 22 px margin leaves room
// for the numbers outside the ticks: a 300 x 300 dial has a radius of 128.
struct DialGeometry
{
    float cx, cy, radius;

    explicit DialGeometry (const juce::Component& c) noexcept
        : cx (static_cast<float> (c.getWidth()) / 2.0f),
          cy (static_cast<float> (c.getHeight()) / 2.0f),
          radius (juce::jmin (static_cast<float> (c.getWidth()), static_cast<float> (c.getHeight())) / 2.0f - 22.0f)
    {
    }

    juce::Line<float> tick (int i) const noexcept
    {
        // Dividing by one less than the count puts the first tick at the start of the arc and the
        // last at its end.
        const float a = angleAt (static_cast<float> (i) / static_cast<float> (SornDial::tickCount - 1));
        return { pointAt (cx, cy, 0.8f * radius, a), pointAt (cx, cy, radius, a) };
    }
};

using zem::alphaByte;
} // namespace

float SornDial::scaleLow (MeterView view) noexcept
{
    return view == MeterView::gainReduction ? 0.0f : -48.0f;
}

float SornDial::scaleHigh (MeterView view) noexcept
{
    return view == MeterView::gainReduction ? 12.0f : 0.0f;
}

// The lit share of the arc: 3 dB of reduction gives 0.25, an input of -12 dB gives 0.75, and
// values beyond the scale stop at 0 or 1.
float SornDial::fillFor (MeterView view, float valueDb) noexcept
{
    const float lo = scaleLow (view);
    const float hi = scaleHigh (view);
    return juce::jlimit (0.0f, 1.0f, (valueDb - lo) / (hi - lo));
}

bool SornDial::isTickLit (int i, float f) noexcept
{
    const float t = static_cast<float> (i) / static_cast<float> (tickCount - 1);
    // The first tick has t = 0 and would be lit at rest; the second condition keeps it dark until
    // the fill passes 0.002.
    return f >= t && f > 0.002f;
}

juce::String SornDial::valueText (MeterView view, float valueDb)
{
    // Reduction is held as a positive number and shown with a minus: 3.2 reads as minus 3.2. Up to
    // 0.05 it shows a plain 0.0 without a sign.
    if (view == MeterView::gainReduction)
        return valueDb <= 0.05f ? juce::String ("0.0") : minusSign + juce::String (valueDb, 1);

    // The page's floor for levels is -60 dB, so silence falls below this limit and shows as minus
    // infinity. Levels above 0 carry no sign.
    if (valueDb > -59.5f)
        return valueDb < 0.0f ? minusSign + juce::String (-valueDb, 1) : juce::String (valueDb, 1);

    return minusSign + infinitySign;
}

// The text for accessibility clients. Reduction has no minus here, since the words already say it.
juce::String SornDial::reading() const
{
    if (view == MeterView::gainReduction)
        return "Gain reduction " + (valueDb <= 0.05f ? juce::String ("0.0") : juce::String (valueDb, 1)) + " dB";

    return (view == MeterView::input ? "Input " : "Output ") + valueText (view, valueDb) + " dBFS";
}

std::unique_ptr<juce::AccessibilityHandler> SornDial::createAccessibilityHandler()
{
    // The text is made when a client asks for it, so it follows the current reading without being
    // updated by show().
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::progressBar, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<zem::TextValue> ([this] { return reading(); }) });
}

juce::String SornDial::scaleText (float value)
{
    // The cast drops decimals, so the scale tables have to hold whole numbers.
    const auto magnitude = juce::String (static_cast<int> (std::abs (value)));
    return value < 0.0f ? minusSign + magnitude : magnitude;
}

juce::String SornDial::caption (MeterView view)
{
    if (view == MeterView::gainReduction)
        return "GAIN REDUCTION";
    return view == MeterView::input ? "INPUT" : "OUTPUT";
}

juce::String SornDial::unit (MeterView view)
{
    return view == MeterView::gainReduction ? "dB" : "dBFS";
}

juce::Colour SornDial::litTickColour (MeterView view, float t, float f)
{
    // The colour depends on the tick's place within the lit part: with a fill of 0.5, the tick at
    // 0.25 is 45 % of the way to the end colour. The lower limit of 0.05 avoids dividing by almost
    // nothing.
    if (view == MeterView::gainReduction)
        return reductionStart.interpolatedWith (reductionEnd, t / juce::jmax (f, 0.05f) * 0.9f);

    const auto& pair = zem::accents();
    return pair.accent1.interpolatedWith (pair.accent2, t);
}

juce::Rectangle<float> SornDial::tickBounds (int i) const noexcept
{
    const auto line = DialGeometry (*this).tick (i);
    // Half the glow's width plus 1 px for soft edges, 5.5 px on each side.
    return juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (glowThickness * 0.5f + 1.0f);
}

juce::Rectangle<float> SornDial::haloBounds() const noexcept
{
    const DialGeometry d (*this);
    // 2 px more than the radius in paintHalo(), for the ring's outer half and its soft edge.
    const float rh = 0.49f * d.radius + 2.0f;
    return { d.cx - rh, d.cy - rh, 2.0f * rh, 2.0f * rh };
}

// Where the centred value text's glyphs fall.
juce::Rectangle<float> SornDial::valueTextBounds (MeterView forView, float forValueDb) const
{
    const DialGeometry d (*this);
    // 8 px of slack, capped at the 200 px of the box in paintValue(). The vertical position and
    // height repeat that box and must change with it.
    const float w = juce::jmin (zem::kitFont (46.0f, 2).getStringWidthFloat (valueText (forView, forValueDb)) + 8.0f, 200.0f);
    return { d.cx - 0.5f * w, d.cy - 28.0f, w, 54.0f };
}

// Stores the new view and value and returns the area marked for repainting, clipped to the dial.
juce::Rectangle<int> SornDial::show (MeterView newView, float newValueDb)
{
    juce::Rectangle<float> area;

    if (newView != view)
    {
        // Another view changes the scale numbers, the caption and the unit, so the whole dial is
        // repainted.
        area = getLocalBounds().toFloat();
    }
    else
    {
        const float before = fillFor (view, valueDb), after = fillFor (newView, newValueDb);
        // The old text's bounds are included so that wider digits are erased when a shorter value
        // follows.
        area = haloBounds().getUnion (valueTextBounds (view, valueDb)).getUnion (valueTextBounds (newView, newValueDb));
        for (int i = 0; i < tickCount; ++i)
        {
            const float t = static_cast<float> (i) / static_cast<float> (tickCount - 1);
            const bool wasLit = isTickLit (i, before), isLit = isTickLit (i, after);
            // Lit gain-reduction ticks take their colour from the lit length too.
            if (wasLit != isLit || (isLit && litTickColour (view, t, before) != litTickColour (view, t, after)))
                area = area.getUnion (tickBounds (i));
        }
    }

    // Stored after the comparison above, which still needs the previous value.
    view = newView;
    valueDb = newValueDb;
    // One rectangle: the renderer clips every fill against each rectangle of a list.
    const auto dirty = area.getSmallestIntegerContainer().getIntersection (getLocalBounds());
    repaint (dirty);
    return dirty;
}

void SornDial::paintDisc (juce::Graphics& g) const
{
    const bool light = zem::lightTheme.load();
    const DialGeometry geometry (*this);
    // At a radius of 128 the disc reaches 89.6 px, inside the ticks, which start at 102.4.
    const float rd = 0.7f * geometry.radius;
    const juce::Rectangle<float> disc (geometry.cx - rd, geometry.cy - rd, 2.0f * rd, 2.0f * rd);
    const juce::Colour discTop (light ? 0xfff3f4f8 : 0xff10141c);
    const juce::Colour discBottom (light ? 0xffe1e4ec : 0xff07090d);
    g.setGradientFill (juce::ColourGradient (discTop, 0.0f, disc.getY(), discBottom, 0.0f, disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (zem::palette().outline);
    g.drawEllipse (disc, 1.0f);
}

void SornDial::paint (juce::Graphics& g)
{
    if (paintBackdrop != nullptr)
    {
        // Maps the dial's coordinates to physical pixels, including the display's scale factor.
        const auto toDevice = zem::deviceTransform (*this, g.getInternalContext().getPhysicalPixelScaleFactor());
        // The layers are copied pixel for pixel, which a rotation would not allow.
        if (toDevice.mat01 == 0.0f && toDevice.mat10 == 0.0f && toDevice.mat00 > 0.0f && toDevice.mat11 > 0.0f)
        {
            // Limits the layered work to the part being repainted, often little more than the halo
            // and a few ticks.
            const auto area = g.getClipBounds().getIntersection (getLocalBounds());
            if (! area.isEmpty())
                paintLayered (g, area, toDevice);
            return;
        }
        paintBackdrop (g);
    }

    paintTicks (g, true);
    paintHalo (g);
    paintLabels (g);
    paintValue (g);
}

void SornDial::paintValue (juce::Graphics& g) const
{
    const DialGeometry geometry (*this);
    g.setColour (zem::palette().text);
    g.setFont (zem::kitFont (46.0f, 2));
    g.drawText (valueText (view, valueDb), juce::Rectangle<float> (geometry.cx - 100.0f, geometry.cy - 28.0f, 200.0f, 54.0f),
                juce::Justification::centred, true);
}

// The layers are drawn in the window's pixels, through the transform the
// window paints the dial with, so every shape and glyph meets the pixel grid
// as it would there.
void SornDial::paintLayered (juce::Graphics& g, juce::Rectangle<int> area, const juce::AffineTransform& toDevice)
{
    // The image reaches from the device origin to the dial's lower right corner and is created
    // again when that size changes. It is neither cleared nor transparent, so the backdrop has to
    // be painted first wherever it is used.
    const auto extent = getLocalBounds().transformedBy (toDevice).getBottomRight();
    if (layeredImage.getWidth() != extent.x || layeredImage.getHeight() != extent.y)
        layeredImage = juce::Image (juce::Image::RGB, extent.x, extent.y, false, juce::SoftwareImageType());

    // Pixels outside this window may be left from an earlier frame; they are not copied to the
    // target.
    const auto window = area.transformedBy (toDevice).getIntersection (layeredImage.getBounds());
    if (window.isEmpty())
        return;

    // This has to come before the layers below: on a miss, centreLayer() draws into layeredImage
    // itself, and the backdrop pass then paints over what it left inside the window.
    const auto centre = haloBounds().getSmallestIntegerContainer().transformedBy (toDevice);
    const auto& centreImage = centreLayer (toDevice, centre);
    {
        juce::LowLevelGraphicsSoftwareRenderer context (layeredImage, {}, juce::RectangleList<int> (window));
        juce::Graphics layer (context);
        layer.addTransform (toDevice);
        paintBackdrop (layer);
        // Leaves out the lit ticks, which blendLitTicks() adds after this renderer has gone.
        paintTicks (layer, false);
    }

    // The lit ticks never overlap the unlit ones, the numbers, the labels or
    // the centre, so they can come here: blended from shapes rasterised once.
    blendLitTicks (toDevice, window);

    {
        juce::LowLevelGraphicsSoftwareRenderer context (layeredImage, {}, juce::RectangleList<int> (window));
        juce::Graphics layer (context);
        // The cached centre is already in device pixels, so it is drawn before the transform is
        // added. It is opaque and covers the centre's backdrop; the labels and the value go on
        // top.
        if (window.intersects (centre))
            layer.drawImageAt (centreImage, centre.getX(), centre.getY());
        layer.addTransform (toDevice);
        paintLabels (layer);
        paintValue (layer);
    }

    // Back through the inverse: a translation within float rounding, which
    // the renderer copies pixel for pixel when it may round it.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (layeredImage.getClippedImage (window),
                            juce::AffineTransform::translation (window.getPosition().toFloat()).followedBy (toDevice.inverted()));
}

void SornDial::blendLitTicks (const juce::AffineTransform& toDevice, juce::Rectangle<int> window)
{
    // The shapes depend on the dial's size and the transform, not on the reading or theme, so a
    // moving meter reuses them.
    if (tickShapesSize != getLocalBounds().getBottomRight() || tickShapesTransform != toDevice)
    {
        const DialGeometry geometry (*this);
        glowShapes.clear();
        lineShapes.clear();
        for (int i = 0; i < tickCount; ++i)
        {
            // The box limits the rasterised shape, so it must enclose the whole glow.
            const auto box = tickBounds (i).getSmallestIntegerContainer().transformedBy (toDevice);
            juce::Path glow, line;
            glow.addLineSegment (geometry.tick (i), glowThickness);
            line.addLineSegment (geometry.tick (i), tickThickness);
            glowShapes.emplace_back (box, glow, toDevice);
            lineShapes.emplace_back (box, line, toDevice);
        }
        tickShapesSize = getLocalBounds().getBottomRight();
        tickShapesTransform = toDevice;
    }

    const juce::Image::BitmapData pixels (layeredImage, juce::Image::BitmapData::readWrite);
    const float f = fillFor (view, valueDb);
    for (int i = 0; i < tickCount; ++i)
    {
        const auto index = static_cast<size_t> (i);
        // Ticks outside the window are skipped, as their pixels are not part of this frame.
        if (! isTickLit (i, f) || ! window.intersects (glowShapes[index].getMaximumBounds()))
            continue;

        const auto c = litTickColour (view, static_cast<float> (i) / static_cast<float> (tickCount - 1), f);
        // The wide glow goes first at alpha 64, about a quarter, then the full-colour line over
        // it.
        zem::blendEdgeTable (pixels, glowShapes[index], c.withAlpha (static_cast<juce::uint8> (64)), window);
        zem::blendEdgeTable (pixels, lineShapes[index], c, window);
    }
}

// Draws the ticks and the scale numbers. withLit is true when painting straight to the target and
// false for the layered path, where lit ticks are left as gaps for blendLitTicks().
void SornDial::paintTicks (juce::Graphics& g, bool withLit) const
{
    const auto& colours = zem::palette();
    const DialGeometry geometry (*this);
    const float lo = scaleLow (view);
    const float hi = scaleHigh (view);
    const float f = fillFor (view, valueDb);

    // Unlit ticks share a colour, so they fill as one path; ticks outside the clip are skipped.
    juce::Path unlit;
    for (int i = 0; i < tickCount; ++i)
    {
        if (! g.clipRegionIntersects (tickBounds (i).getSmallestIntegerContainer()))
            continue;

        const float t = static_cast<float> (i) / static_cast<float> (tickCount - 1);
        const auto tick = geometry.tick (i);

        if (isTickLit (i, f))
        {
            if (! withLit)
                continue;

            // The renderer sizes each fill's edge table to the clip's bounds, not the
            // shape's: clipped to its own box, a tick costs rows of its own height.
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (tickBounds (i).getSmallestIntegerContainer());
            const auto c = litTickColour (view, t, f);
            g.setColour (c.withAlpha (static_cast<juce::uint8> (64)));
            g.drawLine (tick, glowThickness);
            g.setColour (c);
            g.drawLine (tick, tickThickness);
        }
        else
        {
            unlit.addLineSegment (tick, tickThickness);
        }
    }
    g.setColour (colours.tickOff);
    g.fillPath (unlit);

    g.setColour (colours.textSecondary);
    g.setFont (zem::kitFont (10.5f, 0));

    for (const float value : (view == MeterView::gainReduction ? reductionScale : levelScale))
    {
        // The numbers are placed by value, not evenly: 9 dB of reduction lies at 0.75 of the arc,
        // 67.5 degrees right of the top.
        const auto p = pointAt (geometry.cx, geometry.cy, geometry.radius + 13.0f, angleAt ((value - lo) / (hi - lo)));
        const juce::Rectangle<float> box (p.x - 20.0f, p.y - 7.0f, 40.0f, 14.0f);
        if (g.clipRegionIntersects (box.expanded (2.0f).getSmallestIntegerContainer()))
            g.drawText (scaleText (value), box, juce::Justification::centred, true);
    }
}

// The halo's strength follows the reading: its two alpha bytes.
int SornDial::haloAlphas() const noexcept
{
    // Reduction reaches full strength at 8 dB, before the scale ends at 12. At 4 dB k is 0.5,
    // which gives 0.225 for the fill and 0.75 for the ring. The fill's byte sits in the upper half
    // of the result and the ring's in the lower.
    const float k = juce::jlimit (0.0f, 1.0f, view == MeterView::gainReduction ? valueDb * 0.125f : fillFor (view, valueDb));
    return alphaByte (0.1f + 0.25f * k) << 8 | alphaByte (0.55f + 0.4f * k);
}

void SornDial::paintHalo (juce::Graphics& g) const
{
    const auto& pair = zem::accents();
    const DialGeometry geometry (*this);
    const float rh = 0.49f * geometry.radius;
    const juce::Rectangle<float> halo (geometry.cx - rh, geometry.cy - rh, 2.0f * rh, 2.0f * rh);
    // The same packed number is the key in centreLayer(), so whatever else changes the halo's look
    // has to be part of LayerContext.
    const int alphas = haloAlphas();

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (haloBounds().getSmallestIntegerContainer());
    // A radial fade from the centre to nothing at the ring.
    g.setGradientFill (juce::ColourGradient (pair.accent1.withAlpha (static_cast<juce::uint8> (alphas >> 8)), geometry.cx,
                                             geometry.cy, pair.accent1.withAlpha (static_cast<juce::uint8> (0)),
                                             geometry.cx + rh, geometry.cy, true));
    g.fillEllipse (halo);
    g.setColour (pair.accent1.withAlpha (static_cast<juce::uint8> (alphas & 0xff)));
    g.drawEllipse (halo, 1.4f);
}

void SornDial::paintLabels (juce::Graphics& g) const
{
    const auto& colours = zem::palette();
    const auto& pair = zem::accents();
    const DialGeometry geometry (*this);
    const float cx = geometry.cx, cy = geometry.cy;

    // The caption and unit lie at the height of the halo, so they are drawn after it.
    g.setColour (colours.text.withAlpha (static_cast<juce::uint8> (191)));
    zem::drawTrackedText (g, caption (view), { cx - 90.0f, cy - 42.0f, 180.0f, 14.0f }, zem::kitFont (9.0f, 2), 2.2f,
                          juce::Justification::centred);

    g.setColour (zem::lightTheme.load() ? pair.accent1.interpolatedWith (juce::Colours::black, 0.42f) : pair.accent1);
    zem::drawTrackedText (g, unit (view), { cx - 50.0f, cy + 26.0f, 100.0f, 14.0f }, zem::kitFont (11.0f, 2), 2.0f,
                          juce::Justification::centred);
}

bool SornDial::LayerContext::operator== (const LayerContext& other) const noexcept
{
    // The cached centres hold finished pixels, so a change of size, theme stamp or transform makes
    // them all invalid.
    return width == other.width && height == other.height && theme == other.theme && toDevice == other.toDevice;
}

const juce::Image& SornDial::centreLayer (const juce::AffineTransform& toDevice, juce::Rectangle<int> centre)
{
    const LayerContext context { getWidth(), getHeight(), zem::themeStamp(), toDevice };
    // A handful of megabytes at most: the two alpha bytes rise together with the reading.
    if (! (context == layersDrawnFor) || centreLayers.size() >= 128)
    {
        // The list is emptied as a whole, also when it reaches 128 entries; later readings then
        // draw their centres again.
        centreLayers.clear();
        layersDrawnFor = context;
    }

    // Readings that round to the same two bytes look the same and share one image.
    const int alphas = haloAlphas();
    for (const auto& layer : centreLayers)
        if (layer.alphas == alphas)
            return layer.image;

    // Drawn where the window draws it, in the layered image, then kept: drawn
    // from another origin the transform's rounding would differ.
    {
        // The clip keeps this drawing inside the centre, so the rest of the layered image is
        // untouched.
        juce::LowLevelGraphicsSoftwareRenderer drawn (layeredImage, {}, juce::RectangleList<int> (centre));
        juce::Graphics layer (drawn);
        layer.addTransform (toDevice);
        // The backdrop goes under the halo, because the stored image has no transparency and later
        // replaces what lies beneath it.
        paintBackdrop (layer);
        paintHalo (layer);
    }
    juce::Image image (juce::Image::RGB, centre.getWidth(), centre.getHeight(), false, juce::SoftwareImageType());
    {
        juce::Graphics copy (image);
        // A clipped image shares its pixels with the layered image, which the next pass
        // overwrites, so they are copied into an image of their own.
        copy.drawImageAt (layeredImage.getClippedImage (centre), 0, 0);
    }
    centreLayers.push_back ({ alphas, image });
    // The reference points into the list and holds until a later call adds to it or clears it.
    return centreLayers.back().image;
}
