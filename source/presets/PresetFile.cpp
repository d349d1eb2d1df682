#include "PresetFile.h"

#include "common/FileReplace.h"
#include "common/GuardedXml.h"
#include "common/RegularFile.h"
#include "common/TextDecoding.h"

#include <cstring>

namespace PresetFile
{
std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    const auto contents = RegularFile::read (file, maxBytes);
    if (! contents.ok())
        return {};

    auto document = GuardedXml::parse (TextDecoding::decodeText (contents.bytes.getData(), contents.bytes.getSize()));

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (rootTag))
        return {};

    return document;
}

bool write (const juce::XmlElement& document, const juce::File& target)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, {});
    return FileReplace::replaceWithData (target, text.getData(), text.getDataSize());
}

juce::String cleanName (const juce::String& typedName)
{
    // Control characters are never part of a name the user meant to type.
    juce::String visible;
    for (auto p = typedName.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x20 && c != 0x7f)
            visible += c;
    }

    auto name = juce::File::createLegalFileName (visible.trim());

    // Long names in multi-byte scripts would exceed the file system's limit
    // and the save would fail; shorten them instead.
    const auto limit = maxNameBytes - static_cast<int> (std::strlen (extension));
    while (static_cast<int> (name.getNumBytesAsUTF8()) > limit)
        name = name.dropLastCharacters (1);

    return name;
}
} // namespace PresetFile
