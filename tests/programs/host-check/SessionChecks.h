#pragma once

#include "Hosting.h"

// What a VST3 host does with programs and saved sessions. JUCE's VST3 host
// does not refresh its view after a program change, so the values a program
// leaves are read through the plug-in's state in a fresh instance.
namespace hostcheck
{
// Programs 2, 0, 1, 0 and 1, 0, 2, 0 each land on their values; expected are
// the "preset" lines of the processor run directly.
void checkProgramChanges (Checks& checks, juce::AudioPluginFormat& format, const Options& o, const juce::StringArray& expected);

// Program 7, an edit, the session saved and reopened, and the program the
// DAW remembers sent again: the edit survives.
void checkReopenedSession (Checks& checks, juce::AudioPluginFormat& format, const Options& o);

// Random values, saved, (for every other seed random values again,) restored:
// every parameter the host reads back is what a fresh instance reads from
// the same state, and a bool or choice is exactly on its step.
void checkReadBackAfterRestore (Checks& checks, juce::AudioPluginFormat& format, const Options& o);
} // namespace hostcheck
