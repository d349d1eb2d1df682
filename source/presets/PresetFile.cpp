#include "PresetFile.h"

#include "common/GuardedXml.h"
#include "common/TextDecoding.h"

#include <cstring>

namespace PresetFile
{
std::unique_ptr<juce::XmlElement> read (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // Read one byte past the limit so an oversized (or growing) file is caught
    // without loading it.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, static_cast<juce::pointer_sized_int> (maxBytes + 1));

    if (in.getStatus().failed() || static_cast<juce::int64> (bytes.getSize()) > maxBytes)
        return {};

    auto document = GuardedXml::parse (TextDecoding::decodeText (bytes.getData(), bytes.getSize()));

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (rootTag))
        return {};

    return document;
}

bool write (const juce::XmlElement& document, const juce::File& target)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, {});

    // Hidden and without our extension, so a save cut short by a crash never
    // shows up as a preset.
    const auto folder = target.getParentDirectory();
    juce::TemporaryFile temp (target, folder.getNonexistentChildFile (".saving", ".tmp", false));

    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;

        const bool written = out.write (text.getData(), text.getDataSize());
        out.flush();

        if (! written || out.getStatus().failed())
            return false;
    }

    // A short write (full disk, size limit) is not reported as an error by
    // the stream, so check what actually landed.
    if (temp.getFile().getSize() != static_cast<juce::int64> (text.getDataSize()))
        return false;

    return temp.overwriteTargetFileWithTemporary();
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
