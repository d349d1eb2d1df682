#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// UTF-16 text in the given byte order (no byte-order mark), decoded whole;
// empty when a character is cut short, a surrogate half stands alone or the
// text holds a zero character.
juce::String decodeStrictUtf16 (const unsigned char* bytes, std::size_t numBytes, bool bigEndian);
