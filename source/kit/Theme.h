#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace zem
{
// Process-wide theme switch: true is light, false is dark. Paint routines read it every time.
extern std::atomic<bool> lightTheme;

struct Palette
{
    juce::Colour text;
    juce::Colour textSecondary;
    juce::Colour textMuted;
    juce::Colour outline;
    juce::Colour panelTop;
    juce::Colour panelBottom;
    juce::Colour trackOff;
    juce::Colour fieldBackground;
    juce::Colour background;
    juce::Colour tickOff;
    juce::Colour arcTrack;
};

// The palette of the current theme; cheap enough to call inside every paint.
const Palette& palette();
const Palette& darkPalette();
const Palette& lightPalette();

struct AccentPair
{
    juce::Colour accent1 { 0xff24c9ff };
    juce::Colour accent2 { 0xffb46bff };
};

// The one accent pair of the process; an application overwrites it before its first paint.
AccentPair& accents();

// What a picture drawn in the current theme depends on: a cached picture is
// stale when the stamp it was drawn under differs from the current one.
struct ThemeStamp
{
    bool light = false;
    juce::uint32 accent1 = 0, accent2 = 0;

    bool operator== (const ThemeStamp& other) const noexcept;
};

ThemeStamp themeStamp();

// documents/KARNWORKS/ZEM, created (with parents) on every call.
juce::File settingsFolder();

juce::File themeFile();
void readThemeFile();
// What the theme file's text selects: light only for the word "light" (any case, white space around).
bool isLightThemeText (const juce::String& fileText);
void writeThemeFile();

// Copies palette and accents into the look-and-feel's colour table.
void applyTheme (juce::LookAndFeel& lookAndFeel);

// Repaints the component and every descendant, depth first.
void repaintTree (juce::Component& component);

// Nearest byte of an alpha fraction (clamped to 0..1); ties go to the even
// byte, so 0.22 gives 56 and 0.18 gives 46.
juce::uint8 alphaByte (float alpha) noexcept;

// Colour with its alpha byte set to alphaByte (alpha).
juce::Colour withAlpha (juce::Colour colour, float alpha);

// Colour with the given alpha byte (0..255), as the designs give them.
juce::Colour withAlphaByte (juce::Colour colour, int alpha);
} // namespace zem
