/*
 * Shows an on/off parameter as a switch, with isOn as a mirror of the parameter's value. Clicks,
 * keys and accessibility actions go through flip, which writes to the parameter and leaves isOn
 * alone. The attachment's callback then sets isOn, repaints and notifies, and a change made by the
 * host or by other code comes back along the same path. Keep isOn written only there, or the
 * display can drift from the parameter.
 */
#include "kit/Toggle.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

namespace zem
{
Toggle::Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String labelText)
    : label (std::move (labelText))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Without keyboard focus the component would not receive the Space and Return presses that
    // keyPressed handles.
    setWantsKeyboardFocus (true);

    if (auto* parameter = state.getParameter (parameterID))
    {
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value)
        {
            // Exactly 0.5 counts as off.
            isOn = value > 0.5f;
            repaint();
            notifyValueChanged (*this);
        });
        // Runs the callback with the present value; until then isOn holds its default, whatever
        // the parameter says.
        attachment->sendInitialUpdate();
    }
}

void Toggle::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    // A release outside the bounds does nothing, so a press can be abandoned by dragging away.
    if (getLocalBounds().contains (pos))
        flip();
}

void Toggle::flip()
{
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (isOn ? 0.0f : 1.0f);
}

bool Toggle::keyPressed (const juce::KeyPress& key)
{
    return focusRing.handleActivationKey (key, [this] { flip(); });
}

std::unique_ptr<juce::AccessibilityHandler> Toggle::createAccessibilityHandler()
{
    auto actions = juce::AccessibilityActions()
                       .addAction (juce::AccessibilityActionType::press, [this] { flip(); })
                       .addAction (juce::AccessibilityActionType::toggle, [this] { flip(); });
    auto value = std::make_unique<TextValue> ([this] { return juce::String (isOn ? "On" : "Off"); },
                                              [this] (const juce::String& text)
                                              {
                                                  // Text other than "on", in any case and with white
                                                  // space around it, means off.
                                                  const auto wanted = text.trim().equalsIgnoreCase ("on");
                                                  // flip can only invert, so it runs just when the
                                                  // state differs: sending "on" twice leaves the
                                                  // switch on.
                                                  if (wanted != isOn)
                                                      flip();
                                              });
    return std::make_unique<CheckableHandler> (*this, juce::AccessibilityRole::toggleButton, std::move (actions),
                                               juce::AccessibilityHandler::Interfaces { std::move (value) },
                                               [this] { return isOn; });
}

void Toggle::paint (juce::Graphics& g)
{
    const auto& pal = palette();
    const auto& acc = accents();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Centres the 18-pixel track vertically; a height of 28 puts its top at 5.
    const auto y0 = (h - 18.0f) * 0.5f;
    const juce::Rectangle<float> track (0.0f, y0, 34.0f, 18.0f);

    if (isOn)
    {
        g.setGradientFill (juce::ColourGradient (acc.accent1, 0.0f, 0.0f, acc.accent2, 34.0f, 0.0f, false));
        g.fillRoundedRectangle (track, 9.0f);
        g.setColour (juce::Colours::white);
        // The thumb covers x 19 to 31, 3 pixels short of the track's right end, mirroring the off
        // position that starts at 3.
        g.fillEllipse (19.0f, y0 + 3.0f, 12.0f, 12.0f);
    }
    else
    {
        // Edge and thumb in the secondary text colour: at least 3:1 against the panel in
        // both themes, so off reads as clearly as on.
        g.setColour (pal.trackOff);
        g.fillRoundedRectangle (track, 9.0f);
        g.setColour (pal.textSecondary);
        // Inset by half a pixel so that the 1-pixel stroke stays within the 34 by 18 track.
        g.drawRoundedRectangle (0.5f, y0 + 0.5f, 33.0f, 17.0f, 9.0f, 1.0f);
        g.fillEllipse (3.0f, y0 + 3.0f, 12.0f, 12.0f);
    }

    g.setColour (pal.text);
    // The caption starts 9 pixels after the track, and its drawn width also sizes the focus ring.
    // A 40-pixel caption ends at 83, and the ring, 91 wide from x 1, ends at 92 unless the
    // component is too narrow for that.
    const auto captionWidth = drawTrackedText (g, label, { 43.0f, 0.0f, juce::jmax (w - 43.0f, 0.0f), h },
                                               kitFont (10.5f, 2), 2.0f, juce::Justification::centredLeft);

    // Around the track and the caption.
    if (focusRing.isShown())
        drawFocusRing (g, { 1.0f, 1.0f, juce::jmin (w - 2.0f, 51.0f + captionWidth), juce::jmax (h - 2.0f, 0.0f) },
                       juce::jmax (h - 2.0f, 0.0f) * 0.5f);
}
} // namespace zem
