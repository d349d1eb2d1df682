/*
 * Shows a choice parameter as a row of segments and lets mouse, keyboard and accessibility clients
 * change it. All three routes end in select, which writes to the parameter and leaves
 * selectedIndex alone. The attachment's callback then updates selectedIndex, repaints and notifies
 * accessibility clients, so a change made by the host takes the same path as a click. The child
 * elements exist for accessibility only; the row paints the segments and handles the input itself.
 */
#include "kit/Segmented.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

namespace zem
{
Segmented::SegmentElement::SegmentElement (Segmented& rowToUse, int indexToUse) : row (rowToUse), index (indexToUse)
{
    // Reads the row's labels, so the row must have filled its items before it creates its
    // elements.
    setTitle (row.items[index]);
    setInterceptsMouseClicks (false, false);
}

std::unique_ptr<juce::AccessibilityHandler> Segmented::SegmentElement::createAccessibilityHandler()
{
    // Press and toggle do the same thing: as with any radio button, toggling the chosen segment
    // leaves it chosen. The checked state is read from the row at each query, so the element
    // stores no copy.
    auto choose = [this] { row.select (index); };
    return std::make_unique<CheckableHandler> (*this, juce::AccessibilityRole::radioButton,
                                               juce::AccessibilityActions()
                                                   .addAction (juce::AccessibilityActionType::press, choose)
                                                   .addAction (juce::AccessibilityActionType::toggle, choose),
                                               juce::AccessibilityHandler::Interfaces {},
                                               [this] { return row.getSelectedIndex() == index; });
}

Segmented::Segmented (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, juce::StringArray labels)
    : items (std::move (labels)),
      parameter (state.getParameter (parameterID))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    // Its segments are its children for accessibility clients, not for the keyboard.
    setFocusContainerType (FocusContainerType::focusContainer);
    for (int i = 0; i < items.size(); ++i)
    {
        segmentElements.push_back (std::make_unique<SegmentElement> (*this, i));
        addAndMakeVisible (*segmentElements.back());
    }

    if (parameter != nullptr)
    {
        // The attachment passes the value in the parameter's own units, which for a choice is the
        // item index, and calls back on the message thread, so the component can be touched
        // directly.
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value)
        {
            selectedIndex = juce::roundToInt (value);
            repaint();
            notifyValueChanged (*this);
        });
        // Runs the callback once now, so that the row starts on the parameter's current choice and
        // not on item 0.
        attachment->sendInitialUpdate();
    }
}

juce::Rectangle<float> Segmented::segmentBounds (int index, int numItems, float w, float h)
{
    // Counting at least one item avoids a division by zero for an empty row.
    const auto n = (float) juce::jmax (numItems, 1);
    // The row keeps a 3.5 px margin at each end and 3 px between segments. For three items in 307
    // px each is (300 - 6) / 3 = 98 wide, starting at 3.5, 104.5 and 205.5, and the last ends at
    // 303.5.
    const auto sw = (juce::jmax (w - 7.0f, 0.0f) - (n - 1.0f) * 3.0f) / n;
    const auto sh = juce::jmax (h - 7.0f, 0.0f);
    return { (sw + 3.0f) * (float) index + 3.5f, 3.5f, sw, sh };
}

void Segmented::resized()
{
    const int n = items.size();
    // Rounding outwards makes each element cover the whole of its drawn segment.
    for (int i = 0; i < n; ++i)
        segmentElements[(size_t) i]->setBounds (segmentBounds (i, n, (float) getWidth(), (float) getHeight()).getSmallestIntegerContainer());
}

void Segmented::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    const int n = items.size();
    // Releasing the button outside the row cancels the click. The test also rules out a zero width
    // before the division below.
    if (attachment == nullptr || n == 0 || ! getLocalBounds().contains (pos))
        return;

    // The row is split into equal cells, without regard to the drawn gaps, so a click in a gap
    // still picks a neighbour: in a 307 px row of three, x = 103 gives 1.007 and so item 1.
    const auto i = (int) ((float) pos.x / (float) getWidth() * (float) n);
    select (i >= 0 ? juce::jmin (n - 1, i) : 0);
}

void Segmented::select (int index)
{
    if (attachment != nullptr && ! items.isEmpty())
        attachment->setValueAsCompleteGesture ((float) juce::jlimit (0, items.size() - 1, index));
}

bool Segmented::keyPressed (const juce::KeyPress& key)
{
    const int n = items.size();
    // Returning false lets key combinations travel on to the parent. The empty-row test also
    // protects the modulo below.
    if (key.getModifiers().isAnyModifierKeyDown() || n == 0)
        return false;

    const auto code = key.getKeyCode();
    int target = selectedIndex;

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        target = (selectedIndex + 1) % n;
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        target = (selectedIndex + n - 1) % n;
    else if (code == juce::KeyPress::homeKey)
        target = 0;
    else if (code == juce::KeyPress::endKey)
        target = n - 1;
    else
        return false;

    // A recognised key counts as used even when the choice stays the same, for example End on the
    // last item, but no gesture is then sent to the host.
    focusRing.keyUsed();
    if (target != selectedIndex)
        select (target);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> Segmented::createAccessibilityHandler()
{
    // The row is one element with the chosen label as its value; its segments are its radio buttons.
    auto value = std::make_unique<TextValue> ([this] { return items[selectedIndex]; },
                                              [this] (const juce::String& text)
                                              {
                                                  // The match ignores case and surrounding spaces;
                                                  // text that fits no label leaves the choice as it
                                                  // is.
                                                  const auto index = items.indexOf (text.trim(), true);
                                                  if (index >= 0)
                                                      select (index);
                                              });
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::move (value) });
}

void Segmented::paint (juce::Graphics& g)
{
    const auto& pal = palette();
    const auto& acc = accents();
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The half-pixel inset puts the 1 px outline on whole pixels, which keeps it sharp.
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
            // The glow extends 2 px past the segment on every side, which still leaves it inside
            // the frame even at the first and last segment.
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

    // Drawn last so that no segment covers the ring.
    if (focusRing.isShown())
        drawFocusRing (g, frame.reduced (0.5f), 9.5f);
}
} // namespace zem
