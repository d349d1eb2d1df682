#include "GuardedXml.h"
#include "StrictUtf16.h"
#include "StrictUtf8.h"

#include <cstring>
#include <limits>

namespace GuardedXml
{
namespace
{
// From just after an '&'. JUCE's parser steps past the end of the text when a
// hexadecimal character reference runs into it; XML closes every one with ';'.
bool hexReferenceIsClosed (juce::CharPointer_UTF8 p)
{
    if (*p != '#')
        return true;
    ++p;
    if (*p != 'x' && *p != 'X')
        return true;
    ++p;
    while (juce::CharacterFunctions::getHexDigitValue (*p) >= 0)
        ++p;
    return *p == ';';
}

// From just after "<!". A document type that only names the root element
// ("<!DOCTYPE root>") declares nothing the parser would expand or fetch.
bool isBareDocumentType (juce::CharPointer_UTF8 p)
{
    if (p.compareUpTo (juce::CharPointer_ASCII ("DOCTYPE"), 7) != 0)
        return false;
    p += 7;

    if (! p.isWhitespace())
        return false;
    p.incrementToEndOfWhitespace();

    int nameLength = 0;
    for (; juce::CharacterFunctions::isLetterOrDigit (*p) || *p == '_' || *p == ':' || *p == '-' || *p == '.'; ++p)
        ++nameLength;

    p.incrementToEndOfWhitespace();
    return nameLength > 0 && *p == '>';
}

bool isAcceptable (const juce::String& text)
{
    int tags = 0;
    bool seenElement = false, seenDocumentType = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c == '&' && ! hexReferenceIsClosed (p))
            return false;

        if (c != '<')
            continue;

        if (++tags > maxTags)
            return false;

        // JUCE's parser loops for ever on a processing instruction inside an
        // element followed by text; ours is only the declaration at the start.
        if (*p == '?' && tags > 1)
            return false;

        if (*p == '!')
        {
            const bool comment = p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0;
            const bool cdata = p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0;
            const bool documentType = ! seenElement && ! seenDocumentType && isBareDocumentType (p + 1);

            if (! comment && ! cdata && ! documentType)
                return false;

            seenDocumentType = seenDocumentType || documentType;
        }
        else if (*p != '?')
        {
            seenElement = true;
        }
    }

    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (text.isEmpty() || ! isAcceptable (text))
        return {};

    return juce::parseXML (text);
}

juce::String decodeUtf8 (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);

    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (numBytes == 0 || numBytes > static_cast<size_t> (std::numeric_limits<int>::max())
        || std::memchr (bytes, 0, numBytes) != nullptr
        || ! isStrictUtf8 (bytes, numBytes))
        return {};

    return juce::String::fromUTF8 (bytes, static_cast<int> (numBytes));
}

juce::String decodeText (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (numBytes >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe)))
        return decodeStrictUtf16 (bytes + 2, numBytes - 2, bytes[0] == 0xfe);

    return decodeUtf8 (data, numBytes);
}
} // namespace GuardedXml
