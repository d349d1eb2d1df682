#include "GuardedXml.h"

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
} // namespace GuardedXml
