#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// XML from files and hosts is untrusted: JUCE's parser recurses once per
// element and expands DTD entities (including external files), so both are
// bounded or refused before the text reaches it.
namespace GuardedXml
{
// Our own documents hold a dozen tags; this leaves ample room while keeping
// the parser's recursion shallow on any thread's stack.
inline constexpr int maxTags = 256;

// Returns the document element, or nullptr when the text is not XML, holds a
// DTD (anything beyond a document type that only names the root, before it),
// any other "<!" construct than a comment or CDATA, a processing instruction
// after the first tag, a hexadecimal character reference without its closing
// ';', or more tags than maxTags.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
} // namespace GuardedXml
