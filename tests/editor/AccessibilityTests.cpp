/*
 * Drives the editor the way a screen reader or a keyboard user would and checks the effect on
 * parameters, host gestures and painted pixels. Most tests build a SornEditor on the fixture's
 * processor without a window, make accessibility handlers through a11ytest::handlerOf and call
 * keyPressed or focusGained directly. Two parameterised suites render the editor at three widths
 * in both themes and compare or probe pixels. The last suite needs a real display and compares
 * JUCE's own tree with the headless one. The theme is process-wide state and is also kept in a
 * file, so the fixture resets both around each test.
 */
#include "AccessibilityTestSupport.h"
#include "kit/ScaledEditor.h"
#include "processor/Parameters.h"

#include <cmath>

#if defined(__linux__)
    #include <dlfcn.h>
#endif

namespace
{
using a11ytest::plain;
using a11ytest::setPlain;
using Role = juce::AccessibilityRole;

// Each test gets a new processor. It is constructed with the fixture, before SetUp clears the
// files, while an editor declared in a test body is gone again before TearDown runs.
class Accessibility : public ::testing::Test
{
protected:
    // The same clean-up runs before the test too, so a window size or theme left by something
    // outside this fixture cannot shape its editor.
    void SetUp() override { TearDown(); }

    void TearDown() override
    {
        zem::windowSizeFile ("ZEM-SORN").deleteFile();
        zem::themeFile().deleteFile();
        zem::lightTheme = false;
    }

    SornProcessor processor;
};

// The expected texts hold a real minus sign and an infinity sign, which take several bytes in
// UTF-8; a juce::String made directly from a char pointer is meant for plain ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

TEST_F (Accessibility, TreeHoldsEveryControlInReadingOrderWithRoleNameAndValue)
{
    // Set before the editor is built and away from zero, so "BRIGHT +3" and "PUNCH" in the table
    // show that the controls pick up existing values. The other rows show what a new processor
    // holds.
    setPlain (processor, ParamIds::tone, 3.0f);
    setPlain (processor, ParamIds::character, 1.0f);
    SornEditor editor (processor);
    const auto tree = a11ytest::walk (editor);
    EXPECT_TRUE (tree.unknown.isEmpty()) << "accessible components of no known kind: " << tree.unknown.joinIntoString (", ");

    struct Expected
    {
        Role role;
        const char* name;
        juce::String value;
    };
    // The row order is the reading order, and the checks after the loop pick elements 3 and 10 by
    // their place here, so a new row above them shifts those indices. An empty value stands for a
    // control without a value interface as well as for one with an empty text.
    const Expected expected[] {
        { Role::comboBox, "Preset", "Default" },
        { Role::button, "Previous preset", {} },
        { Role::button, "Next preset", {} },
        { Role::toggleButton, "Light theme", {} },
        { Role::button, "App menu", {} },
        { Role::slider, "Press", "45" },
        { Role::progressBar, "Dial", "Gain reduction 0.0 dB" },
        { Role::group, "Meter View", "GR" },
        { Role::slider, "Makeup", "+6.0 dB" },
        { Role::group, "Character", "PUNCH" },
        { Role::toggleButton, "Vocal HPF 80 Hz", "On" },
        { Role::slider, "Warmth", "30 %" },
        { Role::slider, "Tone", "BRIGHT +3" },
        { Role::slider, "Mix", "100 %" },
        { Role::slider, "Output", "0.0 dB" },
        { Role::progressBar, "Input meter", utf8 ("Input \xe2\x88\x92\xe2\x88\x9e dB") },
        { Role::progressBar, "Gain reduction meter", "Gain reduction 0.0 dB" },
        { Role::progressBar, "Output meter", utf8 ("Output \xe2\x88\x92\xe2\x88\x9e dB") },
    };

    // Fatal, because the loop indexes both lists by the same number.
    ASSERT_EQ (tree.elements.size(), std::size (expected));
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& element = tree.elements[i];
        EXPECT_EQ (element.handler->getRole(), expected[i].role) << expected[i].name;
        EXPECT_EQ (element.handler->getTitle(), expected[i].name) << i;
        EXPECT_EQ (element.value(), expected[i].value) << expected[i].name;
        EXPECT_FALSE (element.handler->isIgnored()) << expected[i].name;
    }

