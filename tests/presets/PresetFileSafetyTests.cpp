/*
 * Feeds the preset loader and saver damaged, oversized and unusual input and checks that a refusal
 * changes nothing. Small helpers build documents as raw bytes, because many cases are not valid
 * text and have to reach the disk exactly as made. Each refusal case sets the processor to known
 * values first and compares a snapshot afterwards, while the accepted variations must set the
 * value and take the name from the file. The remaining tests make the folder or the write itself
 * fail, and expect the current name and existing files to survive.
 */
#include "PresetTestSupport.h"

#include "common/GuardedXml.h"
#include "presets/PresetFile.h"

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

using namespace presets_test;

namespace
{
// Documents in the refusal test that carry this body would set press and mix to 5 if they were
// applied, which the snapshot comparison would reveal.
const juce::String goodBody = "<P id=\"press\" v=\"5\"/><P id=\"mix\" v=\"5\"/>";

juce::String wrapped (const juce::String& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZEMPRESET product=\"ZEM-SORN\">" + inner + "</ZEMPRESET>";
}

// Well-formed XML whose depth is the given number of levels below the root, so its nesting is what
// stands out.
juce::String nested (int levels)
{
    return wrapped (juce::String::repeatedString ("<P>", levels) + juce::String::repeatedString ("</P>", levels));
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    // The byte count leaves out the terminating zero, which would otherwise end up in the file as
    // a zero byte.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// The text as an editor saving "Unicode" writes it: UTF-16 with its
// byte-order mark, in either byte order.
juce::MemoryBlock utf16Of (const juce::String& text, bool bigEndian)
{
    juce::MemoryOutputStream out;
    const auto put = [&out, bigEndian] (juce::uint16 unit)
    {
        if (bigEndian)
            out.writeShortBigEndian (static_cast<short> (unit));
        else
            out.writeShort (static_cast<short> (unit));
    };

    // The mark goes through the same writer as the text, so it comes out as FF FE in little-endian
    // and FE FF in big-endian order.
    put (0xfeff);
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = static_cast<juce::uint32> (p.getAndAdvance());
        // Characters above FFFF need two units. For U+1F3A4 the remainder is F3A4: its upper bits
        // give D83C and its lower ten bits give DFA4.
        if (c >= 0x10000)
        {
            put (static_cast<juce::uint16> (0xd800 + ((c - 0x10000) >> 10)));
            put (static_cast<juce::uint16> (0xdc00 + ((c - 0x10000) & 0x3ff)));
        }
        else
        {
            put (static_cast<juce::uint16> (c));
        }
    }
    return out.getMemoryBlock();
}

// Overwrites bytes in a copy and keeps the size, so the position plus the number of bytes must
// stay within the block.
juce::MemoryBlock withBytes (juce::MemoryBlock block, size_t at, std::initializer_list<unsigned char> bytes)
{
    for (const auto b : bytes)
        static_cast<unsigned char*> (block.getData())[at++] = b;
    return block;
}

juce::MemoryBlock randomBytes (size_t size)
{
    juce::MemoryBlock block (size);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (1234);
    random.fillBitsRandomly (block.getData(), size);
    return block;
}
} // namespace

using PresetFileSafety = PresetFolderTest;

