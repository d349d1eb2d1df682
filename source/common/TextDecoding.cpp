/*
 * Picks the encoding of a block of bytes by its byte-order mark and decodes it strictly, with an
 * empty string for anything invalid. Settings files pass through the same path after a
 * size-limited read.
 */
#include "TextDecoding.h"
#include "RegularFile.h"
#include "StrictUtf16.h"
#include "StrictUtf8.h"

#include <cstring>
#include <limits>

namespace TextDecoding
{
juce::String decodeUtf8 (const void* data, std::size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    // A zero byte is valid UTF-8 but would end the string early, so it is looked for separately.
    // The int limit protects the cast below.
    if (numBytes == 0 || numBytes > static_cast<std::size_t> (std::numeric_limits<int>::max())
        || std::memchr (bytes, 0, numBytes) != nullptr
        || ! isStrictUtf8 (bytes, numBytes))
        return {};

    return juce::String::fromUTF8 (bytes, static_cast<int> (numBytes));
}

juce::String decodeText (const void* data, std::size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    // FE FF means big-endian, FF FE little-endian; the mark itself is not passed on.
    if (numBytes >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe)))
        return decodeStrictUtf16 (bytes + 2, numBytes - 2, bytes[0] == 0xfe);

    return decodeUtf8 (data, numBytes);
}

juce::String readTextFile (const juce::File& file)
{
    const auto contents = RegularFile::read (file, RegularFile::settingsMaxBytes);
    if (! contents.ok())
        return {};

    return decodeText (contents.bytes.getData(), contents.bytes.getSize());
}
} // namespace TextDecoding