    // Switches say whether they are on; the decorations around them say nothing.
    const auto& hpf = *tree.elements[10].handler;
    EXPECT_TRUE (hpf.getCurrentState().isCheckable());
    EXPECT_TRUE (hpf.getCurrentState().isChecked());
    EXPECT_FALSE (tree.elements[3].handler->getCurrentState().isChecked()) << "dark theme: the light-theme switch is off";
    // The choices are groups of radio buttons, one per segment, the chosen one checked.
    auto& character = editor.getContent().characterSelector;
    const char* characters[] { "SMOOTH", "PUNCH", "LIMIT" };
    for (int i = 0; i < 3; ++i)
    {
        auto segment = character.getSegmentElement (i).createAccessibilityHandler();
        EXPECT_EQ (segment->getRole(), Role::radioButton);
        EXPECT_EQ (segment->getTitle(), characters[i]);
        EXPECT_EQ (segment->getCurrentState().isChecked(), i == 1) << characters[i];
    }
    // Created after the parameters were set, so the count covers the segment's press alone. The
    // press moves the character from 1 to 2 as one gesture.
    a11ytest::GestureCounter gestures (processor);
    character.getSegmentElement (2).createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_FLOAT_EQ (plain (processor, ParamIds::character), 2.0f);
    EXPECT_EQ (gestures.begins, 1);

    EXPECT_EQ (a11ytest::handlerOf (editor.getContent().header)->getRole(), Role::ignored) << "logo and title";
    EXPECT_EQ (a11ytest::handlerOf (editor.getContent())->getRole(), Role::ignored) << "the page";
}

TEST_F (Accessibility, ReadingsFollowTheMetersAndTheDial)
{
    SornEditor editor (processor);
    auto& content = editor.getContent();

    // Steady input at -12 dBFS, output at -6 dBFS, 3.24 dB of reduction.
    for (int i = 0; i < 60; ++i)
    {
        // The levels are linear gains: 20 log10 (0.2512) is about -12 dB and 20 log10 (0.5012)
        // about -6 dB. Publishing before each of the 60 refreshes holds them steady, so the
        // readings do not hang on what a single refresh shows.
        processor.getMeters().publish (0.2512f, 0.5012f, 3.24f);
        content.refreshMeters();
    }

    // The level meters speak whole decibels, while the gain reduction and the dial keep one
    // decimal, so 3.24 reads as 3.2. The literal is split before "12" because the hexadecimal
    // escape would otherwise swallow the digits.
    EXPECT_EQ (a11ytest::handlerOf (content.inMeter)->getValueInterface()->getCurrentValueAsString(), utf8 ("Input \xe2\x88\x92" "12 dB"));
    EXPECT_EQ (a11ytest::handlerOf (content.outMeter)->getValueInterface()->getCurrentValueAsString(), utf8 ("Output \xe2\x88\x92" "6 dB"));
    EXPECT_EQ (a11ytest::handlerOf (content.grMeter)->getValueInterface()->getCurrentValueAsString(), "Gain reduction 3.2 dB");

    auto dial = a11ytest::handlerOf (content.dial);
    EXPECT_EQ (dial->getValueInterface()->getCurrentValueAsString(), "Gain reduction 3.2 dB");
    EXPECT_TRUE (dial->getValueInterface()->isReadOnly());

    // The handler was made while the dial showed gain reduction and is kept on purpose: it has to
    // answer for the view chosen now, not for the one it was created in. No new levels are
    // published, so the input reading comes from those sent above.
    setPlain (processor, ParamIds::view, 0.0f);
    content.refreshMeters();
    EXPECT_EQ (dial->getValueInterface()->getCurrentValueAsString(), utf8 ("Input \xe2\x88\x92" "12.0 dBFS"));

    for (auto* meter : { &content.inMeter, &content.grMeter, &content.outMeter })
        EXPECT_TRUE (a11ytest::handlerOf (*meter)->getValueInterface()->isReadOnly());
}

