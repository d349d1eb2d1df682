/*
 * Fills a precomputed coverage table with one colour, writing straight into image memory.
 * blendEdgeTable trims the area to the image and picks the pixel type; the table then drives
 * ClippedSolidFill, naming a row first and then sending the pixels and runs in it, and the
 * callbacks drop whatever lies outside the area.
 */
#include "kit/EdgeTableBlend.h"

namespace zem
{
namespace
{
// Mirrors the renderer's solid-colour filler, clipped to an area.
template <typename PixelType>
class ClippedSolidFill
{
public:
    ClippedSolidFill (const juce::Image::BitmapData& data, juce::PixelARGB colour, juce::Rectangle<int> clip)
        : pixels (data), source (colour), area (clip)
    {
    }

    // A row outside the area leaves a null line, which the pixel and run callbacks test before
    // they write.
    void setEdgeTableYPos (int y) noexcept
    {
        line = y >= area.getY() && y < area.getBottom() ? reinterpret_cast<PixelType*> (pixels.getLinePointer (y))
                                                         : nullptr;
    }

    void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
    {
        if (inside (x))
            line[x].blend (source, static_cast<juce::uint32> (alphaLevel));
    }

    void handleEdgeTablePixelFull (int x) const noexcept
    {
        if (inside (x))
            line[x].blend (source);
    }

    void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
    {
        auto p = source;
        // Coverage is constant along a run, so the colour is scaled once here rather than at each
        // pixel.
        p.multiplyAlpha (alphaLevel);
        run (x, width, p);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept { run (x, width, source); }

private:
    bool inside (int x) const noexcept { return line != nullptr && x >= area.getX() && x < area.getRight(); }

    void run (int x, int width, juce::PixelARGB p) const noexcept
    {
        if (line == nullptr)
            return;

        // With an area from x 10 to 20, a run at 5 of width 8 becomes 10 to 13; a run wholly
        // outside gives end <= start and the loop does nothing.
        const int start = juce::jmax (x, area.getX()), end = juce::jmin (x + width, area.getRight());
        const bool opaque = p.getAlpha() >= 0xff;
        for (int i = start; i < end; ++i)
        {
            if (opaque)
                line[i].set (p);
            else
                line[i].blend (p);
        }
    }

    const juce::Image::BitmapData& pixels;
    juce::PixelARGB source;
    juce::Rectangle<int> area;
    PixelType* line = nullptr;
};
} // namespace

void blendEdgeTable (const juce::Image::BitmapData& pixels, const juce::EdgeTable& shape, juce::Colour colour,
                     juce::Rectangle<int> area)
{
    area = area.getIntersection ({ pixels.width, pixels.height });
    if (area.isEmpty() || ! area.intersects (shape.getMaximumBounds()))
        return;

    // The filler indexes a row as an array of PixelType, so the stride must equal the pixel's
    // size.
    if (pixels.pixelFormat == juce::Image::RGB && pixels.pixelStride == (int) sizeof (juce::PixelRGB))
    {
        ClippedSolidFill<juce::PixelRGB> fill (pixels, colour.getPixelARGB(), area);
        shape.iterate (fill);
    }
    else if (pixels.pixelFormat == juce::Image::ARGB && pixels.pixelStride == (int) sizeof (juce::PixelARGB))
    {
        ClippedSolidFill<juce::PixelARGB> fill (pixels, colour.getPixelARGB(), area);
        shape.iterate (fill);
    }
    else
    {
        jassertfalse;
    }
}
} // namespace zem
