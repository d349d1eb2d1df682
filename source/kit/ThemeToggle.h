#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zem
{
// Moon/sun switch that flips the kit theme, stores it and tells its owner.
class ThemeToggle : public juce::Component
{
public:
    ThemeToggle();

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;

    static juce::Rectangle<float> moonSegment (float width, float height);
    static juce::Rectangle<float> sunSegment (float width, float height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeToggle)
};
} // namespace zem
