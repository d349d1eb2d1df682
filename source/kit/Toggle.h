#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/Accessibility.h"

namespace zem
{
// Pill switch with a caption, bound to an on/off parameter. Space or Return flips it.
class Toggle : public FocusRingComponent,
               public juce::SettableTooltipClient
{
public:
    Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String label);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool getIsOn() const noexcept { return isOn; }

    // Flips the parameter as one host gesture.
    void flip();

    bool keyPressed (const juce::KeyPress& key) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String label;
    bool isOn = false;
    // Absent when the state holds no such parameter: the switch then stays off and inert.
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace zem
