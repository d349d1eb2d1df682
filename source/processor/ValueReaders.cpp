/*
 * Turns typed or displayed texts into numbers, tone steps, choice indices and switch states. Each
 * reader trims the text first and returns nullopt when it cannot read it, leaving the fallback to
 * the caller. Parameter ranges are not checked here.
 */
#include "ValueReaders.h"

#include "common/NumberText.h"
#include "common/Typography.h"

#include <cmath>

namespace ValueReaders
{
namespace
{
std::optional<double> finite (std::optional<double> value)
{
    if (value.has_value() && std::isfinite (*value))
        return value;
    return std::nullopt;
}

// Strips a leading word (ignoring case) and the spaces after it.
bool takeWord (juce::String& text, const juce::String& word)
{
    // On a mismatch the text stays untouched, so readTone can try the next word on it.
    if (! text.startsWithIgnoreCase (word))
        return false;

    text = text.substring (word.length()).trimStart();
    return true;
}
} // namespace

std::optional<double> readNumber (const juce::String& text, const juce::String& unit)
{
    auto number = text.trim();

    // The unit is optional: with "dB", both "6" and "6 DB" leave "6".
    if (unit.isNotEmpty() && number.endsWithIgnoreCase (unit))
        number = number.dropLastCharacters (unit.length()).trimEnd();

    return finite (NumberText::wholeDecimal (number.replaceCharacter (Typography::minusCharacter, '-')));
}

std::optional<double> readTone (const juce::String& text)
{
    auto rest = text.trim();

    if (rest.equalsIgnoreCase ("FLAT"))
        return 0.0;

    // The word gives the direction; a sign after it only repeats it.
    if (takeWord (rest, "DARK"))
    {
        // "DARK 3" and "DARK -3" both give -3.
        if (const auto steps = readNumber (rest, {}))
            return -std::abs (*steps);
        return std::nullopt;
    }

    if (takeWord (rest, "BRIGHT"))
    {
        if (const auto steps = readNumber (rest, {}))
            return std::abs (*steps);
        return std::nullopt;
    }

    return readNumber (rest, {});
}

std::optional<int> readChoice (const juce::String& text, const juce::StringArray& choices)
{
    // The second argument makes the match ignore case; indexOf gives -1 when no choice matches.
    const int index = choices.indexOf (text.trim(), true);
    if (index < 0)
        return std::nullopt;
    return index;
}

std::optional<bool> readSwitch (const juce::String& text)
{
    // Each pair holds the off word first, the order in which the loop unpacks it.
    static const char* const words[][2] = { { "off", "on" }, { "no", "yes" }, { "false", "true" }, { "0", "1" } };
    const auto word = text.trim();

    for (const auto& [off, on] : words)
    {
        if (word.equalsIgnoreCase (on))
            return true;
        if (word.equalsIgnoreCase (off))
            return false;
    }

    return std::nullopt;
}
} // namespace ValueReaders
