#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zem
{
// Row of segments bound to a choice parameter; the selected one is drawn in the accents.
class Segmented : public juce::Component
{
public:
    Segmented (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::StringArray items);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }

    // Left edge and width of segment i in a control of the given size.
    static juce::Rectangle<float> segmentBounds (int index, int numItems, float width, float height);

private:
    juce::StringArray items;
    juce::RangedAudioParameter* parameter;
    int selectedIndex = 0;
    // Absent when the state holds no such parameter: the control then shows item 0 and ignores clicks.
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};
} // namespace zem
