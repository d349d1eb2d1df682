#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Decimal numbers from untrusted text (state blocks, preset files, command
// lines). JUCE's own readers overflow an int on long exponents, misread
// integers of more than about a thousand digits and wrap long integers
// silently; these read any length exactly or say the value is out of range.
namespace NumberText
{
// The number at the start of the text, read as juce::String::getDoubleValue
// reads it: white space skipped, optional sign, digits with an optional point
// and exponent, "nan" and "inf" understood, 0 when no number begins there.
// Values beyond double's range give an infinity.
double leadingValue (const juce::String& text);

// The whole text as a decimal number: optional sign, digits with an optional
// point, optional exponent; nothing else around it. Nothing when the text is
// not such a number; an infinity when it is one beyond double's range.
std::optional<double> wholeDecimal (const juce::String& text);

// The whole text as decimal digits (no sign, no white space) whose value lies
// within minimum..maximum; nothing otherwise, whatever the number of digits.
std::optional<juce::int64> wholeInteger (const juce::String& text, juce::int64 minimum, juce::int64 maximum);
} // namespace NumberText