// Every value interface moves its parameter, as one host gesture, and reads back as shown.
TEST_F (Accessibility, ValueInterfacesSetTheirParameters)
{
    SornEditor editor (processor);
    auto& c = editor.getContent();
    a11ytest::GestureCounter gestures (processor);

    // asText decides which setter is used and so whether text or number counts; the other one is a
    // filler. expected is the parameter's plain value afterwards, shown the text the interface
    // then reports.
    struct Case
    {
        juce::Component* control;
        const char* parameter;
        bool asText;
        double number;
        juce::String text;
        float expected;
        juce::String shown;
    };
    // The rows cover more than plain setting: 30 for the makeup is held at the top of its range,
    // 24, and "45" for the mix is accepted without its unit. They run in order on one processor,
    // and the check of the unknown choice at the end relies on the LIMIT row having left the
    // character at 2.
    const Case cases[] {
        { &c.pressKnob, ParamIds::press, false, 70.0, {}, 70.0f, "70" },
        { &c.makeupKnob, ParamIds::makeup, true, 0.0, "+9.5 dB", 9.5f, "+9.5 dB" },
        { &c.makeupKnob, ParamIds::makeup, false, 30.0, {}, 24.0f, "+24.0 dB" },
        { &c.warmthKnob, ParamIds::warmth, false, 12.0, {}, 12.0f, "12 %" },
        { &c.toneKnob, ParamIds::tone, false, -2.0, {}, -2.0f, utf8 ("DARK \xe2\x88\x92" "2") },
        { &c.mixKnob, ParamIds::mix, true, 0.0, "45", 45.0f, "45 %" },
        { &c.outputKnob, ParamIds::output, false, -3.5, {}, -3.5f, utf8 ("\xe2\x88\x92" "3.5 dB") },
        { &c.characterSelector, ParamIds::character, true, 0.0, "LIMIT", 2.0f, "LIMIT" },
        { &c.viewSelector, ParamIds::view, true, 0.0, "OUT", 2.0f, "OUT" },
        { &c.hpfToggle, ParamIds::hpf, true, 0.0, "Off", 0.0f, "Off" },
    };

    for (const auto& test : cases)
    {
        // The handler owns the value interface, so it must stay alive in this local as long as the
        // pointer below is used.
        auto handler = a11ytest::handlerOf (*test.control);
        auto* value = handler->getValueInterface();
        ASSERT_NE (value, nullptr) << test.parameter;
        EXPECT_FALSE (value->isReadOnly()) << test.parameter;

        gestures.reset();
        if (test.asText)
            value->setValueAsString (test.text);
        else
            value->setValue (test.number);

        EXPECT_FLOAT_EQ (plain (processor, test.parameter), test.expected) << test.parameter;
        EXPECT_EQ (value->getCurrentValueAsString(), test.shown) << test.parameter;
        EXPECT_EQ (gestures.begins, 1) << test.parameter;
        EXPECT_EQ (gestures.ends, 1) << test.parameter;
        // Equal counts of begins and ends would not reveal a value sent before the begin or after
        // the end; this count does.
        EXPECT_EQ (gestures.changesOutsideGesture, 0) << test.parameter;
    }

    // Knobs are ranged: a screen reader's increment is the knob's arrow step.
    auto press = a11ytest::handlerOf (c.pressKnob);
    const auto range = press->getValueInterface()->getRange();
    ASSERT_TRUE (range.isValid());
    EXPECT_EQ (range.getMinimumValue(), 0.0);
    EXPECT_EQ (range.getMaximumValue(), 100.0);
    EXPECT_EQ (range.getInterval(), 1.0);
    EXPECT_EQ (a11ytest::handlerOf (c.makeupKnob)->getValueInterface()->getRange().getInterval(), 0.5);

    // An unknown choice leaves the parameter alone.
    gestures.reset();
    // "LOUD" names no segment. The character keeps the 2 set by the table, and the host sees no
    // gesture for the failed attempt.
    a11ytest::handlerOf (c.characterSelector)->getValueInterface()->setValueAsString ("LOUD");
    EXPECT_FLOAT_EQ (plain (processor, ParamIds::character), 2.0f);
    EXPECT_EQ (gestures.begins, 0);
}

