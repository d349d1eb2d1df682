#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zem
{
// Linear gain to the meter's 0..1 scale over a floor in dB.
float meterProportion (float gain, float floorDb);

// Vertical segmented bar meter with a caption; shows values its owner has already scaled to 0..1.
// To accessibility clients it is a read-only value in the words of `valueText`, which the
// owner sets (the meter knows only proportions).
class Meter : public juce::Component,
              public juce::SettableTooltipClient
{
public:
    enum Kind
    {
        signal = 0,
        gainReduction = 1
    };

    Meter (int kind, juce::String label);

    // Takes levels that move by more than 0.004; repaints only the segments
    // whose light or peak mark changes.
    void setLevels (float newLevel, float newPeak);

    void paint (juce::Graphics& g) override;

    // Height, in the meter's coordinates, of the centre of the segment that a level
    // (0..1) lights last, between segments where the level falls between two.
    float levelCentreY (float proportion) const noexcept;

    float getLevel() const noexcept { return level; }

    std::function<juce::String()> valueText;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    float getPeak() const noexcept { return peak; }

private:
    int segmentCount() const noexcept;
    // The segment's rounded rectangle; the peak mark sits inside it.
    juce::Rectangle<float> segmentBounds (int i) const noexcept;
    bool isLit (int i, float atLevel) const noexcept;
    int peakSegment (float atPeak) const noexcept;

    int kind;
    juce::String label;
    float level = 0.0f;
    float peak = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};
} // namespace zem
