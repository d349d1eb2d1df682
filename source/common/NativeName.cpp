/*
 * Carries file names between the file system's bytes and juce::String without loss for bytes that
 * are not UTF-8. Decoding walks the name and turns each byte outside a valid sequence into one
 * code point from the low surrogate range; encoding looks for those code points and puts the bytes
 * back. A path that holds such escapes is opened natively and handed to JUCE as a plain ASCII
 * /proc path. The descriptors behind those paths sit in one process-wide map under a mutex.
 */
#include "NativeName.h"

#include "StrictUtf8.h"

#include <limits>
#include <map>
#include <mutex>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace NativeName
{
namespace
{
constexpr juce::juce_wchar escapeBase = 0xdc00;

// Length of the valid UTF-8 sequence at bytes[0], or 0 when it is not one.
size_t validSequenceAt (const char* bytes, size_t remaining)
{
    // The lead byte alone gives the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte such
    // as 0xA9 matches no pattern and gives 0.
    const auto lead = static_cast<unsigned char> (bytes[0]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;

    // The strict check also refuses encoded surrogates: ED B3 A9 would decode to U+DCE9, which is
    // the escape for byte E9. Its three bytes are escaped one by one instead, so text and escapes
    // cannot be confused.
    return length != 0 && length <= remaining && isStrictUtf8 (bytes, length) ? length : 0;
}
} // namespace

juce::String fromBytes (const char* bytes, size_t numBytes)
{
    if (numBytes <= static_cast<size_t> (std::numeric_limits<int>::max()) && isStrictUtf8 (bytes, numBytes))
        return juce::String::fromUTF8 (bytes, static_cast<int> (numBytes));

    juce::String text;

    for (size_t i = 0; i < numBytes;)
    {
        // For 'a' E9 'b', E9 announces three bytes but two remain, so it becomes U+DCE9 and the
        // walk resumes at 'b'.
        if (const auto length = validSequenceAt (bytes + i, numBytes - i); length > 0 && bytes[i] != 0)
        {
            text += juce::String::fromUTF8 (bytes + i, static_cast<int> (length));
            i += length;
        }
        else
        {
            text += static_cast<juce::juce_wchar> (escapeBase + static_cast<unsigned char> (bytes[i]));
            ++i;
        }
    }

    return text;
}

int escapedByte (juce::juce_wchar c) noexcept
{
    // Bytes below 0x80 are valid UTF-8 on their own, so escapes start at 0x80.
    return c >= escapeBase + 0x80 && c <= escapeBase + 0xff ? static_cast<int> (c - escapeBase) : -1;
}

bool hasEscapes (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (escapedByte (p.getAndAdvance()) >= 0)
            return true;

    return false;
}

std::string toBytes (const juce::String& name)
{
    if (! hasEscapes (name))
        return name.toStdString();

    std::string bytes;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (const auto byte = escapedByte (c); byte >= 0)
            bytes += static_cast<char> (byte);
        else
            bytes += juce::String::charToString (c).toStdString();
    }

    return bytes;
}

std::string pathBytes (const juce::File& file)
{
    return toBytes (file.getFullPathName());
}

juce::File openable (const juce::File& file)
{
   #if JUCE_LINUX
    if (! hasEscapes (file.getFullPathName()))
        return file;

    // Descriptors stay open because returned paths name them by number; a closed number could be
    // reused for another file.
    static std::mutex lock;
    static std::map<std::string, int> descriptors;

    const auto bytes = pathBytes (file);
    const std::lock_guard<std::mutex> guard (lock);
    auto found = descriptors.find (bytes);

    if (found == descriptors.end())
    {
        // O_PATH needs no read permission on the file and works for folders too. A failure is not
        // stored, so the next call tries again.
        const int fd = ::open (bytes.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            return file;

        found = descriptors.emplace (bytes, fd).first;
    }

    return juce::File ("/proc/self/fd/" + juce::String (found->second));
   #else
    return file;
   #endif
}
} // namespace NativeName
