#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/Accessibility.h"

#include <functional>

namespace zem
{
// Small square button with a drawn icon: a chevron or a gear.
// Space or Return presses it.
class IconButton : public FocusRingComponent,
                   public juce::SettableTooltipClient
{
public:
    enum Kind
    {
        chevronLeft = 0,
        chevronRight = 1,
        gear = 2
    };

    explicit IconButton (int kind);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void()> onClick;

    // The button's drawing for a size, icon kind and hover state.
    static void drawButton (juce::Graphics& g, float width, float height, int iconKind, bool hovered);

private:
    int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace zem
