#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/Accessibility.h"

#include <functional>

namespace zem
{
// Moon/sun switch that flips the kit theme, stores it and tells its owner. Space or Return
// flips it; to accessibility clients it is a switch that is on in the light theme.
class ThemeToggle : public FocusRingComponent,
                    public juce::SettableTooltipClient
{
public:
    ThemeToggle();

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;

    // Flips and stores the theme, then tells the owner.
    void flip();

    bool keyPressed (const juce::KeyPress& key) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static juce::Rectangle<float> moonSegment (float width, float height);
    static juce::Rectangle<float> sunSegment (float width, float height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemeToggle)
};
} // namespace zem
