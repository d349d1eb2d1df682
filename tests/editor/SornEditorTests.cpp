/*
 * Builds the whole editor on a real processor and checks its layout, texts, preset box, theme and
 * stored size. Clicks and timer ticks are made by calling the handlers directly, so no test waits
 * for the timer. The theme flag, the theme file and the window size file outlive a single editor,
 * so the fixture resets them before and after each test. Changes made to the preset name or a
 * parameter behind the box's back reach it at the next tick.
 */
#include "EditorTestSupport.h"
#include "editor/SornContent.h"
#include "editor/SornEditor.h"
#include "processor/SornProcessor.h"

namespace
{
using editortest::colourNear;

// A plain click for calling mouseUp directly: no modifier keys, one click, press and release at
// the same spot and time, and no drag. The position is in the component's own coordinates.
juce::MouseEvent releaseAt (juce::Component& component, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return { source, position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false };
}

class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zem::windowSizeFile ("ZEM-SORN").deleteFile();
        zem::themeFile().deleteFile();
        zem::lightTheme = false;
    }

    void TearDown() override
    {
        zem::windowSizeFile ("ZEM-SORN").deleteFile();
        zem::themeFile().deleteFile();
        zem::lightTheme = false;
    }

    SornProcessor processor;
};

TEST_F (Editor, ContentHoldsEveryControlInPaintingOrderAndPlace)
{
    SornEditor editor (processor);
    auto& content = editor.getContent();

    EXPECT_EQ (zem::accents().accent1, juce::Colour (0xffffa53a));
    EXPECT_EQ (zem::accents().accent2, juce::Colour (0xffff4f7a));
    EXPECT_EQ (editor.getKitLookAndFeel().findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0xffffa53a))
        << "the look-and-feel picked up the product's accents";

    const juce::Component* order[] { &content.header,     &content.pressKnob,  &content.dial,       &content.viewSelector,
                                     &content.makeupKnob, &content.characterSelector, &content.hpfToggle,
                                     &content.warmthKnob, &content.toneKnob,   &content.mixKnob,    &content.outputKnob,
                                     &content.inMeter,    &content.grMeter,    &content.outMeter };
    // Stops here on a wrong count, before the indexes are used. A new control needs a place in the
    // order, in the table of bounds and in this number.
    ASSERT_EQ (content.getNumChildComponents(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (content.getChildComponent (i), order[i]) << i;

    struct Place
    {
        const juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // Bounds are in the unscaled 1100 by 700 space, so they hold at any window size. The dial, for
    // example, is centred: 400 + 300 / 2 = 550.
    const Place places[] { { &content.header, { 0, 0, 1100, 92 } },
                           { &content.pressKnob, { 77, 132, 196, 246 } },
                           { &content.makeupKnob, { 828, 132, 196, 246 } },
                           { &content.dial, { 400, 108, 300, 300 } },
                           { &content.viewSelector, { 421, 420, 258, 36 } },
                           { &content.characterSelector, { 44, 536, 300, 42 } },
                           { &content.hpfToggle, { 44, 598, 220, 22 } },
                           { &content.warmthKnob, { 384, 509, 86, 126 } },
                           { &content.toneKnob, { 494, 509, 86, 126 } },
                           { &content.mixKnob, { 604, 509, 86, 126 } },
                           { &content.outputKnob, { 714, 509, 86, 126 } },
                           { &content.inMeter, { 837, 510, 40, 132 } },
                           { &content.grMeter, { 887, 510, 40, 132 } },
                           { &content.outMeter, { 937, 510, 40, 132 } } };
    for (const auto& place : places)
        EXPECT_EQ (place.component->getBounds(), place.bounds) << place.component->getName();
}

TEST_F (Editor, SmallestAndLargestWindowsOnlyChangeTheScale)
{
    SornEditor editor (processor);
    auto& content = editor.getContent();
    for (const int width : { 660, 1760, 990 })
    {
        editor.setSize (width, zem::heightForWidth (width));
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700));
        // Only this transform follows the window: 660 gives a scale of 0.6, 1760 gives 1.6 and 990
        // gives 0.9.
        EXPECT_EQ (content.getTransform(), juce::AffineTransform::scale (static_cast<float> (width) / 1100.0f));
        EXPECT_EQ (content.dial.getBounds(), juce::Rectangle<int> (400, 108, 300, 300));
    }
}

