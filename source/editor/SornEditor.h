#pragma once

#include "kit/ScaledEditor.h"

#include <memory>

class SornContent;
class SornProcessor;

// The product's window: the scaled frame around one SornContent.
class SornEditor : public zem::ScaledEditor
{
public:
    explicit SornEditor (SornProcessor& sornProcessor);
    ~SornEditor() override;

    void tick() override;
    void parentHierarchyChanged() override;

    SornContent& getContent() noexcept { return *content; }
    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }

private:
    void themeChanged();
    void listenToWindowKeys();

    // Tab pressed while the window itself holds the keyboard (as a stand-alone
    // window does when it opens) moves into the editor, to its first control.
    struct TabIntoEditor : public juce::KeyListener
    {
        explicit TabIntoEditor (juce::Component& editorToUse) : editor (editorToUse) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        juce::Component& editor;
    };

    std::unique_ptr<SornContent> content;
    // Inside the editor, so hosts that embed it show the tips within its window.
    juce::TooltipWindow tooltipWindow { this };
    TabIntoEditor tabIntoEditor { *this };
    juce::Component::SafePointer<juce::Component> keyWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SornEditor)
};
