/*
 * Draws a rotary control and ties it to a plugin parameter. An inner slider holds the value and
 * handles dragging; the knob around it takes the keyboard focus, paints the texts and speaks to
 * screen readers. Keys and accessibility clients both go through setValueAsGesture, which moves
 * the slider inside a drag notification, and the slider's change callback then repaints and
 * notifies. drawKnob paints the face from plain arguments, back to front, so later layers cover
 * earlier ones.
 */
#include "kit/Knob.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

#include <cmath>

namespace zem
{
namespace
{
// Angles run clockwise from the top, as in JUCE's arcs: y grows downwards, hence the minus on the
// cosine.
juce::Point<float> polar (float cx, float cy, float radius, float angle)
{
    return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
}

void drawRadialLine (juce::Graphics& g, float cx, float cy, float angle, float r0, float r1, float thickness)
{
    const auto a = polar (cx, cy, r0, angle);
    const auto b = polar (cx, cy, r1, angle);
    g.drawLine (a.x, a.y, b.x, b.y, thickness);
}

juce::Rectangle<float> circleAt (juce::Point<float> centre, float diameter)
{
    return { centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter };
}

bool tickLit (float t, float p, bool bipolar)
{
    if (! bipolar)
        return t <= p + 0.0001f;
    if (p >= 0.5f)
        return t >= 0.5f && t <= p + 0.0001f;
    return t >= p - 0.0001f && t <= 0.5f;
}
} // namespace

// p is the position along the sweep, 0 to 1, and is not clamped here. Sizes derive from the
// shorter side, so the face scales as a whole, with minimum widths for thin strokes.
void drawKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float p, bool bipolar, bool highlighted, bool enabled)
{
    const auto S = juce::jmin (bounds.getWidth(), bounds.getHeight());
    if (S < 10.0f)
        return;

    const bool light = lightTheme.load();
    const auto& pal = palette();
    const auto& acc = accents();
    const auto cx = bounds.getCentreX(), cy = bounds.getCentreY();
    const auto R = S * 0.5f - 3.0f;
    const auto A = enabled ? 1.0f : 0.45f;
    const auto v = p * knobSweep + knobStartAngle;
    const bool large = S > 150.0f;

    // 1. Tick scale
    const int N = large ? 40 : 26;
    // Both tick counts are even, so a tick falls exactly on 0.5, where the bipolar scale starts.
    const auto Tw = large ? 2.6f : 1.8f;
    for (int i = 0; i <= N; ++i)
    {
        const auto t = (float) i / (float) N;
        const auto a = t * knobSweep + knobStartAngle;
        const auto inner = (i % 5 == 0 ? 0.86f : 0.9f) * R;
        const auto outer = 0.98f * R;

        if (tickLit (t, p, bipolar))
        {
            const auto c = acc.accent1.interpolatedWith (acc.accent2, juce::jlimit (0.0f, 1.0f, t));
            g.setColour (withAlpha (c, A * 0.28f));
            drawRadialLine (g, cx, cy, a, inner, outer, 3.0f * Tw);
            g.setColour (withAlpha (c, A));
            drawRadialLine (g, cx, cy, a, inner, outer, Tw);
        }
        else
        {
            g.setColour (withAlpha (pal.tickOff, A));
            drawRadialLine (g, cx, cy, a, inner, outer, Tw);
        }
    }

    // 2. Track
    const auto Rt = 0.78f * R;
    const auto Tt = juce::jmax (0.04f * S, 3.0f);
    {
        juce::Path track;
        // The track ends at -knobStartAngle while the value angle ends at knobStartAngle +
        // knobSweep; the two constants must keep these equal, or a full value misses the end of
        // the track.
        track.addCentredArc (cx, cy, Rt, Rt, 0.0f, knobStartAngle, -knobStartAngle, true);
        g.setColour (withAlpha (pal.arcTrack, A));
        g.strokePath (track, juce::PathStrokeType (Tt, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // 3. Value arc, its gradient spread across the whole scale
    const auto E = bipolar ? 0.0f : knobStartAngle;
    if (std::abs (v - E) > 0.005f)
    {
        juce::Path arc;
        // A bipolar value below the middle has v < E, so the two angles are put in ascending
        // order.
        arc.addCentredArc (cx, cy, Rt, Rt, 0.0f, juce::jmin (v, E), juce::jmax (v, E), true);
        juce::ColourGradient fill (acc.accent1, cx + Rt * std::sin (knobStartAngle), cy,
                                   acc.accent2, cx + Rt * std::sin (-knobStartAngle), cy, false);
        fill.multiplyOpacity (A * 0.3f);
        g.setGradientFill (fill);
        g.strokePath (arc, juce::PathStrokeType (2.6f * Tt, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        // Opacity multiplies what is already there: 0.3 * 3.3333333 brings the gradient back to A
        // for the sharp arc.
        fill.multiplyOpacity (3.3333333f);
        g.setGradientFill (fill);
        g.strokePath (arc, juce::PathStrokeType (Tt, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // 4. Body
    const auto Rc = 0.64f * R;
    const auto D = 2.0f * Rc;
    const juce::Rectangle<float> body (cx - Rc, cy - Rc, D, D);
    {
        // The shadow's gradient reaches full transparency at the rim of the ellipse it fills, so
        // no hard edge shows.
        const auto sy = cy + 0.03f * S;
        g.setGradientFill (juce::ColourGradient (withAlpha (juce::Colours::black, light ? 0.2f : 0.7f), cx, sy,
                                                 juce::Colours::transparentBlack, cx + 1.25f * Rc, sy, true));
        g.fillEllipse (cx - 1.25f * Rc, cy - 1.25f * Rc + 0.03f * S, 2.5f * Rc, 2.5f * Rc);

        const auto gx = cx - Rc + 0.38f * D, gy = cy - Rc + 0.3f * D;
        juce::ColourGradient fill (juce::Colour (light ? 0xffffffffu : 0xff3a4558u), gx, gy,
                                   juce::Colour (light ? 0xffcfd5e2u : 0xff05070bu), gx + 1.8f * Rc, gy + 1.8f * Rc, true);
        fill.addColour (0.5, juce::Colour (light ? 0xfff1f3f8u : 0xff1a2130u));
        fill.multiplyOpacity (A);
        g.setGradientFill (fill);
        g.fillEllipse (body);

        g.setColour (withAlpha (acc.accent1, (highlighted ? 1.6f : 1.0f) * (light ? 0.35f : 0.45f) * A));
        g.drawEllipse (body, 1.5f);
    }

    // 5. Cap
    {
        // The cap's radius is 0.52 R against the body's 0.64 R, which leaves a rim of 0.12 R
        // showing.
        const auto Dc = 1.04f * R;
        const juce::Rectangle<float> cap (cx - Dc * 0.5f, cy - Dc * 0.5f, Dc, Dc);
        juce::ColourGradient fill (juce::Colour (light ? 0xffffffffu : 0xff262f42u), cx, cy - Dc * 0.5f,
                                   juce::Colour (light ? 0xffe6eaf2u : 0xff090c13u), cx, cy + Dc * 0.5f, false);
        fill.multiplyOpacity (A);
        g.setGradientFill (fill);
        g.fillEllipse (cap);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (light ? 0xe6 : 0x12)));
        g.drawEllipse (cap, 1.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (light ? 0xe6 : 0x0f)));
        g.fillEllipse (cx - 0.3f * R, cy - 0.41f * R, 0.6f * R, 0.16f * R);
    }

    // 6. Pointer
    g.setColour (withAlpha (light ? juce::Colour (0xff1a2133) : juce::Colours::white, A));
    drawRadialLine (g, cx, cy, v, 0.2f * R, 0.5f * R, juce::jmax (0.045f * S, 3.0f));

    // 7. Value dot on the track
    {
        const auto centre = polar (cx, cy, Rt, v);
        const auto d = juce::jmax (0.026f * S, 2.5f);
        g.setColour (withAlpha (acc.accent2, A * 0.45f));
        g.fillEllipse (circleAt (centre, 4.2f * d));
        g.setColour (withAlpha (juce::Colours::white, A));
        g.fillEllipse (circleAt (centre, 2.0f * d));
        g.setColour (withAlpha (acc.accent2, A));
        g.drawEllipse (circleAt (centre, 2.0f * d), 1.5f);
    }
}

// A parameter ID the state does not know leaves parameter null: no attachment is made, and the
// slider keeps its own range.
Knob::Knob (juce::AudioProcessorValueTreeState& state, juce::String parameterID, juce::String labelText,
            int faceSize, std::function<juce::String (float)> formatter, bool bipolar,
            juce::String minText, juce::String maxText)
    : parameter (state.getParameter (parameterID)),
      label (std::move (labelText)),
      valueToText (std::move (formatter)),
      minLabel (std::move (minText)),
      maxLabel (std::move (maxText)),
      size (faceSize)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // 225 and 495 degrees in radians, a sweep of 270 from lower left over the top to lower right;
    // JUCE expects neither angle to be negative.
    slider.setRotaryParameters (3.926991f, 8.63938f, true);
    slider.setMouseDragSensitivity (size < 150 ? 240 : 320);
    slider.setVelocityBasedMode (false);
    if (bipolar)
        slider.getProperties().set ("bipolar", true);

    // Runs for drags, keys, accessibility clients and parameter updates from the host alike.
    slider.onValueChange = [this]
    {
        repaint();
        notifyValueChanged (*this);
    };
    addAndMakeVisible (slider);

    // The knob is the one focus stop and the one accessible element; clicks on the face still focus it.
    setWantsKeyboardFocus (true);
    slider.setWantsKeyboardFocus (false);
    slider.setAccessible (false);
    // The slider receives the clicks on the face; listening to it brings them to the knob's own
    // mouse handlers too.
    slider.addMouseListener (this, false);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, state.undoManager);
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    // Must follow the attachment, which gives the slider the parameter's range. A range of 200
    // gives steps of 2, 0.2 and 20.
    const auto range = slider.getMaximum() - slider.getMinimum();
    steps = { range / 100.0, range / 1000.0, range / 10.0 };

    setSize (juce::jmax (size, 96), size + (minLabel.isEmpty() ? 40 : 52));
}

void Knob::resized()
{
    slider.setBounds ((getWidth() - size) / 2, 0, size, size);
}

juce::String Knob::getValueText() const
{
    const auto value = slider.getValue();
    if (valueToText)
        return valueToText ((float) value);
    if (parameter != nullptr)
        return parameter->getCurrentValueAsText();
    return juce::String (value, 2);
}

namespace
{
// The next multiple of the step beyond the value in the given direction, so
// stepping lands on round values whatever the value was before.
double stepFrom (double value, int direction, double step)
{
    // A zero or negative step leaves the value alone, which also avoids dividing by zero.
    if (step <= 0.0)
        return value;

    const auto n = value / step;
    // From 7.3 in steps of 2, n is 3.65: up gives 4 * 2 = 8, down gives 3 * 2 = 6. The 1e-6 makes
    // 2.9999999 count as 3, so a rounding error does not use up a key press. The result may pass
    // the range; setValueAsGesture clamps it.
    const auto k = direction > 0 ? std::floor (n + 1.0e-6) + 1.0 : std::ceil (n - 1.0e-6) - 1.0;
    return k * step;
}

// The knob as a screen reader sees it: its range and step, and its value as the knob writes it.
class KnobValue : public juce::AccessibilityValueInterface
{
public:
    explicit KnobValue (Knob& knobToUse) : knob (knobToUse) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.getSlider().getValue(); }
    juce::String getCurrentValueAsString() const override { return knob.getValueText(); }
    void setValue (double newValue) override { knob.setValueAsGesture (newValue); }
    void setValueAsString (const juce::String& newValue) override { setValue (knob.getSlider().getValueFromText (newValue)); }

    AccessibleValueRange getRange() const override
    {
        const auto& slider = knob.getSlider();
        return { { slider.getMinimum(), slider.getMaximum() }, knob.getSteps().step };
    }

private:
    Knob& knob;
};
} // namespace

bool Knob::setValueAsGesture (double newValue)
{
    const auto low = slider.getMinimum(), high = slider.getMaximum();
    auto target = juce::jlimit (low, high, newValue);
    // Snaps to the slider's grid, counted from its minimum: 7.3 in 0 to 10 by 0.5 becomes 7.5. The
    // second clamp matters when the range is no whole number of intervals: 1.0 in 0 to 1 by 0.4
    // rounds to 1.2.
    if (const auto interval = slider.getInterval(); interval > 0.0)
        target = juce::jlimit (low, high, low + interval * std::round ((target - low) / interval));

    // Returning here opens no gesture, so pressing a key at the end of the range leaves the host
    // undisturbed.
    if (juce::approximatelyEqual (target, slider.getValue()))
        return false;

    // The slider's drag notifications are its attachment's gesture.
    juce::Slider::ScopedDragNotification gesture (slider);
    // Synchronous, so the attachment passes the value on before the gesture closes at the end of
    // the scope.
    slider.setValue (target, juce::sendNotificationSync);
    return true;
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isAltDown())
        return false;

    const bool fine = mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown();
    const auto value = slider.getValue();
    const auto code = key.getKeyCode();
    double target = 0.0;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = stepFrom (value, 1, fine ? steps.fine : steps.step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = stepFrom (value, -1, fine ? steps.fine : steps.step);
    else if (code == juce::KeyPress::pageUpKey)
        target = stepFrom (value, 1, steps.coarse);
    else if (code == juce::KeyPress::pageDownKey)
        target = stepFrom (value, -1, steps.coarse);
    else if (code == juce::KeyPress::homeKey)
        target = slider.getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = slider.getMaximum();
    else
        return false;

    // Reached by handled keys only. The key counts as used even when the value is already at its
    // limit, so it does not travel on to the parent.
    focusRing.keyUsed();

    setValueAsGesture (target);
    return true;
}

void Knob::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    // The slider covers the face, and JUCE asks the component under the pointer for its tip.
    slider.setTooltip (newTooltip);
}

// Drawn here since the slider, a child, would cover anything from paint. Half the width as the
// corner radius makes the ring a circle.
void Knob::paintOverChildren (juce::Graphics& g)
{
    if (focusRing.isShown())
    {
        const auto face = slider.getBounds().toFloat().reduced (1.0f);
        drawFocusRing (g, face, face.getWidth() * 0.5f);
    }
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValue> (*this) });
}

