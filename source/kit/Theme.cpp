/*
 * Keeps the process's light/dark flag and accent pair and turns them into the colours that
 * painting code asks for. The flag is stored as one word in a text file: readThemeFile sets the
 * flag from it and writeThemeFile saves the current value, but neither repaints anything. Code
 * that calls palette() sees a change at its next paint, whereas applyTheme copies colours, so it
 * has to run again after the flag or an accent changes.
 */
#include "kit/Theme.h"

#include "common/FileReplace.h"
#include "common/RegularFile.h"
#include "common/TextDecoding.h"

#include <cmath>

namespace zem
{
std::atomic<bool> lightTheme { false };

const Palette& darkPalette()
{
    // The values fill Palette in the order of its fields, text first and arcTrack last. A field
    // added or moved there has to be matched here and in lightPalette.
    static const Palette p {
        juce::Colour (0xffe9eef8), juce::Colour (0xff7c879a), juce::Colour (0xff4a5568),
        juce::Colour (0xff1c2432), juce::Colour (0xff10151f), juce::Colour (0xff0a0d14),
        juce::Colour (0xff1a2230), juce::Colour (0xff0b1018), juce::Colour (0xff070a10),
        juce::Colour (0xff2b3546), juce::Colour (0xff151c28)
    };
    return p;
}

const Palette& lightPalette()
{
    static const Palette p {
        juce::Colour (0xff121826), juce::Colour (0xff667085), juce::Colour (0xff9aa3b5),
        juce::Colour (0xffd6dce8), juce::Colour (0xffffffff), juce::Colour (0xfff5f7fc),
        juce::Colour (0xffdde2ec), juce::Colour (0xffeef1f7), juce::Colour (0xffe7ebf3),
        juce::Colour (0xffc6cdda), juce::Colour (0xffdfe4ed)
    };
    return p;
}

const Palette& palette()
{
    return lightTheme.load() ? lightPalette() : darkPalette();
}

AccentPair& accents()
{
    // Built on the first call, so the pair is ready however early it is asked for. Callers get a
    // reference to the one object, and writing through it changes the accents everywhere.
    static AccentPair pair;
    return pair;
}

bool ThemeStamp::operator== (const ThemeStamp& other) const noexcept
{
    return light == other.light && accent1 == other.accent1 && accent2 == other.accent2;
}

ThemeStamp themeStamp()
{
    return { lightTheme.load(), accents().accent1.getARGB(), accents().accent2.getARGB() };
}

juce::uint8 alphaByte (float alpha) noexcept
{
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    // The two returns above keep the product strictly between 0 and 255, so the cast cannot
    // overflow. A tie shows the rounding: 0.5 gives 127.5, which becomes 128.
    return (juce::uint8) std::nearbyint (alpha * 255.0f);
}

juce::Colour withAlpha (juce::Colour colour, float alpha)
{
    return colour.withAlpha (alphaByte (alpha));
}

juce::Colour withAlphaByte (juce::Colour colour, int alpha)
{
    return colour.withAlpha ((juce::uint8) alpha);
}

juce::File settingsFolder()
{
    // Without a documents folder the same two folders hang below an empty base path.
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("KARNWORKS")
                            .getChildFile ("ZEM");
    folder.createDirectory();
    return folder;
}

juce::File themeFile()
{
    return settingsFolder().getChildFile ("theme.txt");
}

void readThemeFile()
{
    const auto file = themeFile();
    // With no regular file to read, the flag keeps the value it has, which is dark at start-up.
    if (! RegularFile::isRegular (file))
        return;

    lightTheme.store (isLightThemeText (TextDecoding::readTextFile (file)));
}

bool isLightThemeText (const juce::String& fileText)
{
    return fileText.trim().equalsIgnoreCase ("light");
}

void writeThemeFile()
{
    FileReplace::replaceWithText (themeFile(), lightTheme.load() ? "light" : "dark");
}

void applyTheme (juce::LookAndFeel& lf)
{
    const bool light = lightTheme.load();
    const auto& p = palette();
    const auto& a = accents();
    // No single palette field holds both values: the light one equals panelTop, the dark one
    // fieldBackground. Alert windows share the colour further down.
    const auto menuBackground = light ? juce::Colour (0xffffffff) : juce::Colour (0xff0b1018);

    lf.setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    lf.setColour (juce::PopupMenu::textColourId, p.text);
    // The highlight is translucent over the menu background: alpha byte 46 in light, 56 in dark.
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, withAlpha (a.accent1, light ? 0.18f : 0.22f));
    lf.setColour (juce::PopupMenu::highlightedTextColourId, p.text);
    lf.setColour (juce::PopupMenu::headerTextColourId, p.textSecondary);
    lf.setColour (juce::Label::textColourId, p.text);
    lf.setColour (juce::TextEditor::textColourId, p.text);
    lf.setColour (juce::TextEditor::backgroundColourId, p.fieldBackground);
    lf.setColour (juce::TextEditor::outlineColourId, p.outline);
    lf.setColour (juce::TextEditor::focusedOutlineColourId, a.accent1);
    // The cast selects the byte overload of withAlpha; a plain integer would be ambiguous between
    // byte and float. 0x59 is 89 of 255, about 35 percent.
    lf.setColour (juce::TextEditor::highlightColourId, a.accent1.withAlpha ((juce::uint8) 0x59));
    lf.setColour (juce::CaretComponent::caretColourId, a.accent1);
    lf.setColour (juce::TextButton::textColourOffId, p.text);
    lf.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    lf.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    lf.setColour (juce::AlertWindow::backgroundColourId, menuBackground);
    lf.setColour (juce::AlertWindow::textColourId, p.text);
    lf.setColour (juce::AlertWindow::outlineColourId, a.accent1);
}

void repaintTree (juce::Component& component)
{
    // Each component is told separately because a child that buffers its drawing to an image
    // redraws only when it is itself invalidated.
    component.repaint();
    for (auto* child : component.getChildren())
        repaintTree (*child);
}
} // namespace zem
