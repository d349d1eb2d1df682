/*
 * Keeps the header's logo in two versions in the shared graphics object, one as loaded and one
 * recoloured for the light theme. ensureLogoLoaded() fills both slots, and currentLogo() picks one
 * by the theme flag without loading anything, so the first has to run earlier.
 */
#include "HeaderLogo.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

#include "ZemSornAssets.h"

namespace zem
{
juce::Image makeLightLogo (const juce::Image& logo)
{
    // convertedToFormat() may hand back an image that shares the original's pixels, so the copy
    // keeps the dark theme's logo unchanged.
    auto light = logo.convertedToFormat (juce::Image::ARGB).createCopy();
    const juce::Image::BitmapData pixels (light, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            const int maxChannel = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
            const int minChannel = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
            const float v = static_cast<float> (maxChannel) / 255.0f;
            // Black has no largest channel to divide by, so its saturation is set to 0.
            const float s = maxChannel == 0 ? 0.0f
                                            : static_cast<float> (maxChannel - minChannel) / static_cast<float> (maxChannel);
            const float hue = s > 0.0f ? c.getHue() : 0.0f;
            // For RGB 200, 100, 50 the saturation 0.75 becomes 1.05, capped at 1, and the value
            // falls from 0.78 to 0.43.
            const auto recoloured = juce::Colour::fromHSV (hue, juce::jmin (1.4f * s, 1.0f), 0.55f * v, 1.0f)
                                        .withAlpha (c.getAlpha());
            pixels.setPixelColour (x, y, recoloured);
        }
    }

    return light;
}

void ensureLogoLoaded()
{
    auto* gfx = SharedGfx::getInstance();
    // A valid logoImage marks both slots as done.
    if (gfx == nullptr || gfx->logoImage.isValid())
        return;

    gfx->logoImage = juce::ImageCache::getFromMemory (ZemSornAssets::logo_png, ZemSornAssets::logo_pngSize);
    gfx->logoImageLight = gfx->logoImage.isValid() ? makeLightLogo (gfx->logoImage) : juce::Image();
}

juce::Image currentLogo()
{
    auto* gfx = SharedGfx::getInstance();
    if (gfx == nullptr)
        return {};
    return lightTheme.load() ? gfx->logoImageLight : gfx->logoImage;
}
} // namespace zem