void Knob::paint (juce::Graphics& g)
{
    const auto& pal = palette();
    const bool small = size < 150;
    const auto width = (float) getWidth();
    auto y = (float) size + 2.0f;

    // Tested exactly as in the constructor, whose extra height makes room for this row. With size
    // 64 the end labels span y 54 to 66, level with the bottom of the face, and the name moves
    // from 66 to 76.
    if (minLabel.isNotEmpty())
    {
        g.setFont (kitFont (9.5f, 0));
        g.setColour (pal.textSecondary);
        const juce::Rectangle<float> ends (4.0f, y - 12.0f, width - 8.0f, 12.0f);
        g.drawText (minLabel, ends, juce::Justification::centredLeft, true);
        g.drawText (maxLabel, ends, juce::Justification::centredRight, true);
        y += 10.0f;
    }

    g.setColour (pal.text);
    drawTrackedText (g, label, { 0.0f, y, width, small ? 16.0f : 18.0f }, kitFont (small ? 11.0f : 13.0f, 2),
                     small ? 2.0f : 3.0f, juce::Justification::centred);

    g.setColour (small ? pal.textSecondary : pal.text);
    g.setFont (small ? kitFont (12.5f, 0) : kitFont (20.0f, 1));
    const auto valueArea = small ? juce::Rectangle<float> (0.0f, y + 17.0f, width, 16.0f)
                                 : juce::Rectangle<float> (0.0f, y + 20.0f, width, 24.0f);
    g.drawText (getValueText(), valueArea, juce::Justification::centred, false);
}
} // namespace zem
