/*
 * Decides when a component shows a keyboard focus ring, draws that ring, and reports names, values
 * and checked states to assistive technology. Focus, mouse and key events update fromKeyboard and
 * pass through set, which repaints the owner only when visibility changes. The accessibility
 * classes hold callbacks and ask them at each query, so no value is cached here.
 */
#include "kit/Accessibility.h"

#include "kit/Theme.h"

namespace zem
{
void FocusRing::set (bool show)
{
    if (show == shown)
        return;

    shown = show;
    owner.repaint();
}

void FocusRing::gained (juce::Component::FocusChangeType cause)
{
    // Other causes, such as focus moved by code, match neither branch and keep the last recorded
    // input kind.
    if (cause == juce::Component::focusChangedByMouseClick)
        fromKeyboard = false;
    else if (cause == juce::Component::focusChangedByTabKey)
        fromKeyboard = true;

    set (fromKeyboard);
}

void FocusRing::lost()
{
    // fromKeyboard is left alone, so focus handed back by code can show the ring again.
    set (false);
}

void FocusRing::mouseDown()
{
    fromKeyboard = false;
    set (false);
}

void FocusRing::keyUsed()
{
    fromKeyboard = true;
    set (true);
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    const auto accent = accents().accent1;
    g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
    // The halo covers 0 to 3 px inside the edge; the line drawn over it straddles the edge,
    // reaching 1 px outside the area.
    g.drawRoundedRectangle (area.reduced (1.5f), juce::jmax (cornerRadius - 1.5f, 0.0f), 3.0f);
    g.setColour (accent);
    g.drawRoundedRectangle (area, cornerRadius, 2.0f);
}

bool isActivationKey (const juce::KeyPress& key) noexcept
{
    return ! key.getModifiers().isAnyModifierKeyDown()
           && (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::spaceKey));
}

void describe (juce::Component& component, const juce::String& title, const juce::String& help)
{
    component.setTitle (title);
    component.setDescription (help);

    if (auto* tooltip = dynamic_cast<juce::SettableTooltipClient*> (&component))
        tooltip->setTooltip (help);
}

void notifyValueChanged (juce::Component& component)
{
    if (auto* handler = component.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

TextValue::TextValue (std::function<juce::String()> getter, std::function<void (const juce::String&)> setter)
    : get (std::move (getter)), set (std::move (setter))
{
}

bool TextValue::isReadOnly() const
{
    // An empty setter is what marks the value read-only, and setValueAsString then ignores writes.
    return set == nullptr;
}

juce::String TextValue::getCurrentValueAsString() const
{
    return get();
}

void TextValue::setValueAsString (const juce::String& newValue)
{
    if (set != nullptr)
        set (newValue);
}

CheckableHandler::CheckableHandler (juce::Component& componentToWrap, juce::AccessibilityRole handlerRole,
                                    juce::AccessibilityActions handlerActions, Interfaces handlerInterfaces,
                                    std::function<bool()> isChecked)
    : juce::AccessibilityHandler (componentToWrap, handlerRole, std::move (handlerActions), std::move (handlerInterfaces)),
      checked (std::move (isChecked))
{
}

juce::AccessibleState CheckableHandler::getCurrentState() const
{
    const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
    // Checkable is set either way, so an unchecked control still reads as one that can be checked.
    return checked() ? state.withChecked() : state;
}
} // namespace zem
