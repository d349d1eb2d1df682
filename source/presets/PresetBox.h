#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zem
{
// The header's preset field: shows the name it is given and reports clicks.
class PresetBox : public juce::Component
{
public:
    PresetBox();
    ~PresetBox() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // Sets the shown preset name; the component's own name is left alone.
    void setName (const juce::String& newName) override;

    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    juce::String shownName { "Default" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
} // namespace zem