TEST_F (PresetFileSafety, RefusesFilesThatAreNotSafePresetDocuments)
{
    const auto good = wrapped (goodBody);
    // The comment's filling alone is as long as the size limit, so the document exceeds it
    // whatever else it holds.
    const auto bigComment = "<!--" + juce::String::repeatedString ("x", static_cast<int> (PresetFile::maxBytes)) + "-->";

    // The patched positions matter. Byte 60 falls inside the product value and byte 20 inside the
    // declaration. In the UTF-16 cases offset 40 is even and follows a two-byte mark, so it
    // replaces exactly one character, the space before "encoding". The surrogate bytes are given
    // in the byte order of their document: D8 00 for big-endian, 00 DC for little-endian.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "binary", randomBytes (4096) },
        { "zero byte inside", [] { auto b = bytesOf (wrapped (goodBody)); static_cast<char*> (b.getData())[60] = 0; return b; }() },
        { "invalid utf-8", [] { auto b = bytesOf (wrapped (goodBody)); static_cast<unsigned char*> (b.getData())[20] = 0xff; return b; }() },
        { "overlong utf-8", [] {
              // C0 B1 is an overlong "1": JUCE alone would read the version as "1.0".
              const auto s = "<?xml version=\"\xc0\xb1.0\"?>" + wrapped (goodBody).fromFirstOccurrenceOf ("?>", false, false).toStdString();
              // The bytes are copied from a std::string by length, so the overlong sequence
              // reaches the file without passing through a juce::String.
              return juce::MemoryBlock (s.data(), s.size()); }() },
        { "truncated", bytesOf (good.substring (0, good.length() / 2)) },
        { "unclosed root", bytesOf (good.upToLastOccurrenceOf ("</ZEMPRESET>", false, false)) },
        { "plain text", bytesOf ("press = 5\nmix = 5\n") },
        { "another root", bytesOf ("<ZEMSORN preset=\"x\">" + goodBody + "</ZEMSORN>") },
        { "no root", bytesOf ("<?xml version=\"1.0\"?>") },
        { "entity expansion", bytesOf ("<?xml version=\"1.0\"?><!DOCTYPE ZEMPRESET ["
                                       "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                                       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                                       "<ZEMPRESET product=\"&c;\">" + goodBody + "</ZEMPRESET>") },
        { "self-referencing entity", bytesOf ("<!DOCTYPE ZEMPRESET [<!ENTITY a \"&a;\">]><ZEMPRESET product=\"&a;\">"
                                              + goodBody + "</ZEMPRESET>") },
        { "external entity", bytesOf ("<!DOCTYPE ZEMPRESET SYSTEM \"/etc/passwd\"><ZEMPRESET>"
                                      + goodBody + "<P id=\"&root;\"/></ZEMPRESET>") },
        { "deeply nested", bytesOf (nested (1000)) },
        { "deeply nested and large", bytesOf (nested (200000)) },
        { "too many elements", bytesOf (wrapped (juce::String::repeatedString ("<P id=\"mix\" v=\"5\"/>", GuardedXml::maxTags))) },
        { "too large", bytesOf (wrapped (goodBody + bigComment)) },
        { "several megabytes", bytesOf (wrapped (goodBody + juce::String::repeatedString ("<!-- padding -->", 500000))) },
        { "public external DTD", bytesOf ("<!DOCTYPE ZEMPRESET PUBLIC \"-//x//y\" \"/etc/passwd\"><ZEMPRESET>"
                                          + goodBody + "</ZEMPRESET>") },
        { "empty internal subset", bytesOf ("<!DOCTYPE ZEMPRESET []><ZEMPRESET>" + goodBody + "</ZEMPRESET>") },
        { "two DOCTYPEs", bytesOf ("<!DOCTYPE ZEMPRESET><!DOCTYPE ZEMPRESET><ZEMPRESET>" + goodBody + "</ZEMPRESET>") },
        { "DOCTYPE inside the root", bytesOf (wrapped ("<!DOCTYPE ZEMPRESET>" + goodBody)) },
        { "DOCTYPE after the root", bytesOf (wrapped (goodBody) + "<!DOCTYPE ZEMPRESET>") },
        { "utf-16 without its mark", [] { auto b = utf16Of (wrapped (goodBody), false); b.removeSection (0, 2); return b; }() },
        { "utf-16 cut in a character", [] { auto b = utf16Of (wrapped (goodBody), false); b.setSize (b.getSize() - 1); return b; }() },
        { "utf-16 zero character", withBytes (utf16Of (wrapped (goodBody), false), 40, { 0, 0 }) },
        { "utf-16 lone high surrogate", withBytes (utf16Of (wrapped (goodBody), true), 40, { 0xd8, 0x00 }) },
        { "utf-16 lone low surrogate", withBytes (utf16Of (wrapped (goodBody), false), 40, { 0x00, 0xdc }) },
        { "utf-16 mark alone", utf16Of ({}, false) },
        { "utf-16 entity expansion", utf16Of ("<!DOCTYPE ZEMPRESET [<!ENTITY a \"&#65;&#65;\">]><ZEMPRESET product=\"&a;\">"
                                              + goodBody + "</ZEMPRESET>", true) },
        { "utf-16 deeply nested", utf16Of (nested (1000), false) },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        // State and name are set again for each case, so a file wrongly accepted earlier cannot
        // disturb the cases after it.
        setNonDefaults (processor);
        manager.currentName.set ("Before");
        const auto before = snapshot (processor);

        const auto file = writeBytes ("Hostile.zemp", bytes.getData(), bytes.getSize());
        EXPECT_FALSE (manager.loadPresetFile (file));
        EXPECT_EQ (snapshot (processor), before);
        EXPECT_EQ (manager.currentName.get(), "Before");
    }
}

TEST_F (PresetFileSafety, RefusesMissingFilesAndFolders)
{
    manager.currentName.set ("Before");
    EXPECT_FALSE (manager.loadPresetFile (folder.getChildFile ("Gone.zemp")));
    // An existing folder and an empty path must be refused just like a missing file.
    EXPECT_FALSE (manager.loadPresetFile (folder));
    EXPECT_FALSE (manager.loadPresetFile (juce::File()));
    EXPECT_EQ (manager.currentName.get(), "Before");
}

