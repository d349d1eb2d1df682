#pragma once

#include <juce_core/juce_core.h>

// The user's preset library: documents/KARNWORKS/ZEM-SORN/Presets.

// The presets folder, created (with missing parents) when absent.
juce::File getPresetsFolder();

// The same folder's path, without creating anything: for readers that only
// look (a command-line listing on a server has no business making folders).
juce::File presetsFolderPath();

// The "*.zemp" files directly in the presets folder (extension in any case),
// sorted by path without regard to case.
juce::Array<juce::File> listUserPresets();

// Shows the presets folder in the system's file browser.
void openPresetsFolder();

// The file a cleaned preset name is saved to, always directly inside folder.
juce::File presetFileFor (const juce::File& folder, const juce::String& cleanedName);
