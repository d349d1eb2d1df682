#pragma once

#include <juce_core/juce_core.h>

// Signs the product writes numbers with.
namespace Typography
{
// U+2212: as wide as "+" and the digits, unlike the hyphen, so signed values
// line up; readers take it as well as '-'.
inline constexpr juce::juce_wchar minusCharacter = 0x2212;

inline juce::String minusSign()
{
    return juce::String::charToString (minusCharacter);
}
} // namespace Typography
