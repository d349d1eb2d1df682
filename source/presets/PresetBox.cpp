/*
 * Draws the preset field and reports clicks through onClick; the owner picks the preset and hands
 * the result back with setName and setEdited. Both setters return early when nothing changes, so
 * repeated calls cost no repaint. While painting, shownText joins the name and its mark, and
 * fitName chooses between full size, narrowed letters, a smaller font and, as a last resort, a
 * cut.
 */
#include "PresetBox.h"

#include "kit/SharedGfx.h"
#include "kit/Theme.h"

namespace zem
{
namespace
{
const juce::String editedMark ("*");
} // namespace

PresetBox::PresetBox()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

PresetBox::~PresetBox() = default;

void PresetBox::mouseEnter (const juce::MouseEvent&)
{
    // paint takes the frame colour from the hover state, so entering and leaving each need a
    // redraw.
    repaint();
}

void PresetBox::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void PresetBox::mouseUp (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void PresetBox::setName (const juce::String& newName)
{
    if (newName == shownName)
        return;

    shownName = newName;
    repaint();
    notifyValueChanged (*this);
}

void PresetBox::setEdited (bool isEdited)
{
    if (isEdited == edited)
        return;

    edited = isEdited;
    // No notification is sent: accessibility clients are given the bare name, which the mark does
    // not alter.
    repaint();
}

juce::String PresetBox::shownText() const
{
    return edited ? shownName + editedMark : shownName;
}

namespace
{
constexpr float nameHeight = 12.0f;
constexpr float smallerNameHeight = 11.0f;
// Letters are squeezed to 60 percent of their width at the most.
constexpr float narrowestScale = 0.6f;
} // namespace

PresetBox::NameFit PresetBox::fitName (const juce::String& name, float width)
{
    // Narrow the letters first; a step smaller only when narrowing is not enough.
    for (const auto height : { nameHeight, smallerNameHeight })
    {
        const auto font = kitFont (height, 0);
        const auto natural = font.getStringWidthFloat (name);
        if (natural <= width)
            return { font, false };
        // For a width of 100, a name 150 wide passes because 150 * 0.6 is 90, and gets a scale of
        // 0.67. One 180 wide would need 108, so the loop goes on to the smaller height, where it
        // is about 165 wide and 99 fits. The division is sound for a width of zero or more, since
        // natural is greater than width here.
        if (natural * narrowestScale <= width)
            return { font.withHorizontalScale (width / natural), false };
    }

    // Even the smallest, narrowest form is too wide, so the flag tells the caller to shorten the
    // text.
    return { kitFont (smallerNameHeight, 0).withHorizontalScale (narrowestScale), true };
}

void PresetBox::paint (juce::Graphics& g)
{
    const auto& colours = palette();
    const juce::Rectangle<float> frame (0.5f, 0.5f,
                                        juce::jmax (0.0f, static_cast<float> (getWidth()) - 1.0f),
                                        juce::jmax (0.0f, static_cast<float> (getHeight()) - 1.0f));

    g.setColour (colours.fieldBackground);
    g.fillRoundedRectangle (frame, 9.0f);

    g.setColour (isMouseOver (false) ? accents().accent1.withAlpha (static_cast<juce::uint8> (178))
                                     : colours.outline);
    g.drawRoundedRectangle (frame, 9.0f, 1.0f);

    const juce::Rectangle<float> textArea (frame.getX() + 12.0f, frame.getY(),
                                           juce::jmax (0.0f, frame.getWidth() - 24.0f), frame.getHeight());
    // The name starts 54 pixels in, to the right of the "PRESET" caption. The 70 taken off the
    // width are those 54 plus 16 kept free at the right for the triangle.
    const juce::Rectangle<float> nameArea (textArea.getX() + 54.0f, textArea.getY(),
                                           juce::jmax (0.0f, textArea.getWidth() - 70.0f), textArea.getHeight());

    g.setFont (kitFont (nameHeight, 0));

    g.setColour (colours.textSecondary);
    g.drawText ("PRESET", textArea, juce::Justification::centredLeft, true);

    const auto text = shownText();
    // Measured with the mark included, so the "*" gets its share of the narrowing.
    const auto fit = fitName (text, nameArea.getWidth());
    g.setColour (colours.text);
    g.setFont (fit.font);

    if (edited && fit.ellipsis)
    {
        // The name is cut, never its mark: the dots and the "*" follow the longest start that fits.
        auto cut = shownName;
        // Trailing spaces go before the dots are added, so a cut after "Warm " reads "Warm...*".
        auto withMark = [&cut] { return cut.trimEnd() + "..." + editedMark; };
        // Each pass drops one character, and an empty name ends the loop even if the dots and the
        // mark alone are still too wide.
        while (cut.isNotEmpty() && fit.font.getStringWidthFloat (withMark()) > nameArea.getWidth())
            cut = cut.dropLastCharacters (1);
        // Ellipsis is off because the text already has its dots; drawText could otherwise shorten
        // it again and lose the mark.
        g.drawText (withMark(), nameArea, juce::Justification::centredLeft, false);
    }
    else
    {
        g.drawText (text, nameArea, juce::Justification::centredLeft, fit.ellipsis);
    }

    // Poppins has no U+25BE glyph, so the small down-pointing triangle is drawn as a path in its place.
    g.setColour (colours.textSecondary);
    const float right = textArea.getRight() - 0.5f;
    const float middle = textArea.getCentreY();
    juce::Path triangle;
    triangle.addTriangle (right - 7.0f, middle - 2.0f, right, middle - 2.0f, right - 3.5f, middle + 2.5f);
    // The triangle is 7 pixels wide, so a narrower text area goes without it.
    if (textArea.getWidth() >= 7.0f)
        g.fillPath (triangle);

    paintFocusRing (g);
}
} // namespace zem
