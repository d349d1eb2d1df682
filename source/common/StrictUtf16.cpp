/*
 * Turns UTF-16 bytes into a string by joining surrogate pairs into UTF-32 characters, giving up
 * with an empty string at the first invalid unit.
 */
#include "StrictUtf16.h"

#include <vector>

juce::String decodeStrictUtf16 (const unsigned char* bytes, std::size_t numBytes, bool bigEndian)
{
    if (numBytes % 2 != 0)
        return {};

    const auto unitAt = [bytes, bigEndian] (std::size_t i) -> juce::uint32
    {
        const juce::uint32 first = bytes[2 * i], second = bytes[2 * i + 1];
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };

    const auto numUnits = numBytes / 2;
    std::vector<juce::juce_wchar> characters;
    characters.reserve (numUnits + 1);

    for (std::size_t i = 0; i < numUnits; ++i)
    {
        auto c = unitAt (i);

        if (c == 0 || (c >= 0xdc00 && c <= 0xdfff))
            return {};

        if (c >= 0xd800 && c <= 0xdbff)
        {
            // A high half at the very end gets 0 as its partner, which fails the range test below.
            const auto low = i + 1 < numUnits ? unitAt (i + 1) : 0u;
            if (low < 0xdc00 || low > 0xdfff)
                return {};

            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            ++i;
        }

        characters.push_back (static_cast<juce::juce_wchar> (c));
    }

    // CharPointer_UTF32 carries no length, so the text must end in a zero.
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}
