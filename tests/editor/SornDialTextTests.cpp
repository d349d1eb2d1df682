/*
 * Checks the text, tick and colour rules of the dial, and the knob texts, by calling static
 * functions with plain numbers; no component is created and nothing is painted. The dial's rules
 * work in two steps: fillFor turns a view and a value in dB into a fill of the arc, and isTickLit
 * decides from that fill whether a tick is lit. The number is worked out separately from the same
 * value, so it has limits of its own.
 */
#include "EditorTestSupport.h"
#include "editor/KnobTexts.h"
#include "editor/SornDial.h"

namespace
{
using editortest::minus;
constexpr auto in = MeterView::input, gr = MeterView::gainReduction, out = MeterView::output;

struct ValueTextCase
{
    MeterView view;
    float valueDb;
    juce::String expected;
};

class DialValueText : public ::testing::TestWithParam<ValueTextCase>
{
};

TEST_P (DialValueText, MatchesTheShownNumber)
{
    const auto& c = GetParam();
    EXPECT_EQ (SornDial::valueText (c.view, c.valueDb), c.expected) << "view " << static_cast<int> (c.view) << " value " << c.valueDb;
}

// Gain reduction is given as a positive number and shown with a minus sign once it is above 0.05;
// up to there it reads a plain 0.0. The level views keep the sign of their value, so -0.04 reads
// as minus 0.0, and from -59.5 down the infinity sign replaces the number.
INSTANTIATE_TEST_SUITE_P (
    Views, DialValueText,
    ::testing::Values (
        ValueTextCase { gr, 0.0f, "0.0" },
        ValueTextCase { gr, 0.05f, "0.0" },
        ValueTextCase { gr, 0.051f, minus + "0.1" },
        ValueTextCase { gr, 3.24f, minus + "3.2" },
        ValueTextCase { gr, 15.0f, minus + "15.0" },
        ValueTextCase { in, -12.34f, minus + "12.3" },
        ValueTextCase { in, -0.04f, minus + "0.0" },
        ValueTextCase { out, 2.5f, "2.5" },
        ValueTextCase { out, 0.0f, "0.0" },
        ValueTextCase { in, -59.4f, minus + "59.4" },
        ValueTextCase { in, -59.5f, minus + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) },
        ValueTextCase { out, -60.0f, minus + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) }));

TEST (DialScale, NumbersUseTheMinusSignAndDropFractions)
{
    EXPECT_EQ (SornDial::scaleText (-48.0f), minus + "48");
    EXPECT_EQ (SornDial::scaleText (0.0f), "0");
    EXPECT_EQ (SornDial::scaleText (9.0f), "9");
    EXPECT_EQ (SornDial::caption (in), "INPUT");
    EXPECT_EQ (SornDial::caption (gr), "GAIN REDUCTION");
    EXPECT_EQ (SornDial::caption (out), "OUTPUT");
    EXPECT_EQ (SornDial::unit (gr), "dB");
    EXPECT_EQ (SornDial::unit (in), "dBFS");
}

TEST (DialTicks, LightFromTheLowEndAboveTheThreshold)
{
    // Input view: -48 dBFS or below lights nothing, -47.9 lights the first tick.
    EXPECT_FALSE (SornDial::isTickLit (0, SornDial::fillFor (in, -48.0f)));
    EXPECT_FALSE (SornDial::isTickLit (0, SornDial::fillFor (in, -60.0f)));
    EXPECT_TRUE (SornDial::isTickLit (0, SornDial::fillFor (in, -47.9f)));
    EXPECT_FALSE (SornDial::isTickLit (1, SornDial::fillFor (in, -47.9f)));

    // Gain reduction: 0.024 dB already lights the first tick while the number reads 0.0.
    EXPECT_FALSE (SornDial::isTickLit (0, SornDial::fillFor (gr, 0.023f)));
    EXPECT_TRUE (SornDial::isTickLit (0, SornDial::fillFor (gr, 0.025f)));
    EXPECT_EQ (SornDial::valueText (gr, 0.025f), "0.0");

    // 12 dB and more light all ticks; above full scale all ticks in the level views.
    for (int i = 0; i < SornDial::tickCount; ++i)
    {
        EXPECT_TRUE (SornDial::isTickLit (i, SornDial::fillFor (gr, 12.0f)));
        EXPECT_TRUE (SornDial::isTickLit (i, SornDial::fillFor (out, 2.5f)));
    }
    EXPECT_FALSE (SornDial::isTickLit (53, SornDial::fillFor (gr, 11.9f)));
}

TEST (DialTicks, GainReductionColoursRunFromAmberToNearlyPink)
{
    const juce::Colour amber (0xffffb547);
    const juce::Colour pink (0xffff4f7a);
    EXPECT_EQ (SornDial::litTickColour (gr, 0.0f, 0.5f), amber);
    // The share of pink is the tick's position over the arc's length, times 0.9, so the end of an
    // arc is 0.9 pink. With an arc of 0.01 the floor of 0.05 is used: 0.02 / 0.05 * 0.9 = 0.36,
    // where the bare length would give 1.8, more than a full blend.
    EXPECT_EQ (SornDial::litTickColour (gr, 0.5f, 0.5f), amber.interpolatedWith (pink, 0.9f));
    // Short arcs still reach the same end colour relative to their length, floored at 0.05.
    EXPECT_EQ (SornDial::litTickColour (gr, 0.02f, 0.01f), amber.interpolatedWith (pink, 0.02f / 0.05f * 0.9f));
}

TEST (KnobTexts, PressMakeupAndPercent)
{
    EXPECT_EQ (KnobTexts::press (45.2f), "45");
    EXPECT_EQ (KnobTexts::makeup (0.0f), "+0.0 dB");
    EXPECT_EQ (KnobTexts::makeup (6.0f), "+6.0 dB");
    EXPECT_EQ (KnobTexts::makeup (24.0f), "+24.0 dB");
    EXPECT_EQ (KnobTexts::makeup (0.04f), "+0.0 dB");
    // A half goes to the even neighbour: 29.5 goes up to 30 and 30.5 goes down to 30.
    EXPECT_EQ (KnobTexts::percent (29.5f), "30 %");
    EXPECT_EQ (KnobTexts::percent (30.5f), "30 %");
    EXPECT_EQ (KnobTexts::percent (100.0f), "100 %");
}
} // namespace
