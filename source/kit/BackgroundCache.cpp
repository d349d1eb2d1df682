#include "kit/BackgroundCache.h"

#include <cmath>

namespace zem
{
bool BackgroundCache::Key::operator== (const Key& other) const noexcept
{
    return width == other.width && height == other.height && scale == other.scale && theme == other.theme;
}

void BackgroundCache::paint (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<int> area,
                             const std::function<void (juce::Graphics&)>& draw)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const Key now { owner.getWidth(), owner.getHeight(), scale, themeStamp() };

    if (image.isNull() || ! (now == key))
    {
        const int w = static_cast<int> (std::ceil (static_cast<float> (now.width) * scale));
        const int h = static_cast<int> (std::ceil (static_cast<float> (now.height) * scale));
        if (w <= 0 || h <= 0)
            return;

        image = juce::Image (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (juce::AffineTransform::scale (scale));
        draw (imageGraphics);
        key = now;
    }

    // Only the clipped part: the renderer intersects the whole drawn area with the clip, row by row.
    const auto shown = (g.getClipBounds() + area.getPosition()).getIntersection (area);
    const auto source = (shown.toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    if (source.isEmpty())
        return;

    // Scaled down and up again, the copy is a translation within float rounding:
    // allowed to round it, the renderer copies whole pixels instead of resampling.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image.getClippedImage (source),
                            juce::AffineTransform::translation (source.getPosition().toFloat())
                                .scaled (1.0f / scale)
                                .translated (-area.getPosition().toFloat()));
}
} // namespace zem
