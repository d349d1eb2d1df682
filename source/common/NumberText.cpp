#include "NumberText.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

namespace NumberText
{
namespace
{
using Pointer = juce::String::CharPointerType;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

struct Scanned
{
    Pointer end;
    bool found = false;
    double value = 0.0;
};

// Far beyond double's exponents, small enough never to overflow an int.
constexpr int exponentCap = 100000000;

// The significant digits times ten to the power, as strtod reads it: without a
// decimal point the text means the same in every locale, and strtod rounds
// digits of any length correctly.
double toDouble (const std::string& digits, juce::int64 power, bool negative)
{
    double magnitude = 0.0;
    const auto leadingPower = power + static_cast<juce::int64> (digits.size()) - 1;

    if (digits.empty() || leadingPower < -400)
        magnitude = 0.0;
    else if (leadingPower > 400)
        magnitude = std::numeric_limits<double>::infinity();
    else
    {
        const auto text = digits + "e" + std::to_string (power);
        const auto savedErrno = errno;
        magnitude = std::strtod (text.c_str(), nullptr);
        errno = savedErrno;
    }

    return negative ? -magnitude : magnitude;
}

// sign? digits? ('.' digits?)? (e sign? digits)? with at least one mantissa
// digit; an 'e' without digits after it is not part of the number.
Scanned scanDecimal (Pointer p)
{
    Scanned result { p };

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    std::string digits;
    juce::int64 power = 0;
    int mantissaDigits = 0;

    for (; isDigit (*p); ++mantissaDigits)
    {
        const auto c = static_cast<char> (p.getAndAdvance());
        if (c != '0' || ! digits.empty())
            digits += c;
    }

    if (*p == '.')
    {
        ++p;
        for (; isDigit (*p); ++mantissaDigits, --power)
        {
            const auto c = static_cast<char> (p.getAndAdvance());
            if (c != '0' || ! digits.empty())
                digits += c;
        }
    }

    if (mantissaDigits == 0)
        return result;

    // Trailing zeros only scale the value; dropping them keeps strtod's text short.
    while (! digits.empty() && digits.back() == '0')
    {
        digits.pop_back();
        ++power;
    }

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-')
            negativeExponent = (q.getAndAdvance() == '-');

        if (isDigit (*q))
        {
            juce::int64 exponent = 0;
            while (isDigit (*q))
                exponent = juce::jmin<juce::int64> (exponentCap, exponent * 10 + static_cast<juce::int64> (q.getAndAdvance()) - '0');

            power += negativeExponent ? -exponent : exponent;
            p = q;
        }
    }

    result.found = true;
    result.value = toDouble (digits, power, negative);
    result.end = p;
    return result;
}

bool startsWithIgnoringCase (Pointer p, const char* word)
{
    for (; *word != 0; ++word, ++p)
        if (juce::CharacterFunctions::toLowerCase (*p) != static_cast<juce::juce_wchar> (*word))
            return false;

    return true;
}
} // namespace

double leadingValue (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();

    auto afterSign = p;
    const bool negative = (*afterSign == '-');
    if (*afterSign == '-' || *afterSign == '+')
        ++afterSign;

    if (startsWithIgnoringCase (afterSign, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    if (startsWithIgnoringCase (afterSign, "inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    const auto scanned = scanDecimal (p);
    return scanned.found ? scanned.value : 0.0;
}

std::optional<double> wholeDecimal (const juce::String& text)
{
    const auto scanned = scanDecimal (text.getCharPointer());
    if (! scanned.found || ! scanned.end.isEmpty())
        return std::nullopt;

    return scanned.value;
}

std::optional<juce::int64> wholeInteger (const juce::String& text, juce::int64 minimum, juce::int64 maximum)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return std::nullopt;

    juce::int64 value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto digit = static_cast<juce::int64> (p.getAndAdvance()) - '0';
        if (value > (maximum - digit) / 10) // value * 10 + digit would pass the maximum
            return std::nullopt;
        value = value * 10 + digit;
    }

    if (value < minimum || value > maximum)
        return std::nullopt;

    return value;
}
} // namespace NumberText
