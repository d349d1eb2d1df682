#include "kit/Segmented.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

namespace zem
{
Segmented::Segmented (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::StringArray labels)
    : items (std::move (labels)),
      parameter (state.getParameter (parameterID))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value)
        {
            selectedIndex = juce::roundToInt (value);
            repaint();
        });
        attachment->sendInitialUpdate();
    }
}

juce::Rectangle<float> Segmented::segmentBounds (int index, int numItems, float w, float h)
{
    const auto n = (float) juce::jmax (numItems, 1);
    const auto sw = (juce::jmax (w - 7.0f, 0.0f) - (n - 1.0f) * 3.0f) / n;
    const auto sh = juce::jmax (h - 7.0f, 0.0f);
    return { (sw + 3.0f) * (float) index + 3.5f, 3.5f, sw, sh };
}

void Segmented::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    const int n = items.size();
    if (attachment == nullptr || n == 0 || ! getLocalBounds().contains (pos))
        return;

    const auto i = (int) ((float) pos.x / (float) getWidth() * (float) n);
    attachment->setValueAsCompleteGesture ((float) (i >= 0 ? juce::jmin (n - 1, i) : 0));
}

void Segmented::paint (juce::Graphics& g)
{
    const auto& pal = palette();
    const auto& acc = accents();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> frame (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    g.setColour (pal.fieldBackground);
    g.fillRoundedRectangle (frame, 10.0f);
    g.setColour (pal.outline);
    g.drawRoundedRectangle (frame, 10.0f, 1.0f);

    const int n = items.size();
    const auto font = kitFont (11.0f, 2);
    for (int i = 0; i < n; ++i)
    {
        const auto seg = segmentBounds (i, n, w, h);
        if (i == selectedIndex)
        {
            g.setColour (acc.accent1.withAlpha ((juce::uint8) 0x4c));
            g.fillRoundedRectangle (seg.getX() - 2.0f, 1.5f, juce::jmax (seg.getWidth() + 4.0f, 0.0f),
                                    juce::jmax (seg.getHeight() + 4.0f, 0.0f), 9.0f);
            g.setGradientFill (juce::ColourGradient (acc.accent1, seg.getX(), 3.5f,
                                                     acc.accent2, seg.getRight(), seg.getBottom(), false));
            g.fillRoundedRectangle (seg, 8.0f);
            g.setColour (juce::Colours::white);
        }
        else
        {
            g.setColour (pal.textSecondary);
        }

        drawTrackedText (g, items[i], seg, font, 2.0f, juce::Justification::centred);
    }
}
} // namespace zem
