#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zem
{
// Whether a control shows its focus ring: only while it holds focus that came
// from the keyboard. A mouse click hides it; focus handed back directly (the
// window reactivated, a menu closed) shows it again only if the keyboard
// brought it last time. The control is repainted whenever the ring appears or
// goes away; its focus and mouse-down overrides only pass the events on.
class FocusRing
{
public:
    explicit FocusRing (juce::Component& control) noexcept : owner (control) {}

    void gained (juce::Component::FocusChangeType cause);
    void lost();
    void mouseDown();
    // A key used on the control: the keyboard is what the user works with.
    void keyUsed();

    // Return or Space runs the action (a press or a flip); false for any other key.
    template <typename Action>
    bool handleActivationKey (const juce::KeyPress& key, Action&& action);

    bool isShown() const noexcept { return shown; }

private:
    void set (bool show);

    juce::Component& owner;
    bool fromKeyboard = false;
    bool shown = false;
};

// A control that shows a focus ring: focus changes and clicks go to the ring,
// which the control draws in its paint while isShowingFocusRing().
class FocusRingComponent : public juce::Component
{
public:
    void focusGained (FocusChangeType cause) override { focusRing.gained (cause); }
    void focusLost (FocusChangeType) override { focusRing.lost(); }
    void mouseDown (const juce::MouseEvent&) override { focusRing.mouseDown(); }
    bool isShowingFocusRing() const noexcept { return focusRing.isShown(); }

protected:
    FocusRing focusRing { *this };
};

// The ring in the theme's first accent: a soft halo inside a 2-pixel line.
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

// Return and Space: the keys that press a button or flip a switch.
bool isActivationKey (const juce::KeyPress& key) noexcept;

template <typename Action>
bool FocusRing::handleActivationKey (const juce::KeyPress& key, Action&& action)
{
    if (! isActivationKey (key))
        return false;

    keyUsed();
    action();
    return true;
}

// The name a screen reader reads, and one help text that is both the
// control's tooltip and its accessible description.
void describe (juce::Component& component, const juce::String& title, const juce::String& help);

// Tells accessibility clients that the control's value changed (nothing when no client can see it).
void notifyValueChanged (juce::Component& component);

// A value that a control shows as text; read-only without a setter.
class TextValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit TextValue (std::function<juce::String()> getter,
                        std::function<void (const juce::String&)> setter = {});

    bool isReadOnly() const override;
    juce::String getCurrentValueAsString() const override;
    void setValueAsString (const juce::String& newValue) override;

private:
    std::function<juce::String()> get;
    std::function<void (const juce::String&)> set;
};

// A handler whose control can be checked (a switch); its state says whether it is.
class CheckableHandler : public juce::AccessibilityHandler
{
public:
    CheckableHandler (juce::Component& componentToWrap, juce::AccessibilityRole handlerRole,
                      juce::AccessibilityActions handlerActions, Interfaces handlerInterfaces, std::function<bool()> isChecked);

    juce::AccessibleState getCurrentState() const override;

private:
    std::function<bool()> checked;
};
} // namespace zem