TEST_F (Accessibility, ActionsPressButtonsAndFlipSwitches)
{
    SornEditor editor (processor);
    auto& c = editor.getContent();
    a11ytest::GestureCounter gestures (processor);

    // The switch is on in a new processor, so one toggle takes it to 0.
    a11ytest::handlerOf (c.hpfToggle)->getActions().invoke (juce::AccessibilityActionType::toggle);
    EXPECT_EQ (plain (processor, ParamIds::hpf), 0.0f);
    EXPECT_EQ (gestures.begins, 1);

    // The callbacks are replaced by counters, so this checks the way from the action to onClick
    // and opens no menu. What the next button really does is checked with the keys further down.
    int menus = 0, steps = 0;
    c.header.presetBox.onClick = [&] { ++menus; };
    c.header.nextButton.onClick = [&] { ++steps; };
    EXPECT_TRUE (a11ytest::handlerOf (c.header.presetBox)->getActions().invoke (juce::AccessibilityActionType::showMenu));
    EXPECT_TRUE (a11ytest::handlerOf (c.header.nextButton)->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (menus, 1);
    EXPECT_EQ (steps, 1);

    auto theme = a11ytest::handlerOf (c.header.themeToggle);
    // The theme switch keeps its real callback, so the press changes the global flag and writes
    // the file, both of which TearDown undoes. The handler made before the press must report the
    // new state.
    EXPECT_TRUE (theme->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (zem::lightTheme.load());
    EXPECT_TRUE (theme->getCurrentState().isChecked());
    EXPECT_EQ (zem::themeFile().loadFileAsString(), "light");
}

// Key presses go to the control that has the keyboard; each one that changes a
// parameter is one complete host gesture.
TEST_F (Accessibility, KeysChangeParametersOneGestureEach)
{
    SornEditor editor (processor);
    auto& c = editor.getContent();
    a11ytest::GestureCounter gestures (processor);

    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    // Each row stands alone: the parameter is put to start, the key is sent to the control, and
    // expected is the plain value that results.
    struct Case
    {
        juce::Component* control;
        const char* parameter;
        float start;
        K key;
        float expected;
    };
    // Arrows go to the next step of the grid instead of adding a step: from 45.3, Up gives 46 and
    // Down gives 45. Shift or Ctrl makes the step 0.1. The page keys move 5 for the press, 3 for
    // the makeup and 2 for the tone, and stop at the range's end, so 98 goes to 100 and not 103.
    // The character selector wraps round instead: Left from 0 gives 2 and Down from 2 gives 0.
    const Case cases[] {
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::upKey), 46.0f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::rightKey), 46.0f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::downKey), 44.0f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::leftKey), 44.0f },
        { &c.pressKnob, ParamIds::press, 45.3f, K (K::upKey), 46.0f },
        { &c.pressKnob, ParamIds::press, 45.3f, K (K::downKey), 45.0f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::upKey, shift, 0), 45.1f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::downKey, ctrl, 0), 44.9f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::pageUpKey), 50.0f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::pageDownKey), 40.0f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::homeKey), 0.0f },
        { &c.pressKnob, ParamIds::press, 45.0f, K (K::endKey), 100.0f },
        { &c.pressKnob, ParamIds::press, 98.0f, K (K::pageUpKey), 100.0f },
        { &c.makeupKnob, ParamIds::makeup, 6.0f, K (K::upKey), 6.5f },
        { &c.makeupKnob, ParamIds::makeup, 6.0f, K (K::downKey, shift, 0), 5.9f },
        { &c.makeupKnob, ParamIds::makeup, 6.0f, K (K::pageUpKey), 9.0f },
        { &c.toneKnob, ParamIds::tone, 0.0f, K (K::upKey), 1.0f },
        { &c.toneKnob, ParamIds::tone, 0.0f, K (K::pageDownKey), -2.0f },
        { &c.outputKnob, ParamIds::output, 0.0f, K (K::downKey), -0.5f },
        { &c.outputKnob, ParamIds::output, 0.0f, K (K::homeKey), -12.0f },
        { &c.warmthKnob, ParamIds::warmth, 30.0f, K (K::endKey), 100.0f },
        { &c.mixKnob, ParamIds::mix, 100.0f, K (K::downKey), 99.0f },
        { &c.characterSelector, ParamIds::character, 0.0f, K (K::rightKey), 1.0f },
        { &c.characterSelector, ParamIds::character, 0.0f, K (K::leftKey), 2.0f },
        { &c.characterSelector, ParamIds::character, 2.0f, K (K::downKey), 0.0f },
        { &c.characterSelector, ParamIds::character, 1.0f, K (K::upKey), 0.0f },
        { &c.characterSelector, ParamIds::character, 0.0f, K (K::endKey), 2.0f },
        { &c.viewSelector, ParamIds::view, 1.0f, K (K::leftKey), 0.0f },
        { &c.viewSelector, ParamIds::view, 1.0f, K (K::homeKey), 0.0f },
        { &c.hpfToggle, ParamIds::hpf, 1.0f, K (K::spaceKey), 0.0f },
        { &c.hpfToggle, ParamIds::hpf, 0.0f, K (K::returnKey), 1.0f },
    };

    for (const auto& test : cases)
    {
        const auto label = juce::String (test.parameter) + " from " + juce::String (test.start) + " with "
                           + test.key.getTextDescription();
        // The start value is sent without a gesture, so it has to come before the reset; counted,
        // it would show up as a change outside a gesture.
        setPlain (processor, test.parameter, test.start);
        gestures.reset();

        EXPECT_TRUE (test.control->keyPressed (test.key)) << label;
        // A tolerance is needed because the value passes through the parameter's 0 to 1 range as a
        // float, and a step of 0.1 has no exact float.
        EXPECT_NEAR (plain (processor, test.parameter), test.expected, 1.0e-4f) << label;
        EXPECT_EQ (gestures.begins, 1) << label;
        EXPECT_EQ (gestures.ends, 1) << label;
        // How often the value is notified within the gesture is left open; that it is one gesture
        // is not.
        EXPECT_GE (gestures.changes, 1) << label;
        EXPECT_EQ (gestures.changesOutsideGesture, 0) << label;
    }
}

