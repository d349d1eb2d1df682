#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// The whole command: parses, renders every input, reports, and returns the
// exit code. Needs JUCE's GUI side initialised (fonts for --plot).
int runCommandLine (const juce::StringArray& arguments);
} // namespace render
