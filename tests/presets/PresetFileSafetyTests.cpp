#include "PresetTestSupport.h"

#include "presets/GuardedXml.h"
#include "presets/PresetFile.h"

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <sys/resource.h>
#endif

using namespace presets_test;

namespace
{
const juce::String goodBody = "<P id=\"press\" v=\"5\"/><P id=\"mix\" v=\"5\"/>";

juce::String wrapped (const juce::String& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZEMPRESET product=\"ZEM-SORN\">" + inner + "</ZEMPRESET>";
}

juce::String nested (int levels)
{
    return wrapped (juce::String::repeatedString ("<P>", levels) + juce::String::repeatedString ("</P>", levels));
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::MemoryBlock randomBytes (size_t size)
{
    juce::MemoryBlock block (size);
    juce::Random random (1234);
    random.fillBitsRandomly (block.getData(), size);
    return block;
}
} // namespace

using PresetFileSafety = PresetFolderTest;

TEST_F (PresetFileSafety, RefusesFilesThatAreNotSafePresetDocuments)
{
    const auto good = wrapped (goodBody);
    const auto bigComment = "<!--" + juce::String::repeatedString ("x", static_cast<int> (PresetFile::maxBytes)) + "-->";

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "binary", randomBytes (4096) },
        { "zero byte inside", [] { auto b = bytesOf (wrapped (goodBody)); static_cast<char*> (b.getData())[60] = 0; return b; }() },
        { "invalid utf-8", [] { auto b = bytesOf (wrapped (goodBody)); static_cast<unsigned char*> (b.getData())[20] = 0xff; return b; }() },
        { "overlong utf-8", [] {
              // C0 B1 is an overlong "1": JUCE alone would read the version as "1.0".
              const auto s = "<?xml version=\"\xc0\xb1.0\"?>" + wrapped (goodBody).fromFirstOccurrenceOf ("?>", false, false).toStdString();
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
    };

    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE (what);
        setNonDefaults (processor);
        manager.currentName = "Before";
        const auto before = snapshot (processor);

        const auto file = writeBytes ("Hostile.zemp", bytes.getData(), bytes.getSize());
        EXPECT_FALSE (manager.loadPresetFile (file));
        EXPECT_EQ (snapshot (processor), before);
        EXPECT_EQ (manager.currentName, "Before");
    }
}

TEST_F (PresetFileSafety, RefusesMissingFilesAndFolders)
{
    manager.currentName = "Before";
    EXPECT_FALSE (manager.loadPresetFile (folder.getChildFile ("Gone.zemp")));
    EXPECT_FALSE (manager.loadPresetFile (folder));
    EXPECT_FALSE (manager.loadPresetFile (juce::File()));
    EXPECT_EQ (manager.currentName, "Before");
}

TEST_F (PresetFileSafety, AcceptsHarmlessVariations)
{
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf") + wrapped (goodBody) },
        { "no declaration", "<ZEMPRESET>" + goodBody + "</ZEMPRESET>" },
        { "comment and cdata", wrapped ("<!-- mine --><![CDATA[ note ]]>" + goodBody) },
        { "just below the element limit",
          wrapped (juce::String::repeatedString ("<P id=\"mix\" v=\"5\"/>", GuardedXml::maxTags - 3)) },
    };

    for (const auto& [what, text] : cases)
    {
        SCOPED_TRACE (what);
        setPlain (processor, "mix", 80.0f);
        const auto bytes = bytesOf (text);
        const auto file = writeBytes ("Fine.zemp", bytes.getData(), bytes.getSize());
        EXPECT_TRUE (manager.loadPresetFile (file));
        EXPECT_EQ (plainValue (processor, "mix"), 5.0f);
        EXPECT_EQ (manager.currentName, "Fine");
    }
}

TEST_F (PresetFileSafety, FolderThatCannotBeCreatedFailsQuietly)
{
    // A regular file where the folder should be: nothing can be written below it, even as root.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    manager.currentName = "Keep";

    EXPECT_TRUE (listUserPresets().isEmpty());
    EXPECT_FALSE (manager.savePreset ("Lead"));
    EXPECT_EQ (manager.currentName, "Keep");
    EXPECT_TRUE (folder.existsAsFile());

    manager.applyFactoryPreset (9);
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName, "Default");

    folder.deleteFile();
}

TEST_F (PresetFileSafety, TargetThatIsAFolderIsNotReplaced)
{
    ASSERT_TRUE (folder.getChildFile ("Lead.zemp").createDirectory());
    manager.currentName = "Keep";

    EXPECT_FALSE (manager.savePreset ("Lead"));
    EXPECT_EQ (manager.currentName, "Keep");
    EXPECT_TRUE (folder.getChildFile ("Lead.zemp").isDirectory());
}

#if ! JUCE_WINDOWS
TEST_F (PresetFileSafety, FailedWriteLeavesTheOldFileWhole)
{
    setPlain (processor, "press", 12.0f);
    ASSERT_TRUE (manager.savePreset ("Lead"));
    const auto target = folder.getChildFile ("Lead.zemp");
    const auto original = target.loadFileAsString();

    // A file-size limit makes the write come up short, as a full disk would.
    // Permission bits would not stop root, which runs these tests.
    setPlain (processor, "press", 99.0f);
    manager.currentName = "Keep";

    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit oldLimit {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &oldLimit), 0);
    rlimit small = oldLimit;
    small.rlim_cur = 100;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    const bool saved = manager.savePreset ("Lead");

    setrlimit (RLIMIT_FSIZE, &oldLimit);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (manager.currentName, "Keep");
    EXPECT_EQ (target.loadFileAsString(), original);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Lead.zemp" }));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
#endif

TEST (GuardedXml, BoundsTagsAndRefusesDtds)
{
    const auto tags = [] (int n) { return "<a>" + juce::String::repeatedString ("<b/>", n - 2) + "</a>"; };

    EXPECT_NE (GuardedXml::parse (tags (GuardedXml::maxTags)), nullptr);
    EXPECT_EQ (GuardedXml::parse (tags (GuardedXml::maxTags + 1)), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!DOCTYPE a><a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<!doctype a><a/>"), nullptr);
    EXPECT_EQ (GuardedXml::parse ("<a><!ELEMENT x></a>"), nullptr);
    EXPECT_EQ (GuardedXml::parse (""), nullptr);
}

TEST (GuardedXml, RefusesHexadecimalReferencesLeftOpen)
{
    const auto closed = GuardedXml::parse ("<a b=\"&#x41;&#X42;&#65;\">&#x43;</a>");
    ASSERT_NE (closed, nullptr);
    EXPECT_EQ (closed->getStringAttribute ("b"), "ABA");
    EXPECT_EQ (closed->getAllSubText(), "C");

    for (const char* open : { "<a>&#x43", "<a>&#x", "<a>&#X4", "<a b=\"&#x41\"/>", "<a>&#x43 </a>", "<a><b/>&#x4g;</a>" })
        EXPECT_EQ (GuardedXml::parse (open), nullptr) << open;
}
