#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/Accessibility.h"

#include <functional>

namespace zem
{
// Scale of every knob face: 270 degrees, from -135 to +135, 0 at twelve o'clock.
constexpr float knobStartAngle = -2.3561945f;
constexpr float knobSweep = 4.712389f;

// One knob face (ticks, track, value arc, body, cap, pointer, dot) filling `bounds`.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion,
               bool bipolar, bool highlighted, bool enabled);

// Rotary knob bound to a parameter, with a caption, the value as text and optional end labels.
// It takes the keyboard focus itself (the slider inside stays out of the focus order and out
// of the accessibility tree): arrows step, Shift or Ctrl steps finer, Page Up/Down steps
// coarsely, Home and End go to the ends; each key press is one host gesture.
class Knob : public FocusRingComponent,
             public juce::SettableTooltipClient
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, juce::String parameterID, juce::String label,
          int size, std::function<juce::String (float)> valueToText, bool bipolar,
          juce::String minLabel, juce::String maxLabel);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::String getValueText() const;

    // Keyboard and screen-reader steps, in the parameter's units. By default a
    // hundredth of the range, a tenth of that, and a tenth of the range.
    struct Steps
    {
        double step, fine, coarse;
    };
    void setSteps (Steps newSteps) noexcept { steps = newSteps; }
    Steps getSteps() const noexcept { return steps; }

    // Moves the knob to a value (limited and snapped to the range) as one host
    // gesture; false when the value would not change.
    bool setValueAsGesture (double newValue);

    // The tooltip also shows over the face, which the slider covers.
    void setTooltip (const juce::String& newTooltip) override;

    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::RangedAudioParameter* parameter;
    juce::String label;
    std::function<juce::String (float)> valueToText;
    juce::String minLabel;
    juce::String maxLabel;
    int size;
    juce::Slider slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    Steps steps {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace zem
