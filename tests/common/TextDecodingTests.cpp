/*
 * Checks that text is decoded as a whole or refused as a whole, first from bytes in memory and
 * then from a file. Refusal shows as an empty string, the same result as for a missing file or a
 * lone byte-order mark.
 */
#include "common/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>

TEST (TextDecoding, TakesOnlyWholeValidTextInItsEncoding)
{
    const struct
    {
        const char* name;
        // Rows with zero bytes give their length explicitly; built from a plain literal, the
        // string would end at the first zero.
        std::string bytes;
        const char* text; // UTF-8 of the expected string; empty for refused
    } cases[] = {
        { "plain", "light", "light" },
        { "byte-order mark dropped", "\xef\xbb\xbf" "880", "880" },
        { "byte-order mark alone", "\xef\xbb\xbf", "" },
        { "two-byte character", "caf\xc3\xa9", "caf\xc3\xa9" },
        { "overlong digit", "1000\xc0\xb4", "" },
        { "lead byte cut short", "880\xf0\xb4", "" },
        { "zero inside", std::string ("88\0" "0", 4), "" },
        { "UTF-16 little endian", std::string ("\xff\xfel\0i\0g\0h\0t\0", 12), "light" },
        { "UTF-16 big endian", std::string ("\xfe\xff\0" "8\0" "8\0" "0", 8), "880" },
        { "UTF-16 lone surrogate", std::string ("\xff\xfe\x00\xd8", 4), "" },
        { "UTF-16 cut short", std::string ("\xff\xfe" "8", 3), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TextDecoding::decodeText (c.bytes.data(), c.bytes.size()), juce::String::fromUTF8 (c.text)) << c.name;
}

TEST (TextDecoding, ReadsAFileWholeAndAMissingOneAsEmpty)
{
    const juce::TemporaryFile temp;
    const auto file = temp.getFile();
    // TemporaryFile has only picked a name so far, so there is no file to read yet.
    EXPECT_TRUE (TextDecoding::readTextFile (file).isEmpty());

    // The readable digits at the start do not rescue the file: one malformed sequence empties the
    // result.
    const unsigned char damaged[] = { '+', '1', '0', '7', '5', 0xf0, 0xb4, 0xb4, 0xb6, 0xc0, 0xb4 };
    ASSERT_TRUE (file.replaceWithData (damaged, sizeof (damaged)));
    EXPECT_TRUE (TextDecoding::readTextFile (file).isEmpty());

    // The text comes back with its line ending untouched, neither trimmed nor converted.
    ASSERT_TRUE (file.replaceWithText ("1000 px\r\n"));
    EXPECT_EQ (TextDecoding::readTextFile (file), "1000 px\r\n");
}