TEST_F (Accessibility, KeysThatChangeNothingMakeNoGestureAndOthersPassThrough)
{
    SornEditor editor (processor);
    auto& c = editor.getContent();
    a11ytest::GestureCounter gestures (processor);
    using K = juce::KeyPress;

    // Both controls are put at the end their keys push towards, and the reset drops the changes
    // this makes.
    setPlain (processor, ParamIds::press, 100.0f);
    setPlain (processor, ParamIds::character, 0.0f);
    gestures.reset();
    // The key still counts as handled though nothing moves, so it does not travel on to the window
    // or the host.
    EXPECT_TRUE (c.pressKnob.keyPressed (K (K::endKey)));
    EXPECT_TRUE (c.pressKnob.keyPressed (K (K::upKey)));
    EXPECT_TRUE (c.characterSelector.keyPressed (K (K::homeKey)));
    EXPECT_EQ (gestures.begins, 0) << "already at the end: no empty gesture for the host's undo";

    // Tab, letters and Alt+arrows are left to the window and the host.
    for (auto* control : a11ytest::tabOrder (c))
    {
        // False means the control did not use the key, which leaves it to the parent components.
        // The Alt case matters most for the knobs, which do use a plain Up, so they have to look
        // at the modifiers.
        EXPECT_FALSE (control->keyPressed (K (K::tabKey))) << control->getTitle();
        EXPECT_FALSE (control->keyPressed (K ('a'))) << control->getTitle();
        EXPECT_FALSE (control->keyPressed (K (K::upKey, juce::ModifierKeys::altModifier, 0))) << control->getTitle();
    }
    EXPECT_EQ (gestures.begins, 0);
}

TEST_F (Accessibility, ReturnAndSpacePressTheHeaderControls)
{
    SornEditor editor (processor);
    auto& h = editor.getContent().header;
    using K = juce::KeyPress;

    int menus = 0, appMenus = 0;
    // The two menu callbacks become counters so no menu opens. The preset arrows and the theme
    // switch keep their own callbacks and are judged by their real effect.
    h.presetBox.onClick = [&] { ++menus; };
    h.menuButton.onClick = [&] { ++appMenus; };

    EXPECT_TRUE (h.presetBox.keyPressed (K (K::returnKey)));
    EXPECT_TRUE (h.presetBox.keyPressed (K (K::spaceKey)));
    EXPECT_EQ (menus, 2) << "Return and Space open the preset menu";
    EXPECT_FALSE (h.presetBox.keyPressed (K (K::returnKey, juce::ModifierKeys::ctrlModifier, 0)));

    EXPECT_TRUE (h.nextButton.keyPressed (K (K::returnKey)));
    // A new processor starts on "Default", so one step forward lands on factory preset 1. The
    // manager and the box are both checked, as either could change without the other.
    EXPECT_EQ (processor.presetManager.currentName.get(), processor.presetManager.factoryPresets[1].name);
    EXPECT_EQ (h.presetBox.shownName, processor.presetManager.factoryPresets[1].name);
    EXPECT_TRUE (h.prevButton.keyPressed (K (K::spaceKey)));
    EXPECT_EQ (h.presetBox.shownName, "Default");

    EXPECT_TRUE (h.menuButton.keyPressed (K (K::spaceKey)));
    EXPECT_EQ (appMenus, 1);

    EXPECT_TRUE (h.themeToggle.keyPressed (K (K::returnKey)));
    EXPECT_TRUE (zem::lightTheme.load());
    EXPECT_TRUE (h.themeToggle.keyPressed (K (K::spaceKey)));
    EXPECT_FALSE (zem::lightTheme.load());
}

TEST_F (Accessibility, TabVisitsTheControlsInReadingOrder)
{
    SornEditor editor (processor);
    const auto expected = a11ytest::tabOrder (editor.getContent());

    // This is JUCE's own traverser, so the list holds the components that accept keyboard focus.
    // One that accepts it without being in the expected list makes the sizes differ.
    juce::KeyboardFocusTraverser traverser;
    const auto all = traverser.getAllComponents (&editor);
    ASSERT_EQ (all.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (all[i], expected[i]) << i << ": " << all[i]->getTitle();

    // Neighbouring pairs are checked in both directions, 13 pairs for the 14 controls. Writing i +
    // 1 on the left avoids size() - 1, which would wrap round for an empty list.
    for (size_t i = 0; i + 1 < expected.size(); ++i)
    {
        EXPECT_EQ (traverser.getNextComponent (expected[i]), expected[i + 1]) << "Tab from " << expected[i]->getTitle();
        EXPECT_EQ (traverser.getPreviousComponent (expected[i + 1]), expected[i]) << "Shift+Tab from " << expected[i + 1]->getTitle();
    }
    EXPECT_EQ (traverser.getNextComponent (expected.back()), nullptr) << "Tab after the last control wraps to the first";
}

TEST_F (Accessibility, EveryElementHasATooltipThatIsItsDescription)
{
    SornEditor editor (processor);
    // With the editor as its parent, the tooltip window shows its tips inside the editor and not
    // as a desktop window of its own.
    EXPECT_EQ (editor.getTooltipWindow().getParentComponent(), &editor);

    const auto tree = a11ytest::walk (editor);
    // Without this an empty tree would pass, as the loop would have nothing to check.
    ASSERT_FALSE (tree.elements.empty());
    for (const auto& element : tree.elements)
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (element.component);
        ASSERT_NE (client, nullptr) << element.handler->getTitle();
        EXPECT_TRUE (client->getTooltip().isNotEmpty()) << element.handler->getTitle();
        // Mouse users and screen reader users have to get the same words, so the description may
        // not drift from the tip.
        EXPECT_EQ (client->getTooltip(), element.handler->getDescription()) << element.handler->getTitle();
    }

    // Over a knob's face the mouse is over its slider: the same tip shows there.
    auto& c = editor.getContent();
    for (auto* knob : { &c.pressKnob, &c.makeupKnob, &c.warmthKnob, &c.toneKnob, &c.mixKnob, &c.outputKnob })
    {
        EXPECT_EQ (knob->getSlider().getTooltip(), knob->getTooltip());
        EXPECT_TRUE (knob->getTooltip().contains ("Double-click")) << knob->getTitle();
    }
    EXPECT_TRUE (c.pressKnob.getTooltip().contains (utf8 ("0 dB at 0 to \xe2\x88\x92" "42 dB at 100")));
}

