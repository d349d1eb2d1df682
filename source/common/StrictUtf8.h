#pragma once

#include <cstddef>

// True when the bytes are UTF-8 in its only valid form: every character in
// its shortest encoding, no surrogate halves, nothing past U+10FFFF.
// JUCE's own check lets overlong forms through (C0 B1 reads as "1"), and a
// string holding them shows other characters than its bytes carry.
bool isStrictUtf8 (const char* bytes, std::size_t numBytes) noexcept;
