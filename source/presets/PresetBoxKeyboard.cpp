/*
 * Gives PresetBox its keyboard and accessibility behaviour, with activation keys and both
 * accessibility actions calling the same onClick as a mouse release.
 */
#include "PresetBox.h"

namespace zem
{
bool PresetBox::keyPressed (const juce::KeyPress& key)
{
    return focusRing.handleActivationKey (key, [this] { if (onClick) onClick(); });
}

void PresetBox::paintFocusRing (juce::Graphics& g)
{
    // paint calls this last, so the ring lies on top of the frame and the text.
    if (focusRing.isShown())
        drawFocusRing (g, getLocalBounds().toFloat().reduced (1.0f), 8.5f);
}

std::unique_ptr<juce::AccessibilityHandler> PresetBox::createAccessibilityHandler()
{
    // A combo box whose value is the shown preset; it opens the menu and is set through it.
    auto open = [this]
    {
        if (onClick)
            onClick();
    };
    auto actions = juce::AccessibilityActions()
                       .addAction (juce::AccessibilityActionType::press, open)
                       .addAction (juce::AccessibilityActionType::showMenu, open);
    // TextValue gets a getter and no setter here, unlike the one in Toggle. The getter returns
    // shownName when asked, so a client hears the current name without the "*" that shownText
    // adds.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::comboBox, std::move (actions),
                                                         juce::AccessibilityHandler::Interfaces {
                                                             std::make_unique<TextValue> ([this] { return shownName; }) });
}
} // namespace zem
