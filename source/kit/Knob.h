#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, juce::String parameterID, juce::String label,
          int size, std::function<juce::String (float)> valueToText, bool bipolar,
          juce::String minLabel, juce::String maxLabel);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::String getValueText() const;

private:
    juce::RangedAudioParameter* parameter;
    juce::String label;
    std::function<juce::String (float)> valueToText;
    juce::String minLabel;
    juce::String maxLabel;
    int size;
    juce::Slider slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace zem
