#pragma once

#include "kit/LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zem
{
// settingsFolder()/"window_<productName>.txt": the editor width as decimal digits.
juce::File windowSizeFile (const juce::String& productName);

// Saved width from the file's text: trimmed, leading integer, 1100 unless within 660..1760.
int parseWindowWidth (const juce::String& text);

// Height that keeps the design's aspect ratio for a width.
int heightForWidth (int width);

// Editor base that shows a fixed 1100 x 700 design scaled to the window, owns the kit's
// look-and-feel, loads the theme, remembers the window width and ticks every 33 ms.
class ScaledEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    static constexpr int designWidth = 1100;
    static constexpr int designHeight = 700;
    static constexpr int minWidth = 660, minHeight = 420;
    static constexpr int maxWidth = 1760, maxHeight = 1120;
    static constexpr int timerPeriodMs = 33;
    static constexpr int saveDelayTicks = 30;

    // productName names the window-size file.
    ScaledEditor (juce::AudioProcessor& owner, juce::String productName);
    ~ScaledEditor() override;

    // Adds the content (not owned), fixes limits and aspect ratio, restores the width, starts the timer.
    void setContent (juce::Component* content);

    // Runs at the start of every timer callback.
    virtual void tick() {}

    void paint (juce::Graphics& g) override;
    void resized() override;

    zem::LookAndFeel& getKitLookAndFeel() noexcept { return lookAndFeel; }
    juce::File getWindowSizeFile() const { return windowSizeFile (productName); }
    bool isSizeDirty() const noexcept { return sizeDirty; }
    int getSaveCountdown() const noexcept { return saveCountdown; }

    // The frame's timer step, callable directly so the behaviour can be driven without waiting.
    void timerCallback() override;

protected:
    // Stops the timer and writes a pending width; safe to call again. The subclass calls it
    // before deleting its content so nothing ticks into a half-destroyed content.
    void shutDownFrame();

    // Shuts the frame down, then takes the content out so the subclass can delete it.
    void releaseContent();

private:
    void writeWidth();

    juce::String productName;
    zem::LookAndFeel lookAndFeel;
    juce::Component* contentComponent = nullptr;
    bool sizeRestored = false;
    bool sizeDirty = false;
    int saveCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaledEditor)
};
} // namespace zem
