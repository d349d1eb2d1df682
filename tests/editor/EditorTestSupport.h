#pragma once

#include "TestImages.h"
#include "kit/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own message pump step (juce_events); tests have no dispatch loop of their own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace editortest
{
// Runs the messages already posted (async callbacks, modal results) and returns.
inline void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

inline const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

using testsupport::outputFolder;
using testsupport::render;
using testsupport::savePng;

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

// Restores the process-wide theme flag after a test changed it.
class ThemeGuard
{
public:
    explicit ThemeGuard (bool light) : previous (zem::lightTheme.load()) { zem::lightTheme = light; }
    ~ThemeGuard() { zem::lightTheme = previous; }

private:
    bool previous;
};
} // namespace editortest
