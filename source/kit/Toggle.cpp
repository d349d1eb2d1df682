#include "kit/Toggle.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

namespace zem
{
Toggle::Toggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::String labelText)
    : label (std::move (labelText))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (auto* parameter = state.getParameter (parameterID))
    {
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value)
        {
            isOn = value > 0.5f;
            repaint();
        });
        attachment->sendInitialUpdate();
    }
}

void Toggle::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    if (attachment != nullptr && getLocalBounds().contains (pos))
        attachment->setValueAsCompleteGesture (isOn ? 0.0f : 1.0f);
}

void Toggle::paint (juce::Graphics& g)
{
    const auto& pal = palette();
    const auto& acc = accents();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto y0 = (h - 18.0f) * 0.5f;
    const juce::Rectangle<float> track (0.0f, y0, 34.0f, 18.0f);

    if (isOn)
    {
        g.setGradientFill (juce::ColourGradient (acc.accent1, 0.0f, 0.0f, acc.accent2, 34.0f, 0.0f, false));
        g.fillRoundedRectangle (track, 9.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (19.0f, y0 + 3.0f, 12.0f, 12.0f);
    }
    else
    {
        g.setColour (pal.trackOff);
        g.fillRoundedRectangle (track, 9.0f);
        g.setColour (pal.outline);
        g.drawRoundedRectangle (0.5f, y0 + 0.5f, 33.0f, 17.0f, 9.0f, 1.0f);
        g.setColour (pal.textMuted);
        g.fillEllipse (3.0f, y0 + 3.0f, 12.0f, 12.0f);
    }

    g.setColour (pal.text);
    drawTrackedText (g, label, { 43.0f, 0.0f, juce::jmax (w - 43.0f, 0.0f), h }, kitFont (10.5f, 2), 2.0f,
                     juce::Justification::centredLeft);
}
} // namespace zem
