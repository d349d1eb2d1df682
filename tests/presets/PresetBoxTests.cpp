#include "../editor/EditorTestSupport.h"
#include "kit/SharedGfx.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetBox.h"

namespace
{
using editortest::colourNear;

juce::MouseEvent releaseAt (juce::Component& component, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

TEST (PresetBox, SetNameChangesOnlyTheShownName)
{
    zem::PresetBox box;
    EXPECT_EQ (box.shownName, "Default");
    box.setName ("Rap Upfront");
    EXPECT_EQ (box.shownName, "Rap Upfront");
    EXPECT_EQ (box.getName(), juce::String());
    EXPECT_TRUE (box.getWantsKeyboardFocus()) << "Tab reaches it; Return or Space opens the menu";
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (PresetBox, ReleaseRunsTheClickWherever)
{
    zem::PresetBox box;
    box.setSize (150, 34);
    box.mouseUp (releaseAt (box, { 10.0f, 10.0f })); // no callback set: nothing happens

    int clicks = 0;
    box.onClick = [&clicks] { ++clicks; };
    box.mouseUp (releaseAt (box, { 10.0f, 10.0f }));
    box.mouseUp (releaseAt (box, { 400.0f, -30.0f }));
    EXPECT_EQ (clicks, 2);
}

class PresetBoxPaint : public ::testing::TestWithParam<bool>
{
};

TEST_P (PresetBoxPaint, FieldOutlineAndAnEllipsisClearOfTheTriangle)
{
    editortest::ThemeGuard theme (GetParam());
    const auto& colours = zem::palette();

    zem::PresetBox box;
    box.setSize (150, 34);
    box.setName ("A very long preset name that cannot fit");
    const auto image = editortest::render (box);
    editortest::savePng (image, juce::String ("preset-box-") + (GetParam() ? "light" : "dark"));

    EXPECT_TRUE (colourNear (image.getPixelAt (60, 4), colours.fieldBackground));
    EXPECT_TRUE (colourNear (image.getPixelAt (75, 0), colours.outline, 40)) << "half-pixel outline on the top edge";

    // Text pixels exist in the name area and the gap before the triangle stays clear.
    auto inkIn = [&image, &colours] (int x0, int x1)
    {
        int ink = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 6; y < 28; ++y)
                ink += editortest::near (image.getPixelAt (x, y), colours.fieldBackground, 12) ? 0 : 1;
        return ink;
    };
    EXPECT_GT (inkIn (13, 50), 20) << "PRESET label";
    EXPECT_GT (inkIn (67, 121), 20) << "name";
    EXPECT_EQ (inkIn (123, 128), 0) << "gap between name and triangle";
    EXPECT_GT (inkIn (128, 138), 5) << "triangle";
}

// The name area of the header's 150-wide box.
constexpr float nameWidth = 55.0f;

// A name just too wide for the full size at the narrowest letters. It is found
// by measuring, since each platform's font engine measures a little apart.
juce::String nameJustTooWideAtFullSize()
{
    juce::String name ("Podcast Leveler ");
    while (zem::kitFont (12.0f, 0).getStringWidthFloat (name) * 0.6f <= nameWidth)
        name << "i";
    return name;
}

TEST (PresetBox, NamesNarrowThenShrinkOneStepThenEndInAnEllipsis)
{
    struct Case
    {
        juce::String name;
        float height;
        bool narrowed, ellipsis;
    };
    const Case cases[] {
        { "Default", 12.0f, false, false },
        { "Smooth Pop Vocal", 12.0f, true, false },
        { nameJustTooWideAtFullSize(), 11.0f, true, false },
        { "A very long preset name that cannot fit", 11.0f, true, true },
    };
    const auto face = zem::kitFont (12.0f, 0).getTypefaceName();
    for (const auto& c : cases)
    {
        const auto fit = zem::PresetBox::fitName (c.name, nameWidth);
        EXPECT_EQ (fit.font.getTypefaceName(), face) << c.name;
        EXPECT_FLOAT_EQ (fit.font.getHeight(), c.height) << c.name;
        EXPECT_GE (fit.font.getHorizontalScale(), 0.6f) << c.name;
        EXPECT_EQ (fit.font.getHorizontalScale() < 1.0f, c.narrowed) << c.name;
        EXPECT_EQ (fit.ellipsis, c.ellipsis) << c.name;
        if (! c.ellipsis)
        {
            EXPECT_LE (fit.font.getStringWidthFloat (c.name), nameWidth + 0.01f) << c.name;
        }
    }
}

// Every factory name shows whole: the box draws exactly the whole name in its
// fitted font, inside the name area, and no ellipsis.
TEST_P (PresetBoxPaint, EveryFactoryNameShowsWhole)
{
    editortest::ThemeGuard theme (GetParam());
    const auto& colours = zem::palette();

    for (const auto& preset : createFactoryPresets())
    {
        const auto fit = zem::PresetBox::fitName (preset.name, nameWidth);
        EXPECT_FALSE (fit.ellipsis) << preset.name;

        zem::PresetBox box;
        box.setSize (150, 34);
        box.setName (preset.name);
        const auto image = editortest::render (box);

        zem::PresetBox empty;
        empty.setSize (150, 34);
        empty.setName ({});
        auto whole = editortest::render (empty);
        {
            juce::Graphics g (whole);
            g.setColour (colours.text);
            g.setFont (fit.font);
            g.drawText (preset.name, juce::Rectangle<float> (66.5f, 0.5f, nameWidth, 33.0f),
                        juce::Justification::centredLeft, false);
        }

        int differing = 0, inkRight = 0;
        for (int y = 2; y < 32; ++y)
            for (int x = 60; x < 128; ++x)
            {
                differing += editortest::near (image.getPixelAt (x, y), whole.getPixelAt (x, y), 8) ? 0 : 1;
                if (! editortest::near (image.getPixelAt (x, y), colours.fieldBackground, 12))
                    inkRight = juce::jmax (inkRight, x);
            }
        EXPECT_EQ (differing, 0) << preset.name << " is not drawn whole";
        EXPECT_LE (inkRight, 122) << preset.name << " runs past its area";

        if (preset.name == "Smooth Pop Vocal")
            editortest::savePng (image, juce::String ("preset-box-longest-") + (GetParam() ? "light" : "dark"));
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, PresetBoxPaint, ::testing::Values (false, true));
} // namespace
