#include "EditorTestSupport.h"
#include "editor/GainReductionScale.h"
#include "editor/SornContent.h"
#include "processor/SornProcessor.h"

#include <vector>

namespace
{
using editortest::minus;

TEST (GainReductionScale, LabelsWriteNegativesWithTheMinusSign)
{
    SornProcessor processor;
    SornContent content { processor, {} };
    const auto labels = gainReductionScale (content.grMeter);
    const juce::String expected[] { "0", minus + "6", minus + "12", minus + "24" };
    ASSERT_EQ (labels.size(), std::size (expected));
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ (labels[i].text, expected[i]) << i;
}

// Vertical centres of the runs of rows that hold ink in the scale's column.
std::vector<float> labelCentres (const juce::Image& image, juce::Colour background)
{
    std::vector<float> centres;
    int runStart = -1;
    for (int y = 500; y <= 640; ++y)
    {
        bool ink = false;
        for (int x = 985; x < 1025 && ! ink; ++x)
            ink = ! editortest::near (image.getPixelAt (x, y), background, 24);

        if (ink && runStart < 0)
            runStart = y;
        if (! ink && runStart >= 0)
        {
            centres.push_back (0.5f * static_cast<float> (runStart + y));
            runStart = -1;
        }
    }
    return centres;
}

class GainReductionScalePaint : public ::testing::TestWithParam<bool>
{
};

// Each label sits beside the bar where the bar ends at its level: between the
// centre of the lowest lit segment and the centre of the next one down.
TEST_P (GainReductionScalePaint, LabelsSitWhereTheBarEndsAtTheirLevels)
{
    editortest::ThemeGuard theme (GetParam());
    const juce::Colour lit (0xffffb547);
    const float levelsDb[] { 0.1f, 6.0f, 12.0f, 24.0f }; // the first segment lights on any reduction above 0

    SornProcessor processor;
    SornContent content { processor, {} };
    const auto& bar = content.grMeter;
    ASSERT_EQ (bar.getBounds(), juce::Rectangle<int> (887, 510, 40, 132));

    const auto idle = editortest::render (content);
    editortest::savePng (idle, juce::String ("gain-reduction-scale-") + (GetParam() ? "light" : "dark"));
    // The panel under the labels, sampled beside them.
    const auto centres = labelCentres (idle, idle.getPixelAt (1030, 560));
    ASSERT_EQ (centres.size(), std::size (levelsDb)) << "four separate labels";

    for (size_t i = 0; i < std::size (levelsDb); ++i)
    {
        processor.getMeters().publish (0.0f, 0.0f, levelsDb[i]); // rising levels take effect at once
        content.refreshMeters();
        const auto image = editortest::render (content);

        // Segment k has its centre at 2.6 + 5 k below the bar's top; find the lowest lit one.
        int lowestLit = -1;
        for (int k = 0; k < 22; ++k)
        {
            const int y = bar.getY() + 2 + 5 * k;
            if (editortest::near (image.getPixelAt (bar.getX() + 20, y), lit, 8))
                lowestLit = k;
        }
        ASSERT_GE (lowestLit, 0) << levelsDb[i] << " dB lights the bar";

        const float litCentre = static_cast<float> (bar.getY()) + 2.6f + 5.0f * static_cast<float> (lowestLit);
        EXPECT_GE (centres[i], litCentre - 1.5f) << "label " << i << " at " << levelsDb[i] << " dB";
        EXPECT_LE (centres[i], litCentre + 5.0f + 1.5f) << "label " << i << " at " << levelsDb[i] << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, GainReductionScalePaint, ::testing::Values (false, true));
} // namespace