// The focus ring: drawn only while a control holds focus that came from the
// keyboard, inside the control, in the accent; the window otherwise paints as
// it does without it, pixel for pixel.
class FocusRingSnapshot : public Accessibility,
                          public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

// Compares two pictures of the same size and returns the number of differing pixels. outside
// counts those beyond the rectangle, so with an empty rectangle it equals the result; accent
// counts those near the accent colour in b, so the picture with the ring has to come second. Both
// are reset on entry, which lets callers reuse their variables.
int countDifferent (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> inside, int& outside, int& accent)
{
    const juce::Colour accentColour (0xffffa53a);
    int different = 0;
    outside = accent = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
            if (pa == pb)
                continue;
            ++different;
            if (! inside.contains (x, y))
                ++outside;
            if (editortest::near (pb, accentColour, 40))
                ++accent;
        }
    return different;
}

TEST_P (FocusRingSnapshot, OnlyKeyboardFocusChangesThePicture)
{
    const auto [width, light] = GetParam();
    editortest::ThemeGuard theme (light);
    // The flag and the file are set alike before the editor is built, so it gets the theme under
    // test from whichever of the two it reads.
    zem::lightTheme = light;
    zem::writeThemeFile();

    SornEditor editor (processor);
    editor.setSize (width, zem::heightForWidth (width));
    auto& content = editor.getContent();

    // The reference for the later comparisons, so it has to be taken before a control has been
    // given focus.
    const auto before = testsupport::render (editor);

    // Mouse focus, then a keyboard ring that comes and goes, leave the picture as it was.
    for (auto* control : a11ytest::tabOrder (content))
    {
        // Without a window there is no real focus to move, so the callbacks are called directly
        // with the cause JUCE would pass.
        control->focusGained (juce::Component::focusChangedByMouseClick);
        control->focusLost (juce::Component::focusChangedDirectly);
    }
    content.pressKnob.focusGained (juce::Component::focusChangedByTabKey);
    content.pressKnob.focusLost (juce::Component::focusChangedByTabKey);
    // This one is still focused while the picture is taken: focus held by the mouse must not paint
    // a ring either, not just leave no trace afterwards.
    content.hpfToggle.focusGained (juce::Component::focusChangedByMouseClick);
    const auto after = testsupport::render (editor);
    int outside = 0, accent = 0;
    EXPECT_EQ (countDifferent (before, after, {}, outside, accent), 0) << "no keyboard focus: the picture is unchanged";
    content.hpfToggle.focusLost (juce::Component::focusChangedDirectly);

    // The drawing of the rings is checked at the design width only. The pixel counts of 60 and 30
    // below are tied to that size, and the pass renders the window once per control.
    if (width != 1100)
        return;

    for (auto* control : a11ytest::tabOrder (content))
    {
        control->focusGained (juce::Component::focusChangedByTabKey);
        const auto focused = testsupport::render (editor);
        // Released before the comparison, so that the next control's picture holds one ring.
        control->focusLost (juce::Component::focusChangedByTabKey);

        // The editor is not scaled itself: its coordinates are the picture's pixels.
        const auto area = editor.getLocalArea (control, control->getLocalBounds().toFloat()).getSmallestIntegerContainer();
        const auto different = countDifferent (before, focused, area, outside, accent);
        EXPECT_GT (different, 60) << control->getTitle() << ": a ring shows";
        EXPECT_EQ (outside, 0) << control->getTitle() << ": only inside the control";
        EXPECT_GT (accent, 30) << control->getTitle() << ": in the accent";
        // The saved picture takes in 8 pixels around the control to show the ring in its
        // surroundings, cut off at the window's edge.
        editortest::savePng (focused.getClippedImage (area.expanded (8).getIntersection (focused.getBounds())),
                             "focus-ring-" + control->getTitle().removeCharacters (" ") + (light ? "-light" : "-dark"));
    }

    const auto unfocused = testsupport::render (editor);
    EXPECT_EQ (countDifferent (before, unfocused, {}, outside, accent), 0) << "the ring goes with the focus";
}

