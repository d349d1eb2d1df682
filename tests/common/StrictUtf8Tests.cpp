/*
 * Runs isStrictUtf8 over a table of byte sequences, valid ones first, and names the row that
 * fails. The refused rows cover overlong forms, surrogates, values past the last code point and
 * broken sequences.
 */
#include "common/StrictUtf8.h"

#include <gtest/gtest.h>

#include <string>

TEST (StrictUtf8, AcceptsOnlyTheShortestFormOfEveryCharacter)
{
    const struct
    {
        const char* name;
        // Where a digit follows an escape, the literal is split in two, since a hexadecimal escape
        // would otherwise take the digit in as well.
        std::string bytes;
        bool valid;
    } cases[] = {
        { "empty", "", true },
        { "ascii", "press 45", true },
        { "two bytes", "\xc3\xa9", true },
        { "minus sign", "\xe2\x88\x92" "3", true },
        { "four bytes", "\xf0\x9f\x8e\xa4", true },
        { "last code point", "\xf4\x8f\xbf\xbf", true },
        { "overlong one", "\xc0\xb1", false },
        { "overlong slash in three bytes", "\xe0\x80\xaf", false },
        { "overlong in four bytes", "\xf0\x80\x80\xb1", false },
        { "surrogate half", "\xed\xa0\x80", false },
        { "past the last code point", "\xf4\x90\x80\x80", false },
        { "lone continuation", "a\x80", false },
        { "cut short at the end", "a\xe2\x88", false },
        { "five-byte lead", "\xf8\x88\x80\x80\x80", false },
        { "continuation missing in the middle", "\xe2\x41\x92", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.name;
}
