#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kit/Accessibility.h"

#include <functional>

namespace zem
{
// The header's preset field: shows the name it is given and reports clicks (and Return or Space).
class PresetBox : public FocusRingComponent,
                  public juce::SettableTooltipClient
{
public:
    PresetBox();
    ~PresetBox() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Sets the shown preset name; the component's own name is left alone.
    void setName (const juce::String& newName) override;

    // Marks the shown preset as changed since it was loaded or saved.
    void setEdited (bool isEdited);

    // What the name area shows: the name, with a trailing "*" while edited.
    juce::String shownText() const;

    void paint (juce::Graphics& g) override;

    // How a name is drawn in a name area of the given width.
    struct NameFit
    {
        juce::Font font;
        bool ellipsis;
    };
    static NameFit fitName (const juce::String& name, float width);

    std::function<void()> onClick;
    juce::String shownName { "Default" };
    bool edited = false;

    // Keyboard and accessibility (PresetBoxKeyboard.cpp).
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void paintFocusRing (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
} // namespace zem
