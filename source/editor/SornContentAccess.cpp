#include "SornContent.h"

#include "ControlTexts.h"
#include "kit/Accessibility.h"

namespace
{
void describe (juce::Component& component, const ControlTexts::Text& text)
{
    zem::describe (component, text.name, text.help);
}
} // namespace

std::unique_ptr<juce::AccessibilityHandler> SornContent::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

void SornContent::setUpAccessibility()
{
    describe (header.presetBox, ControlTexts::preset());
    describe (header.prevButton, ControlTexts::previousPreset());
    describe (header.nextButton, ControlTexts::nextPreset());
    describe (header.themeToggle, ControlTexts::theme());
    describe (header.menuButton, ControlTexts::appMenu());
    describe (pressKnob, ControlTexts::press());
    describe (dial, ControlTexts::dial());
    describe (viewSelector, ControlTexts::meterView());
    describe (makeupKnob, ControlTexts::makeup());
    describe (characterSelector, ControlTexts::character());
    describe (hpfToggle, ControlTexts::highPass());
    describe (warmthKnob, ControlTexts::warmth());
    describe (toneKnob, ControlTexts::tone());
    describe (mixKnob, ControlTexts::mix());
    describe (outputKnob, ControlTexts::output());
    describe (inMeter, ControlTexts::inputMeter());
    describe (grMeter, ControlTexts::reductionMeter());
    describe (outMeter, ControlTexts::outputMeter());

    // A click on the page or a reading leaves the keyboard where it was (JUCE would
    // hand it to the first control).
    for (auto* surface : std::initializer_list<juce::Component*> { this, &header, &dial })
        surface->setMouseClickGrabsKeyboardFocus (false);

    // Reading order (and Tab order among those that take the keyboard): the header,
    // the press column, the dial with its view, makeup, then the bottom row left to right.
    int order = 0;
    for (auto* child : std::initializer_list<juce::Component*> { &header, &pressKnob, &dial, &viewSelector, &makeupKnob,
                                                                 &characterSelector, &hpfToggle, &warmthKnob, &toneKnob,
                                                                 &mixKnob, &outputKnob, &inMeter, &grMeter, &outMeter })
        child->setExplicitFocusOrder (++order);

    // Steps the knobs' texts can show: half decibels, whole tone steps.
    makeupKnob.setSteps ({ 0.5, 0.1, 3.0 });
    outputKnob.setSteps ({ 0.5, 0.1, 3.0 });
    toneKnob.setSteps ({ 1.0, 1.0, 2.0 });

    inMeter.valueText = [this] { return ControlTexts::levelReading ("Input", ballistics.inputLevel()); };
    grMeter.valueText = [this] { return ControlTexts::reductionReading (ballistics.reductionDb()); };
    outMeter.valueText = [this] { return ControlTexts::levelReading ("Output", ballistics.outputLevel()); };
}
