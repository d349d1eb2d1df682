/*
 * Keeps a fixed-size design filling a resizable window and carries the window width from one
 * session to the next. The subclass calls setContent, which restores the saved width and starts
 * the timer; resized then scales the content and marks the width as unsaved, and timerCallback
 * writes it once resizing has paused. On the way out, releaseContent or the destructor stops the
 * timer and writes a width still pending.
 */
#include "kit/ScaledEditor.h"

#include "common/FileReplace.h"
#include "common/NumberText.h"
#include "common/RegularFile.h"
#include "common/TextDecoding.h"
#include "kit/Theme.h"

#include <cmath>
#include <string>

namespace zem
{
juce::File windowSizeFile (const juce::String& productName)
{
    return settingsFolder().getChildFile ("window_" + productName + ".txt");
}

int parseWindowWidth (const juce::String& text)
{
    // A leading '+' and anything after the digits ("880 px") are allowed; a
    // negative width is never valid.
    const auto trimmed = text.trim();
    // The pointer runs through the storage of trimmed, which must therefore outlive the loop
    // below.
    auto p = trimmed.getCharPointer();
    if (*p == '+')
        ++p;

    std::string digits;
    while (juce::CharacterFunctions::isDigit (*p))
        digits += (char) p.getAndAdvance();

    const auto width = NumberText::wholeInteger (juce::String (digits), ScaledEditor::minWidth, ScaledEditor::maxWidth);
    return width.has_value() ? (int) *width : ScaledEditor::designWidth;
}

int heightForWidth (int width)
{
    // A width of 880 gives 560; the width limits 660 and 1760 give exactly the height limits 420
    // and 1120.
    return (int) std::nearbyint ((float) width * (float) ScaledEditor::designHeight / (float) ScaledEditor::designWidth);
}

ScaledEditor::ScaledEditor (juce::AudioProcessor& owner, juce::String product)
    : juce::AudioProcessorEditor (owner),
      productName (std::move (product))
{
    applyTheme (lookAndFeel);
    readThemeFile();
    applyTheme (lookAndFeel);

    if (&getLookAndFeel() != &lookAndFeel)
        setLookAndFeel (&lookAndFeel);
}

ScaledEditor::~ScaledEditor()
{
    // A pending width is written while the editor still has its size. The look-and-feel is a
    // member that dies before the Component base, so it has to be detached first.
    shutDownFrame();
    setLookAndFeel (nullptr);
}

void ScaledEditor::shutDownFrame()
{
    // A repeated call does no harm: writeWidth clears the flag, so nothing is written twice.
    stopTimer();
    if (sizeDirty)
        writeWidth();
}

void ScaledEditor::releaseContent()
{
    shutDownFrame();
    if (contentComponent != nullptr)
        removeChildComponent (contentComponent);
    // With the pointer cleared, a later resized returns early and cannot touch content the
    // subclass has deleted.
    contentComponent = nullptr;
}

void ScaledEditor::setContent (juce::Component* content)
{
    contentComponent = content;
    if (content != nullptr)
        addAndMakeVisible (content);

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    auto width = (int) designWidth;
    const auto file = getWindowSizeFile();
    if (RegularFile::isRegular (file))
        width = parseWindowWidth (TextDecoding::readTextFile (file));

    setSize (width, heightForWidth (width));
    // Set only after setSize, so that restoring the width on opening does not count as a change to
    // save.
    sizeRestored = true;
    startTimer (timerPeriodMs);
}

void ScaledEditor::paint (juce::Graphics& g)
{
    g.fillAll (palette().background);
}

void ScaledEditor::resized()
{
    if (contentComponent == nullptr)
        return;

    // The content is always laid out at 1100 x 700 and only its transform changes: a window 880
    // wide scales it by 0.8.
    contentComponent->setBounds (0, 0, designWidth, designHeight);
    const auto s = (float) getWidth() / (float) designWidth;
    contentComponent->setTransform (juce::AffineTransform::scale (s, s));

    if (sizeRestored)
    {
        sizeDirty = true;
        // Each resize restarts the count of 30 ticks, about a second, so dragging the window edge
        // does not write the file at every step.
        saveCountdown = saveDelayTicks;
    }
}

void ScaledEditor::timerCallback()
{
    tick();

    if (! sizeDirty || saveCountdown <= 0)
        return;

    if (--saveCountdown > 0)
        return;

    writeWidth();
}

void ScaledEditor::writeWidth()
{
    // The width alone is enough, since setContent derives the height from it.
    FileReplace::replaceWithText (getWindowSizeFile(), juce::String (getWidth()));
    sizeDirty = false;
}
} // namespace zem