// Three widths times two themes give six tests. The generator builds names such as "660Dark", as a
// test name may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P (Scales, FocusRingSnapshot,
                          ::testing::Combine (::testing::Values (660, 1100, 1760), ::testing::Bool()),
                          [] (const auto& testInfo)
                          {
                              return std::to_string (std::get<0> (testInfo.param)) + (std::get<1> (testInfo.param) ? "Light" : "Dark");
                          });

TEST_F (Accessibility, FocusRingFollowsWhereTheFocusCameFrom)
{
    SornEditor editor (processor);
    auto& knob = editor.getContent().pressKnob;
    using F = juce::Component;

    // The steps build on one another: the knob remembers whether keyboard or mouse reached it
    // last, and each step starts from what the one before left. Reordering them changes what is
    // checked.
    knob.focusGained (F::focusChangedByTabKey);
    EXPECT_TRUE (knob.isShowingFocusRing());
    knob.focusLost (F::focusChangedDirectly);
    EXPECT_FALSE (knob.isShowingFocusRing()) << "window deactivated";
    // focusChangedDirectly does not tell keyboard from mouse, so the knob has to go by how it was
    // reached before.
    knob.focusGained (F::focusChangedDirectly);
    EXPECT_TRUE (knob.isShowingFocusRing()) << "focus handed back to a control the keyboard reached";

    // A single click without a drag, made by hand, with the slider as its component because that
    // is where a real click on the knob's face lands.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &knob.getSlider(), &knob.getSlider(), juce::Time::getCurrentTime(), {},
                                  juce::Time::getCurrentTime(), 1, false);
    knob.mouseDown (click); // the knob listens to its slider's mouse
    EXPECT_FALSE (knob.isShowingFocusRing()) << "a click on the focused knob";
    knob.focusLost (F::focusChangedDirectly);
    knob.focusGained (F::focusChangedDirectly);
    EXPECT_FALSE (knob.isShowingFocusRing()) << "focus handed back to a control the mouse reached";

    knob.focusGained (F::focusChangedByMouseClick);
    EXPECT_FALSE (knob.isShowingFocusRing());
    // The focus came from the mouse, and a key press alone has to bring the ring back.
    EXPECT_TRUE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (knob.isShowingFocusRing()) << "working it from the keyboard shows where the keys go";
}

