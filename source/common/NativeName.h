#pragma once

#include <juce_core/juce_core.h>

#include <string>

// File names on Linux are bytes, not text: a name holding byte 0xE9 alone is
// not UTF-8, and juce::String cannot hold it. Each byte of such a name is kept
// as the code point U+DC00 + byte (as Python's "surrogateescape" does, code
// points that valid UTF-8 never holds) and turned back into that byte
// wherever the name reaches the file system.
namespace NativeName
{
// The text for a name's bytes: UTF-8 as it is, every byte of an invalid
// sequence escaped.
juce::String fromBytes (const char* bytes, size_t numBytes);

// The bytes the file system knows the name by.
std::string toBytes (const juce::String& name);
std::string pathBytes (const juce::File& file);

// The byte an escaped code point stands for, or -1 for any other character.
int escapedByte (juce::juce_wchar c) noexcept;

bool hasEscapes (const juce::String& name);

// A path JUCE can open for a file or folder whose name holds escaped bytes:
// on Linux /proc/self/fd/N of a descriptor kept for the life of the process;
// the file itself when it has none or cannot be reached.
juce::File openable (const juce::File& file);
} // namespace NativeName
