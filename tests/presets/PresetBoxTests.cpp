/*
 * Checks the preset name box through its public members and by reading pixels from images rendered
 * at 150 by 34. The parameterised tests run once per theme and set the theme before they take the
 * palette, because the expected colours come from it. For names that fit, the font from fitName is
 * used to draw the text by hand on an empty box, and the box's own rendering has to match that
 * picture. The pixel columns belong to one layout: label between 13 and 50, name from 66.5 to
 * 121.5, triangle from 128. A change to that layout means changing them together.
 */
#include "../editor/EditorTestSupport.h"
#include "kit/SharedGfx.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetBox.h"

#include <cmath>

namespace
{
using editortest::colourNear;

// The press position and time equal those of the release and the drag flag is false, so the event
// reads as a plain single click. The component is passed as both the event's target and its
// originator, and the position is relative to it.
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
    // The component's own name stays empty although setName was called: the text goes to shownName
    // alone.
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
    // This point lies outside the 150 by 34 box, to the right and above, and still counts as a
    // click.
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

    // Column 60 lies between the label and the name, so neither can put ink on this pixel.
    EXPECT_TRUE (colourNear (image.getPixelAt (60, 4), colours.fieldBackground));
    // The half-pixel outline blends with what lies under it, hence the wide tolerance of 40.
    EXPECT_TRUE (colourNear (image.getPixelAt (75, 0), colours.outline, 40)) << "half-pixel outline on the top edge";

    // Text pixels exist in the name area and the gap before the triangle stays clear.
    auto inkIn = [&image, &colours] (int x0, int x1)
    {
        // Counts pixels that differ from the field background by more than 12 in columns x0 to x1
        // - 1. Rows 6 to 27 keep the outline at the top and bottom out of the count.
        int ink = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 6; y < 28; ++y)
                ink += editortest::near (image.getPixelAt (x, y), colours.fieldBackground, 12) ? 0 : 1;
        return ink;
    };
    EXPECT_GT (inkIn (13, 50), 20) << "PRESET label";
    EXPECT_GT (inkIn (67, 121), 20) << "name";
    // The name area ends at 121.5, so smoothed letter edges may still touch column 122. The gap is
    // therefore checked from 123 up to the triangle at 128.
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
    // At the narrowest scale of 0.6, a name fits in 55 while its natural width is at most about
    // 91.7. One thin letter is added at a time so that the result is barely too wide: at height 11
    // the same text shrinks by about 11/12, which leaves room up to a natural width of about 100.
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
    // The cases follow the order in which fitName gives way: full size, narrowed letters at height
    // 12, narrowed letters at height 11, and last an ellipsis.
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
        // A cut name is wider than the area by definition, so the width is checked for whole names
        // alone. The extra 0.01 absorbs float rounding.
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

        // A box without a name supplies the background, label, outline and triangle, so any
        // difference found later comes from the name.
        zem::PresetBox empty;
        empty.setSize (150, 34);
        empty.setName ({});
        auto whole = editortest::render (empty);
        {
            // The block ends the Graphics object before the pixels of the image are read, so its
            // drawing is finished by then.
            juce::Graphics g (whole);
            g.setColour (colours.text);
            g.setFont (fit.font);
            // The rectangle runs from 66.5 to 121.5. The final false turns off drawText's own
            // ellipsis, which could otherwise hide a name that does not fit.
            g.drawText (preset.name, juce::Rectangle<float> (66.5f, 0.5f, nameWidth, 33.0f),
                        juce::Justification::centredLeft, false);
        }

        // The compared region leaves out the outline rows and stops before the triangle. inkRight
        // ends as the rightmost column with ink, or 0 if there is none.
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