// WCAG 2 relative luminance and contrast ratio.
double luminance (juce::Colour c)
{
    // Turns an 8-bit sRGB channel into linear light: 0 gives 0 and 255 gives 1, with a straight
    // line near black and a power curve above. The weights below add up to 1, so white has a
    // luminance of 1.
    auto channel = [] (juce::uint8 v)
    {
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    // The lighter colour goes on top whatever the order of the arguments, so the ratio is at least
    // 1; black against white gives 1.05 / 0.05 = 21. The 0.05 also keeps the division valid for
    // black.
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

class SwitchContrast : public Accessibility,
                       public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

// The high-pass switch off, on its panel: its edge and thumb stand at least 3:1
// from the panel around them (WCAG's figure for a control's parts), measured in
// the rendered window.
TEST_P (SwitchContrast, OffStateStandsOutFromItsPanel)
{
    const auto [width, light] = GetParam();
    editortest::ThemeGuard theme (light);
    zem::lightTheme = light;
    zem::writeThemeFile();
    // Switched off before the editor exists, so its first picture shows the off state.
    setPlain (processor, ParamIds::hpf, 0.0f);

    SornEditor editor (processor);
    editor.setSize (width, zem::heightForWidth (width));
    const auto image = testsupport::render (editor);
    editortest::savePng (image, "switch-off-" + juce::String (width) + (light ? "-light" : "-dark"));

    // Probe points are given in the 1100-wide design and scaled to the picture. At 660 the factor
    // is 0.6, so (53, 609) becomes (31.8, 365.4) and reads pixel (31, 365).
    const auto s = (float) width / 1100.0f;
    auto at = [&] (float x, float y) { return image.getPixelAt ((int) std::floor (x * s), (int) std::floor (y * s)); };

    // The switch sits at (44, 598), 22 high: track (0, 2, 34, 18), thumb centred at (9, 11).
    const auto panel = at (82.0f, 609.0f);
    // The thumb's centre is 44 + 9 = 53 across and 598 + 11 = 609 down. The panel probe at 82 lies
    // 4 beyond the track's end at 44 + 34 = 78 and at the same height, so the panel's vertical
    // gradient does not affect the comparison.
    const auto thumb = at (53.0f, 609.0f);
    const auto& palette = zem::palette();
    // Guards the measurement: if the layout moves, the probe could hit something else and the
    // ratio would mean nothing. The expected colour lies 112 / 152, about 74 %, of the way down
    // the panel's gradient.
    EXPECT_TRUE (editortest::colourNear (panel, palette.panelTop.interpolatedWith (palette.panelBottom, 112.0f / 152.0f), 4))
        << "the probe beside the switch is on the panel";
    EXPECT_GE (contrast (thumb, panel), 3.0) << thumb.toDisplayString (true) << " on " << panel.toDisplayString (true);

    // The track's edge, where it is a full pixel wide (at the design scale).
    if (width == 1100)
    {
        // Row 600 is the top of the track, 598 + 2, and column 60 is near its middle, away from
        // the rounded ends and the thumb.
        const auto edge = at (60.0f, 600.0f);
        EXPECT_GE (contrast (edge, panel), 3.0) << edge.toDisplayString (true);
    }

    // The same from the palette, for the whole height of the bottom panel.
    for (const auto panelColour : { palette.panelTop, palette.panelBottom })
        EXPECT_GE (contrast (palette.textSecondary, panelColour), 3.0);
}

INSTANTIATE_TEST_SUITE_P (Scales, SwitchContrast,
                          ::testing::Combine (::testing::Values (660, 1100, 1760), ::testing::Bool()),
                          [] (const auto& testInfo)
                          {
                              return std::to_string (std::get<0> (testInfo.param)) + (std::get<1> (testInfo.param) ? "Light" : "Dark");
                          });

// JUCE builds the tree a screen reader walks only for a component in a desktop
// window: this puts the editor in one and compares JUCE's own tree (on Windows
// backed by UI Automation) with the headless walk above. The window checks run
// it on a private X server (scripts/tests/editor-window-test.sh), the Windows
// step under Wine.
class AccessibilityOnDisplay : public Accessibility
{
protected:
    void SetUp() override
    {
        // Both conditions are needed: ordinary runs outside Windows set DISPLAY to "none", which
        // is not empty, so it is the empty display list that turns them away. The list is not
        // asked for when DISPLAY is unset.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
            || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // The window check sets this variable, so there a lost display is a failure and not a
            // skipped test that looks like success.
            if (juce::SystemStats::getEnvironmentVariable ("ZEM_REQUIRE_DISPLAY", {}).isNotEmpty())
                FAIL() << "no display";
            GTEST_SKIP() << "needs a display";
        }
#if defined(__linux__)
        // A bare X server answers JUCE's window-state queries with errors that
        // Xlib's default handler would end the process on.
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        // RTLD_NOLOAD returns a handle only if the library is already in the process, so the test
        // does not bring in X11 by itself. The function types use void pointers in place of Xlib's
        // own types, and the handler stays installed for the rest of the run.
        if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
            if (auto* set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
#endif
        // This override replaces the base's SetUp, so the clean-up has to be called by hand.
        Accessibility::SetUp();
    }
};

TEST_F (AccessibilityOnDisplay, JuceTreeMatchesTheWindow)
{
    SornEditor editor (processor);
    editor.setVisible (true);
    // JUCE hands out its handlers once the editor is in a window, so this has to come before the
    // tree is asked for; the pending messages are delivered first so that the window has settled.
    editor.addToDesktop (0);
    editortest::deliverPendingMessages();

    auto* root = editor.getAccessibilityHandler();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTitle(), "ZEM-SORN");

    const auto expected = a11ytest::walk (editor);
    const auto children = root->getChildren();
    // Fatal, as the loop reads both lists with one index.
    ASSERT_EQ (children.size(), expected.elements.size());
    for (size_t i = 0; i < children.size(); ++i)
    {
        // The two trees hold separate handler objects, so elements are matched by the component
        // they stand for.
        EXPECT_EQ (&children[i]->getComponent(), expected.elements[i].component) << i;
        EXPECT_EQ (children[i]->getRole(), expected.elements[i].handler->getRole()) << i;
        EXPECT_EQ (children[i]->getTitle(), expected.elements[i].handler->getTitle()) << i;
        // Only the choices have children: a radio button per segment.
        const auto grandchildren = children[i]->getChildren();
        const auto* choice = dynamic_cast<zem::Segmented*> (expected.elements[i].component);
        EXPECT_EQ (grandchildren.size(), choice != nullptr ? 3u : 0u) << i;
        for (size_t k = 0; k < grandchildren.size(); ++k)
            EXPECT_EQ (grandchildren[k]->getRole(), Role::radioButton) << i << "/" << k;
    }

    // A value set through JUCE's handler reaches the parameter and the knob's text.
    auto* press = editor.getContent().pressKnob.getAccessibilityHandler();
    ASSERT_NE (press, nullptr);
    // This goes through the handler JUCE keeps for the knob in the window, not through one made by
    // the test.
    press->getValueInterface()->setValue (62.0);
    EXPECT_FLOAT_EQ (plain (processor, ParamIds::press), 62.0f);
    EXPECT_EQ (editor.getContent().pressKnob.getValueText(), "62");

    editor.removeFromDesktop();
}
} // namespace
