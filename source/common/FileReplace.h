#pragma once

#include <juce_core/juce_core.h>

// Every file the product replaces (presets, settings, the renderer's outputs
// and report) is written beside its target under a temporary name, each write
// and the close checked, given the replaced file's permissions (and owner,
// where allowed), and only then renamed over the target. A failure (a full
// disk, a size limit) leaves the old file whole and no temporary behind.
//
// The rename gives the name a new file: hard links to the old one keep the
// old contents, and a symbolic link at the target's name is replaced by the
// file itself.
namespace FileReplace
{
bool replaceWithData (const juce::File& target, const void* data, size_t numBytes);

// The text as UTF-8, without byte-order mark or added line end.
bool replaceWithText (const juce::File& target, const juce::String& text);

// For a temporary file written by other means, in the target's folder:
// gives it the target's permissions and renames it over the target.
bool moveOver (const juce::File& temporary, const juce::File& target);

// Gives a temporary the permissions (and owner) of the file it will replace,
// if that exists: called as soon as it is created, a private file's new
// contents are never readable by others while they are written.
bool takePermissions (const juce::File& temporary, const juce::File& target);
} // namespace FileReplace
