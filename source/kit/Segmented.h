#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/Accessibility.h"

#include <memory>
#include <vector>

namespace zem
{
// Row of segments bound to a choice parameter; the selected one is drawn in the accents.
// The arrow keys move the choice (wrapping round), Home and End pick the first and last.
// To accessibility clients it is a group of radio buttons, one per segment, holding the
// chosen label as its value; the row itself is the one keyboard focus stop.
class Segmented : public FocusRingComponent,
                  public juce::SettableTooltipClient
{
public:
    Segmented (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::StringArray items);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

    int getSelectedIndex() const noexcept { return selectedIndex; }

    // Picks item i (limited to the items) as one host gesture.
    void select (int index);

    bool keyPressed (const juce::KeyPress& key) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Left edge and width of segment i in a control of the given size.
    static juce::Rectangle<float> segmentBounds (int index, int numItems, float width, float height);

    // A segment as accessibility clients see it: a radio button that draws nothing and takes no clicks.
    class SegmentElement : public juce::Component
    {
    public:
        SegmentElement (Segmented& owner, int position);
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        Segmented& row;
        int index;
    };

    SegmentElement& getSegmentElement (int index) { return *segmentElements[(size_t) index]; }

private:

    juce::StringArray items;
    juce::RangedAudioParameter* parameter;
    int selectedIndex = 0;
    // Absent when the state holds no such parameter: the control then shows item 0 and ignores clicks.
    std::unique_ptr<juce::ParameterAttachment> attachment;
    std::vector<std::unique_ptr<SegmentElement>> segmentElements;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};
} // namespace zem
