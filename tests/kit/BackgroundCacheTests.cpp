/*
 * Paints the same background directly and through zem::BackgroundCache and compares the pixels,
 * while a counter in the drawing code shows how often the cache had to draw. One test runs through
 * four scales; the other changes size, scale, theme and accent in turn and expects one more draw
 * after each change. Theme and accents outlive the components, so that test saves them first and
 * writes them back at the end.
 */
#include "kit/BackgroundCache.h"
#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A page background of the kind the cache is for: gradients under a panel, theme-coloured.
class Backdrop : public juce::Component
{
public:
    explicit Backdrop (bool useCache) : cached (useCache) { setSize (220, 140); }

    void paint (juce::Graphics& g) override
    {
        if (cached)
            cache.paint (g, *this, getLocalBounds(), [this] (juce::Graphics& bg) { draw (bg); });
        else
            draw (g);
    }

    // Counts real drawing in both modes; a paint served from the cached image leaves it unchanged.
    int draws = 0;

private:
    void draw (juce::Graphics& g)
    {
        ++draws;
        const auto& accent = zem::accents().accent1;
        g.fillAll (zem::palette().background);
        g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.3f), 30.0f, 20.0f, accent.withAlpha (0.0f), 190.0f,
                                                 60.0f, true));
        g.fillRect (getLocalBounds());
        g.setColour (zem::palette().panelTop);
        // The fractional position gives blended edge pixels, which would change if the cached
        // image were shifted or resampled.
        g.fillRoundedRectangle (20.5f, 30.25f, 150.0f, 80.0f, 9.0f);
    }

    bool cached;
    zem::BackgroundCache cache;
};

// Largest difference in a single channel, 0 to 255. It walks the size of a, so b must have the
// same size for the result to mean anything.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()));
            largest = juce::jmax (largest, std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
        }
    return largest;
}

juce::Image snapshot (juce::Component& c, float scale)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}
} // namespace

TEST (BackgroundCache, DrawsWhatTheBackgroundDrawsAtEveryScale)
{
    struct Row
    {
        float scale;
        int tolerance;
    };
    // The image is copied pixel for pixel at every scale, though its transform
    // back from device pixels is an identity only within float rounding.
    for (const Row row : { Row { 0.6f, 0 }, Row { 1.0f, 0 }, Row { 1.6f, 0 }, Row { 2.0f, 0 } })
    {
        // Fresh components for each scale, so draws starts at 0: the first snapshot fills the
        // cache and the second reuses it.
        Backdrop direct (false), cached (true);
        const auto expected = snapshot (direct, row.scale);
        const auto first = snapshot (cached, row.scale);
        const auto second = snapshot (cached, row.scale);
        ASSERT_EQ (first.getBounds(), expected.getBounds());
        EXPECT_LE (largestDifference (first, expected), row.tolerance) << "scale " << row.scale;
        EXPECT_LE (largestDifference (second, expected), row.tolerance) << "scale " << row.scale;
        EXPECT_EQ (cached.draws, 1) << "the second paint copies the image";
    }
}

TEST (BackgroundCache, DrawsAgainWhenSizeScaleOrThemeChange)
{
    const bool wasLight = zem::lightTheme.load();
    // A copy, not a reference, since an accent is changed in place below.
    const auto accentsBefore = zem::accents();
    Backdrop cached (true);

    snapshot (cached, 1.0f);
    snapshot (cached, 1.0f);
    EXPECT_EQ (cached.draws, 1);

    cached.setSize (200, 140);
    snapshot (cached, 1.0f);
    EXPECT_EQ (cached.draws, 2) << "size";

    snapshot (cached, 1.5f);
    EXPECT_EQ (cached.draws, 3) << "pixel scale";

    zem::lightTheme = ! wasLight;
    const auto themed = snapshot (cached, 1.5f);
    EXPECT_EQ (cached.draws, 4) << "theme";
    // The counter alone would not show which colours were used, so the image is compared with one
    // drawn directly in the new theme.
    Backdrop direct (false);
    direct.setSize (200, 140);
    EXPECT_EQ (largestDifference (themed, snapshot (direct, 1.5f)), 0) << "drawn in the new theme";

    zem::accents().accent1 = juce::Colour (0xff40ff80);
    snapshot (cached, 1.5f);
    EXPECT_EQ (cached.draws, 5) << "accent";

    zem::accents() = accentsBefore;
    zem::lightTheme = wasLight;
}
