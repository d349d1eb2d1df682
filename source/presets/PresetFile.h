#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The on-disk form of a user preset: a small XML document "*.zemp".
namespace PresetFile
{
inline constexpr const char* extension = ".zemp";
inline constexpr const char* rootTag = "ZEMPRESET";

// Our files are well under a kilobyte; anything this large is not a preset
// and is refused before it is read whole.
inline constexpr juce::int64 maxBytes = 256 * 1024;

// Our own limit is below the 255 bytes most file systems allow for a name.
inline constexpr int maxNameBytes = 250;

// The document element of a preset file, or nullptr when the file is not a
// regular file (a FIFO, a device), cannot be read, is too large, is neither UTF-8 nor UTF-16 with its byte-order mark, is
// not (safe) XML or has another root.
std::unique_ptr<juce::XmlElement> read (const juce::File& file);

// Writes the document through FileReplace: a failed save leaves an existing
// file whole, a replaced file keeps its permissions.
bool write (const juce::XmlElement& document, const juce::File& target);

// The file name (without extension) for a typed preset name; empty when
// nothing usable remains.
juce::String cleanName (const juce::String& typedName);
} // namespace PresetFile
