#include "EditorTestSupport.h"
#include "kit/ScaledEditor.h"
#include "processor/SornProcessor.h"
#include "snapshot/EditorSnapshot.h"

#include <cmath>

namespace
{
using editortest::colourNear;

struct SnapshotCase
{
    int width;
    bool light;
};

class EditorSnapshot : public ::testing::TestWithParam<SnapshotCase>
{
protected:
    void SetUp() override { TearDown(); }

    void TearDown() override
    {
        zem::windowSizeFile ("ZEM-SORN").deleteFile();
        zem::themeFile().deleteFile();
    }

    // The pixel under a point given in design units.
    juce::Colour at (const juce::Image& image, float x, float y) const
    {
        return image.getPixelAt (static_cast<int> (x * scale), static_cast<int> (y * scale));
    }

    float scale = 1.0f;
};

TEST_P (EditorSnapshot, LayoutAndColoursAtEveryScale)
{
    const auto param = GetParam();
    editortest::ThemeGuard theme (param.light);
    scale = static_cast<float> (param.width) / 1100.0f;

    // The documentation's pictures come from the same call (tests/programs/snapshot);
    // its known reduction of 6 dB lights the first half of the dial.
    SornProcessor processor;
    const auto image = snapshot::renderEditor (processor, param.width, param.light);
    ASSERT_EQ (image.getWidth(), param.width);
    editortest::savePng (image, "editor-" + juce::String (param.width) + (param.light ? "-light" : "-dark"));

    const auto& colours = zem::palette();
    const juce::Colour orange (0xffffa53a), pink (0xffff4f7a);
    const int tolerance = param.width < 1000 ? 10 : 4;

    // Inside the left panel, beside the press knob: the panel gradient at that height.
    const auto panelColour = colours.panelTop.interpolatedWith (colours.panelBottom, (300.0f - 108.0f) / 372.0f);
    EXPECT_TRUE (colourNear (at (image, 30.0f, 300.0f), panelColour, tolerance)) << "left panel";
    EXPECT_TRUE (colourNear (at (image, 1070.0f, 300.0f), panelColour, tolerance)) << "right panel";
    EXPECT_FALSE (colourNear (at (image, 14.0f, 300.0f), panelColour, 2)) << "page left of the panels";

    // Bottom panel starts at y 497; above it lies the page.
    const auto bottomPanel = colours.panelTop.interpolatedWith (colours.panelBottom, 10.0f / 152.0f);
    EXPECT_TRUE (colourNear (at (image, 600.0f, 507.0f), bottomPanel, tolerance)) << "bottom panel";

    // The accent line under the title, orange to pink in both themes.
    EXPECT_TRUE (colourNear (at (image, 550.0f, 90.4f), orange.interpolatedWith (pink, 0.5f), tolerance)) << "accent line";

    // The header's last control ends 22 units from the right edge: scan the row through the gear button.
    const int row = static_cast<int> (40.0f * scale);
    const auto edge = image.getPixelAt (param.width - 1, row);
    int firstDifferent = param.width - 1;
    while (firstDifferent > 0 && editortest::near (image.getPixelAt (firstDifferent, row), edge, 6))
        --firstDifferent;
    EXPECT_NEAR (static_cast<float> (firstDifferent) / scale, 1078.0f, 1.5f / scale + 0.5f) << "menu button's right edge";

    // Dial ticks at radius 0.9 R around the dial's centre (550, 258): 6 dB of 12 lights ticks 0 to 26.
    auto tickPoint = [] (int i)
    {
        const float t = static_cast<float> (i) / 53.0f;
        const float a = t * 1.5f * juce::MathConstants<float>::pi - 0.75f * juce::MathConstants<float>::pi;
        return juce::Point<float> (550.0f + 115.2f * std::sin (a), 258.0f - 115.2f * std::cos (a));
    };
    const int tickTolerance = param.width < 1000 ? 60 : 12;
    const juce::Colour amber (0xffffb547);
    auto p = tickPoint (0);
    EXPECT_TRUE (colourNear (at (image, p.x, p.y), amber, tickTolerance)) << "first tick lit amber";
    p = tickPoint (26);
    EXPECT_TRUE (colourNear (at (image, p.x, p.y), amber.interpolatedWith (pink, 26.0f / 53.0f / 0.5f * 0.9f),
                             tickTolerance))
        << "tick 26 lit nearly pink";
    p = tickPoint (40);
    EXPECT_TRUE (colourNear (at (image, p.x, p.y), colours.tickOff, tickTolerance)) << "tick 40 unlit";
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorSnapshot,
                          ::testing::Values (SnapshotCase { 660, false }, SnapshotCase { 660, true },
                                             SnapshotCase { 1100, false }, SnapshotCase { 1100, true },
                                             SnapshotCase { 1760, false }, SnapshotCase { 1760, true }),
                          [] (const auto& testInfo)
                          { return std::to_string (testInfo.param.width) + (testInfo.param.light ? "Light" : "Dark"); });
} // namespace