TEST_F (Editor, KnobsShowTheEditorsValueTexts)
{
    // 0 is the normalised value, the low end of the range, which for makeup reads 0 dB. The other
    // knobs are checked at their defaults.
    processor.parameters.getParameter ("makeup")->setValueNotifyingHost (0.0f);
    SornEditor editor (processor);
    auto& content = editor.getContent();
    EXPECT_EQ (content.makeupKnob.getValueText(), "+0.0 dB");
    EXPECT_EQ (content.pressKnob.getValueText(), "45");
    EXPECT_EQ (content.warmthKnob.getValueText(), "30 %");
    EXPECT_EQ (content.toneKnob.getValueText(), "FLAT");
    EXPECT_EQ (content.mixKnob.getValueText(), "100 %");
    EXPECT_EQ (content.outputKnob.getValueText(), "0.0 dB");
}

TEST_F (Editor, OpensOnTheCurrentPresetAndFollowsItOnTheTick)
{
    processor.presetManager.applyFactoryPreset (3);
    const auto name = processor.presetManager.currentName.get();
    SornEditor editor (processor);
    auto& box = editor.getContent().header.presetBox;
    EXPECT_EQ (box.shownName, name);

    // A state restored while the editor is open changes the name behind the box's back.
    processor.presetManager.currentName.set ("Restored");
    editor.tick();
    EXPECT_EQ (box.shownName, "Restored");
}

// Turning a knob marks the preset in the box; the next load, step or save clears it.
TEST_F (Editor, BoxMarksAnEditedPresetUntilALoadOrSave)
{
    auto& presets = processor.presetManager;
    presets.applyFactoryPreset (7);
    SornEditor editor (processor);
    auto& header = editor.getContent().header;
    EXPECT_EQ (header.presetBox.shownText(), "Brick Limit");

    // Sent synchronously, so the parameter has the new value by the next line; the assertion there
    // makes sure the mark is tested on a real edit.
    editor.getContent().pressKnob.getSlider().setValue (70.0, juce::sendNotificationSync);
    ASSERT_FLOAT_EQ (processor.parameters.getRawParameterValue ("press")->load(), 70.0f);
    editor.tick();
    EXPECT_EQ (header.presetBox.shownText(), "Brick Limit*");
    // The mark is the box's alone: the host's program names stay plain.
    EXPECT_EQ (processor.getProgramName (7), "Brick Limit");
    editortest::savePng (editortest::render (header.presetBox), "editor-preset-box-edited");

    // Steps from preset 7 to the one after it. The box is checked without a tick in between, so
    // the click itself has to update it.
    header.nextButton.mouseUp (releaseAt (header.nextButton, { 10.0f, 10.0f }));
    EXPECT_EQ (header.presetBox.shownText(), "Parallel Crush");

    editor.getContent().pressKnob.getSlider().setValue (20.0, juce::sendNotificationSync);
    editor.tick();
    EXPECT_EQ (header.presetBox.shownText(), "Parallel Crush*");
    ASSERT_TRUE (presets.savePreset ("Crushed"));
    editor.tick();
    EXPECT_EQ (header.presetBox.shownText(), "Crushed");
    // Saving wrote a real file to the presets folder; left there, it could be picked up by later
    // runs.
    getPresetsFolder().getChildFile ("Crushed.zemp").deleteFile();
}

TEST_F (Editor, ChevronsStepThroughThePresets)
{
    SornEditor editor (processor);
    auto& header = editor.getContent().header;
    const auto& factory = processor.presetManager.factoryPresets;

    header.nextButton.mouseUp (releaseAt (header.nextButton, { 10.0f, 10.0f }));
    EXPECT_EQ (header.presetBox.shownName, factory[1].name);

    header.prevButton.mouseUp (releaseAt (header.prevButton, { 10.0f, 10.0f }));
    header.prevButton.mouseUp (releaseAt (header.prevButton, { 10.0f, 10.0f }));
    EXPECT_EQ (header.presetBox.shownName, factory.back().name) << "stepping back from Default wraps";
    EXPECT_EQ (processor.presetManager.currentName.get(), factory.back().name);
}

