#include "../editor/EditorTestSupport.h"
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
    EXPECT_FALSE (box.getWantsKeyboardFocus());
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

INSTANTIATE_TEST_SUITE_P (Themes, PresetBoxPaint, ::testing::Values (false, true));
} // namespace
