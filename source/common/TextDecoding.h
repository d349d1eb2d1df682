#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Text from files and hosts reaches a juce::String only through these: JUCE
// stores malformed UTF-8 as it comes, and later copies of such a string (a
// substring, a trim) can write past their buffer.
namespace TextDecoding
{
// Decodes UTF-8 bytes (a leading byte-order mark is dropped); empty when the
// bytes hold a zero or are not valid UTF-8.
juce::String decodeUtf8 (const void* data, std::size_t numBytes);

// A text file's bytes: UTF-16 in either byte order when they begin with its
// byte-order mark (as editors write "Unicode"), otherwise as decodeUtf8.
// Empty when the bytes hold a zero character or are not valid in their encoding.
juce::String decodeText (const void* data, std::size_t numBytes);

// A small settings file (RegularFile::settingsMaxBytes at most) through
// decodeText; empty when it is missing, not a regular file, too large or
// cannot be read.
juce::String readTextFile (const juce::File& file);
} // namespace TextDecoding
