#pragma once

#include "kit/IconButton.h"
#include "kit/ThemeToggle.h"
#include "presets/PresetBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zem
{
// The bar across the top of the editor: logo, product name, preset selector and the header buttons.
class Header : public juce::Component
{
public:
    Header (juce::String titleText, juce::String subtitleText);
    ~Header() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Width of the glyph boxes of one line of text; 0 for an empty text.
    static float measureRunWidth (const juce::Font& font, const juce::String& text);

    // Glyph outlines of one line of text starting at x on the baseline.
    static juce::Path makeRunPath (const juce::Font& font, float baseline, const juce::String& text, float x);

    // The gear button's menu with the link to the maker's website.
    void showAppMenu();

    // Logo and title are decoration: only the header's controls reach accessibility clients.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    PresetBox presetBox;
    IconButton prevButton { IconButton::chevronLeft };
    IconButton nextButton { IconButton::chevronRight };
    IconButton menuButton { IconButton::gear };
    ThemeToggle themeToggle;
    juce::String title;
    juce::String subtitle;

private:
    void paintTitle (juce::Graphics& g, float centre);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace zem
