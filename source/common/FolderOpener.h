#pragma once

#include <juce_core/juce_core.h>

// Shows a folder in the system's file browser. On Linux the opener
// (xdg-open) gets the path as its one argument, with no shell in between,
// so no character of the path can break it up or run as a command.
// Returns false when the opener could not be started.
bool showFolderInFileBrowser (const juce::File& folder);
