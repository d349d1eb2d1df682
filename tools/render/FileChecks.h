#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// A path as typed, taken relative to the working directory.
juce::File fileFromArgument (const juce::String& path);

// True for two names of one file (links included), whether or not the paths match.
bool isSameFile (const juce::File& a, const juce::File& b);

// Devices and pipes (/dev/null, /dev/full) are written in place; only
// regular files go through a temporary file and may be removed.
bool isRegularFile (const juce::File& file);
} // namespace render