TEST_F (Editor, TickRunsTheMetersFromTheFrameTimer)
{
    SornEditor editor (processor);
    processor.getMeters().publish (0.0f, 0.0f, 3.0f);
    // Called directly instead of waiting for the timer. The dial starts in the gain reduction
    // view, so the 3 dB shows there, and reading it empties the stored peak.
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getContent().dial.valueDb, 3.0f);
    EXPECT_EQ (processor.getMeters().getGainReductionDb(), 0.0f);
}

TEST_F (Editor, ThemeToggleRecoloursEverythingAndStoresTheChoice)
{
    SornEditor editor (processor);
    // At this size the scale is 1, so the probe points below are in the same coordinates as the
    // layout.
    editor.setSize (1100, 700);
    auto& content = editor.getContent();

    const auto darkImage = editortest::render (editor);
    const auto& dark = zem::darkPalette();
    const auto& light = zem::lightPalette();
    EXPECT_TRUE (colourNear (darkImage.getPixelAt (431, 438), dark.fieldBackground, 6)) << "view selector, dark";

    content.header.themeToggle.mouseUp (releaseAt (content.header.themeToggle, { 40.0f, 10.0f }));
    ASSERT_TRUE (zem::lightTheme.load());
    EXPECT_EQ (zem::themeFile().loadFileAsString(), "light");
    EXPECT_EQ (editor.getKitLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), juce::Colours::white);

    const auto lightImage = editortest::render (editor);
    editortest::savePng (lightImage, "editor-after-theme-switch");

    struct Probe
    {
        int x, y;
        juce::Colour expected;
        const char* what;
    };
    // The panels blend from top to bottom: at y 300 the point is 192 below the top at 108, out of
    // a height of 372. The accent line is sampled at x 550, half of 1100, so its two colours mix
    // equally. The points at x 30 and 360 lie beside the controls, where only the panel shows.
    const Probe probes[] {
        { 30, 300, light.panelTop.interpolatedWith (light.panelBottom, 192.0f / 372.0f), "left panel" },
        { 431, 438, light.fieldBackground, "view selector" },
        { 550, 90, juce::Colour (0xffffa53a).interpolatedWith (juce::Colour (0xffff4f7a), 0.5f), "accent line" },
        { 360, 300, light.panelTop.interpolatedWith (light.panelBottom, 192.0f / 372.0f), "dial panel" },
    };
    for (const auto& probe : probes)
        EXPECT_TRUE (colourNear (lightImage.getPixelAt (probe.x, probe.y), probe.expected, 6)) << probe.what;

    // The switch back restores the dark colours and file.
    content.header.themeToggle.mouseUp (releaseAt (content.header.themeToggle, { 400.0f, 400.0f }));
    // The release at 400, 400 is far below the 92 high header and is still expected to switch the
    // theme.
    EXPECT_FALSE (zem::lightTheme.load());
    EXPECT_EQ (zem::themeFile().loadFileAsString(), "dark");
    const auto againDark = editortest::render (editor);
    EXPECT_TRUE (colourNear (againDark.getPixelAt (431, 438), dark.fieldBackground, 6));
}

TEST_F (Editor, ClosingSoonAfterAResizeStoresTheWidth)
{
    {
        // The inner scope closes the editor right after the resize, so the width has to be stored
        // by then and not by a delayed save alone.
        SornEditor editor (processor);
        editor.setSize (880, 560);
    }
    EXPECT_EQ (zem::windowSizeFile ("ZEM-SORN").loadFileAsString(), "880");

    SornEditor reopened (processor);
    // The file holds only the width; the height comes from the fixed shape: 880 * 700 / 1100 =
    // 560.
    EXPECT_EQ (reopened.getWidth(), 880);
    EXPECT_EQ (reopened.getHeight(), 560);
}
} // namespace
