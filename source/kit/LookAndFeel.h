#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zem
{
// The kit's look-and-feel: kit typefaces, accent or plain buttons, menus, labels and knob faces.
// Buttons read the properties "primary" (true: accent style) and "dark" (present: dark plain style);
// sliders read "bipolar" (present: value arc from the top centre).
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel() = default;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    static bool isAccentStyle (const juce::Button& button);
    static bool isDarkVariant (const juce::Button& button);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace zem