TEST_F (PresetFileSafety, AcceptsHarmlessVariations)
{
    // What an editor writes when told to save as "Unicode", with a line ending of its own.
    const auto unicode = juce::String::fromUTF8 ("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                                 "<ZEMPRESET product=\"ZEM-SORN \xe2\x88\x92 \xf0\x9f\x8e\xa4\">")
                         + goodBody + "</ZEMPRESET>\r\n";

    // The repeated elements, the declaration and the root's start and end tags together make
    // exactly maxTags: maxTags - 3 plus 3. That case holds no press value, which is why the loop
    // checks mix alone.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "byte-order mark", bytesOf (juce::String::fromUTF8 ("\xef\xbb\xbf") + wrapped (goodBody)) },
        { "no declaration", bytesOf ("<ZEMPRESET>" + goodBody + "</ZEMPRESET>") },
        { "comment and cdata", bytesOf (wrapped ("<!-- mine --><![CDATA[ note ]]>" + goodBody)) },
        { "just below the element limit",
          bytesOf (wrapped (juce::String::repeatedString ("<P id=\"mix\" v=\"5\"/>", GuardedXml::maxTags - 3))) },
        { "utf-16 little-endian", utf16Of (unicode, false) },
        { "utf-16 big-endian", utf16Of (unicode, true) },
        { "DOCTYPE without internal subset", bytesOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE ZEMPRESET>\r\n"
                                                      "<ZEMPRESET product=\"ZEM-SORN\">" + goodBody + "</ZEMPRESET>") },
        { "DOCTYPE after a comment", bytesOf ("<!-- mine --><!DOCTYPE  ZEMPRESET ><ZEMPRESET>" + goodBody + "</ZEMPRESET>") },
        { "utf-16 with DOCTYPE", utf16Of ("<!DOCTYPE ZEMPRESET>\n<ZEMPRESET>" + goodBody + "</ZEMPRESET>", true) },
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        // Moved away from 5 first, so the value found after loading must come from this file and
        // not from the case before.
        setPlain (processor, "mix", 80.0f);
        const auto file = writeBytes ("Fine.zemp", bytes.getData(), bytes.getSize());
        EXPECT_TRUE (manager.loadPresetFile (file));
        EXPECT_EQ (plainValue (processor, "mix"), 5.0f);
        EXPECT_EQ (manager.currentName.get(), "Fine");
    }
}

TEST_F (PresetFileSafety, FolderThatCannotBeCreatedFailsQuietly)
{
    // A regular file where the folder should be: nothing can be written below it, even as root.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    manager.currentName.set ("Keep");

    // Listing must cope with a path that is not a folder, and report no presets.
    EXPECT_TRUE (listUserPresets().isEmpty());
    EXPECT_FALSE (manager.savePreset ("Lead"));
    EXPECT_EQ (manager.currentName.get(), "Keep");
    EXPECT_TRUE (folder.existsAsFile());

    // With no user presets to reach, one step on from factory preset 9 wraps to the first. This
    // relies on 9 being the last factory index, so it has to change if the list grows.
    manager.applyFactoryPreset (9);
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName.get(), "Default");

    folder.deleteFile();
}

TEST_F (PresetFileSafety, TargetThatIsAFolderIsNotReplaced)
{
    // A folder takes the exact name the save would use, so the file cannot be put in its place.
    ASSERT_TRUE (folder.getChildFile ("Lead.zemp").createDirectory());
    manager.currentName.set ("Keep");

    EXPECT_FALSE (manager.savePreset ("Lead"));
    EXPECT_EQ (manager.currentName.get(), "Keep");
    EXPECT_TRUE (folder.getChildFile ("Lead.zemp").isDirectory());
}

#if ! JUCE_WINDOWS
TEST_F (PresetFileSafety, FailedWriteLeavesTheOldFileWhole)
{
    setPlain (processor, "press", 12.0f);
    ASSERT_TRUE (manager.savePreset ("Lead"));
    const auto target = folder.getChildFile ("Lead.zemp");
    // Read before the failing save, for comparison with what is on disk afterwards.
    const auto original = target.loadFileAsString();

    // A file-size limit makes the write come up short, as a full disk would.
    // Permission bits would not stop root, which runs these tests.
    setPlain (processor, "press", 99.0f);
    manager.currentName.set ("Keep");

    // By default this signal ends the process when a write crosses the limit. Ignored, it lets the
    // write return an error that the saver can handle.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit oldLimit {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &oldLimit), 0);
    // Lowering the soft limit alone leaves the hard limit as it was, so the old value can be
    // restored without special rights. The test needs a saved preset to be longer than 100 bytes,
    // or the write would succeed.
    rlimit small = oldLimit;
    small.rlim_cur = 100;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    // The result is kept and checked later, because the limit applies to the whole process and
    // must be lifted before anything else writes a file.
    const bool saved = manager.savePreset ("Lead");

    setrlimit (RLIMIT_FSIZE, &oldLimit);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (manager.currentName.get(), "Keep");
    EXPECT_EQ (target.loadFileAsString(), original);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Lead.zemp" }));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The count above skips hidden files and this one includes them, so a partial file left behind
    // is noticed under either kind of name.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
#endif
