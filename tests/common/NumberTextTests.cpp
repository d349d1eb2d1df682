#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
}

// On ordinary text the reader agrees with JUCE's, which the files and state
// blocks were read with before (within JUCE's last-bit rounding, which differs
// between C libraries: MinGW's reads "1e308" one unit off).
TEST (NumberText, LeadingValueReadsOrdinaryTextAsJuceDoes)
{
    for (const char* text : { "45.0", "6.300000190734863", "-1.0", "0.0", "+2", ".5", "5.", "1e1", "2.5E-3", "  7 dB",
                              "12abc", "3.7.2", "-", ".", "", "x", "1e", "1e+", "0x10", "\t-0.25e+2x", "00012.5000",
                              "1e308" })
        EXPECT_DOUBLE_EQ (NumberText::leadingValue (text), juce::String (text).getDoubleValue()) << text;

    EXPECT_TRUE (std::isnan (NumberText::leadingValue (" NaN")));
    EXPECT_TRUE (std::isnan (NumberText::leadingValue ("-nan")));
    EXPECT_EQ (NumberText::leadingValue ("inf"), inf);
    EXPECT_EQ (NumberText::leadingValue ("-Infinity"), -inf);
}

// Where JUCE's reader overflows (a long exponent) or misreads (a long integer).
TEST (NumberText, LongNumbersAreReadExactly)
{
    EXPECT_EQ (NumberText::leadingValue ("1e99999999999"), inf);
    EXPECT_EQ (NumberText::leadingValue ("-1e99999999999999999999999"), -inf);
    EXPECT_EQ (NumberText::leadingValue ("1e-99999999999"), 0.0);
    EXPECT_EQ (NumberText::leadingValue ("1" + juce::String::repeatedString ("0", 1100)), inf);
    EXPECT_EQ (NumberText::leadingValue ("0." + juce::String::repeatedString ("0", 1100) + "1e1105"), 1.0e4);
    EXPECT_EQ (NumberText::leadingValue ("1" + juce::String::repeatedString ("0", 300) + "e-300"), 1.0);
    EXPECT_EQ (NumberText::leadingValue ("0.1000000000000000055511151231257827021181583404541015625"), 0.1);
}

TEST (NumberText, WholeDecimalTakesOnlyANumberAndNothingAround)
{
    EXPECT_EQ (NumberText::wholeDecimal ("-3.5"), -3.5);
    EXPECT_EQ (NumberText::wholeDecimal ("1e400"), inf);

    for (const char* bad : { "", " 1", "1 ", "1e", "nan", "inf", "1x", "--1", "+", "0x1" })
        EXPECT_FALSE (NumberText::wholeDecimal (bad).has_value()) << bad;
}

TEST (NumberText, WholeIntegerChecksTheRangeAtAnyLength)
{
    EXPECT_EQ (NumberText::wholeInteger ("65536", 1, 65536), 65536);
    EXPECT_EQ (NumberText::wholeInteger ("000001", 1, 65536), 1);
    EXPECT_EQ (NumberText::wholeInteger ("9223372036854775807", 0, std::numeric_limits<juce::int64>::max()),
               std::numeric_limits<juce::int64>::max());

    // 4294967808 and 18446744073709551617 wrap to small numbers in 32 and 64 bits.
    for (const char* bad : { "0", "65537", "4294967808", "18446744073709551617", "99999999999999999999999999", "-1", "+1", " 1" })
        EXPECT_FALSE (NumberText::wholeInteger (bad, 1, 65536).has_value()) << bad;
    EXPECT_FALSE (NumberText::wholeInteger ("9223372036854775808", 0, std::numeric_limits<juce::int64>::max()).has_value());
}