// An edited preset shows a trailing "*" inside the name area, fitted with the
// name by the same rules; every factory name with its mark still shows whole.
TEST_P (PresetBoxPaint, EditedNamesShowTheirMarkWhole)
{
    editortest::ThemeGuard theme (GetParam());
    const auto& colours = zem::palette();

    for (const auto& preset : createFactoryPresets())
    {
        zem::PresetBox box;
        box.setSize (150, 34);
        box.setName (preset.name);
        box.setEdited (true);
        EXPECT_EQ (box.shownText(), preset.name + "*");
        EXPECT_EQ (box.shownName, preset.name) << "the name itself is unchanged";

        // The mark is measured as part of the text, so a name that just fits alone may need
        // narrower letters once it is edited.
        const auto fit = zem::PresetBox::fitName (preset.name + "*", nameWidth);
        EXPECT_FALSE (fit.ellipsis) << preset.name;
        const auto image = editortest::render (box);

        zem::PresetBox empty;
        empty.setSize (150, 34);
        empty.setName ({});
        auto whole = editortest::render (empty);
        {
            juce::Graphics g (whole);
            g.setColour (colours.text);
            g.setFont (fit.font);
            g.drawText (preset.name + "*", juce::Rectangle<float> (66.5f, 0.5f, nameWidth, 33.0f),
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
        EXPECT_EQ (differing, 0) << preset.name << "* is not drawn whole";
        EXPECT_LE (inkRight, 122) << preset.name << "* runs past its area";

        if (preset.name == "Brick Limit")
            editortest::savePng (image, juce::String ("preset-box-edited-") + (GetParam() ? "light" : "dark"));

        // Loading or saving clears the mark; the box then shows exactly the plain name.
        box.setEdited (false);
        EXPECT_EQ (box.shownText(), preset.name);
        zem::PresetBox plain;
        plain.setSize (150, 34);
        plain.setName (preset.name);
        // Both boxes are compared over their full area and without tolerance, so a trace of the
        // mark or of its narrower font would show up.
        const auto cleared = editortest::render (box);
        const auto reference = editortest::render (plain);
        int changed = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 150; ++x)
                changed += cleared.getPixelAt (x, y) == reference.getPixelAt (x, y) ? 0 : 1;
        EXPECT_EQ (changed, 0) << preset.name;
    }
}

// A name too long even for the narrowest letters ends in an ellipsis and keeps its mark.
TEST_P (PresetBoxPaint, ACutNameKeepsItsMarkAtTheEnd)
{
    editortest::ThemeGuard theme (GetParam());
    const auto& colours = zem::palette();
    const juce::String name ("A very long preset name that cannot fit");

    // Each call builds a fresh box, so the two images differ by the edited flag and nothing else.
    auto renderBox = [&name] (bool edited)
    {
        zem::PresetBox box;
        box.setSize (150, 34);
        box.setName (name);
        box.setEdited (edited);
        return editortest::render (box);
    };
    const auto edited = renderBox (true);
    const auto plain = renderBox (false);
    editortest::savePng (edited, juce::String ("preset-box-edited-long-") + (GetParam() ? "light" : "dark"));

    // The name's last ink: the "*" sits high, where the plain cut name ends in dots on the baseline.
    auto inkAt = [&colours] (const juce::Image& image, int x, int y0, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            count += editortest::near (image.getPixelAt (x, y), colours.fieldBackground, 12) ? 0 : 1;
        return count;
    };
    auto lastInk = [&inkAt] (const juce::Image& image)
    {
        // Walks left from the last column before the triangle. It stops at 66 if the name area
        // holds no ink.
        int x = 127;
        while (x > 66 && inkAt (image, x, 2, 32) == 0)
            --x;
        return x;
    };
    auto lowestInk = [&inkAt] (const juce::Image& image, int x)
    {
        // Walks up one row at a time from 31, inside the bottom outline, and returns 2 if the
        // column is empty.
        int y = 31;
        while (y > 2 && inkAt (image, x, y, y + 1) == 0)
            --y;
        return y;
    };

    const int editedEnd = lastInk (edited), plainEnd = lastInk (plain);
    EXPECT_LE (editedEnd, 122) << "the mark stays clear of the triangle";
    EXPECT_GT (editedEnd, 110) << "the cut name fills its area";
    // The mark has to end at least two rows higher than the dots: with dots down to row 21, it may
    // reach row 19 at most.
    EXPECT_LT (lowestInk (edited, editedEnd), lowestInk (plain, plainEnd) - 1)
        << "the edited name ends in a raised mark, the plain one in dots on the baseline";
}

// The parameter is true for light and false for dark, as the names of the saved images show.
INSTANTIATE_TEST_SUITE_P (Themes, PresetBoxPaint, ::testing::Values (false, true));
} // namespace
