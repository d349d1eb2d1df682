#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// A path as typed, taken relative to the working directory. A leading "~" is
// part of a name: the shell has expanded any home folder already.
juce::File fileFromArgument (const juce::String& path);

// The file `name` inside `folder`, taking the name as it is (a leading "~" or
// ".." included), unlike juce::File::getChildFile.
juce::File childFile (const juce::File& folder, const juce::String& name);

// True for two names of one file (links included), whether or not the paths match.
bool isSameFile (const juce::File& a, const juce::File& b);

// Devices and pipes (/dev/null, /dev/full) are written in place; only
// regular files go through a temporary file and may be removed.
bool isRegularFile (const juce::File& file);

// Looked up by the name's own bytes (see NativeName), links followed.
bool pathExists (const juce::File& file);
bool isFolder (const juce::File& file);

// What juce::TemporaryFile is given for a target: the target itself, or for a
// name that is not UTF-8 a stand-in in the same folder that JUCE can reach.
juce::File temporaryBeside (const juce::File& target);
} // namespace render
