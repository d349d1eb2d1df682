/*
 * Exercises saving, listing, loading and stepping through user presets against a real folder on
 * disk. Parameters are set on the processor and written by the preset manager as small XML files,
 * or a test writes such a file by hand, and the file is then loaded and the parameters are read
 * back. The manager's current name ties the parts together: saving and loading set it, and the
 * menu index and the stepping look it up in the factory presets followed by the listed files. Many
 * tests count on starting with an empty presets folder, since a leftover file would change lists,
 * indexes and steps.
 */
#include "PresetTestSupport.h"
#include "presets/PresetFile.h"

#include <cstdlib>

using namespace presets_test;

namespace
{
// Looks in the source tree through a path fixed at build time, so the working directory does not
// matter. A file that cannot be read gives an empty string, which shows up as a failed comparison.
juce::String fixture (const char* name)
{
    return juce::File (ZEM_SOURCE_DIR "/tests/presets/fixtures").getChildFile (name).loadFileAsString();
}

// The body goes in as it is, so it must already be valid XML. The root tag can be changed to test
// how strictly it is matched.
juce::String presetText (const juce::String& body, const juce::String& root = "ZEMPRESET")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " product=\"ZEM-SORN\">" + body + "</" + root + ">";
}

// Every file below HOME, to prove a save wrote nothing outside the presets folder.
juce::StringArray filesUnderHome()
{
    juce::StringArray paths;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    for (const auto& f : home.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        paths.add (f.getFullPathName());
    // The order in which a directory search returns files is not fixed, and two lists compare
    // equal only in the same order, so both are sorted.
    paths.sort (false);
    return paths;
}
} // namespace

using PresetFolder = PresetFolderTest;

TEST_F (PresetFolder, LivesUnderTheDocumentsFolder)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (folder, documents.getChildFile ("KARNWORKS/ZEM-SORN/Presets"));

    // Removes the folder two levels above the presets too, so the next call has to create the
    // whole chain again.
    documents.getChildFile ("KARNWORKS").deleteRecursively();
    EXPECT_TRUE (getPresetsFolder().isDirectory());
}

// On Linux, JUCE takes the documents folder from user-dirs.dirs, so a localized folder name must
// carry through to the presets path.
TEST_F (PresetFolder, FollowsTheXdgDocumentsFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto docs = home.getChildFile ("Dokumente");
    const auto config = home.getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (docs.createDirectory());
    ASSERT_TRUE (config.getParentDirectory().createDirectory());
    ASSERT_TRUE (config.replaceWithText ("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));

    const auto moved = getPresetsFolder();
    // The setting goes away before the checks, so a failed check cannot leave later lookups
    // pointing at this folder. The checks use the path already taken.
    config.deleteFile();

    EXPECT_EQ (moved, docs.getChildFile ("KARNWORKS/ZEM-SORN/Presets"));
    EXPECT_TRUE (moved.isDirectory());
    docs.deleteRecursively();
}

// The order is plain character order without case, not number order: "Vox10" comes before "Vox9"
// because 1 sorts before 9, and "a b" before "A.zemp" because a space sorts before a dot. A
// directory with the right extension, a file in a subfolder and a bare "zemp" without a dot are
// left out.
TEST_F (PresetFolder, ListsOnlyPresetFilesSortedWithoutRegardToCase)
{
    EXPECT_TRUE (listUserPresets().isEmpty());

    for (const char* name : { "b.zemp", "A.zemp", "a b.ZEMP", "notes.txt", "Vox9.zemp", "Vox10.zemp",
                              "A Take.zemp", ".hidden.zemp", "take.2.zemp", "zemp" })
        writeFile (name, presetText (""));
    folder.getChildFile ("folder.zemp").createDirectory();
    folder.getChildFile ("sub").getChildFile ("inner.zemp").create();

    EXPECT_EQ (listedNames(), juce::StringArray ({ ".hidden.zemp", "a b.ZEMP", "A Take.zemp", "A.zemp", "b.zemp",
                                                   "take.2.zemp", "Vox10.zemp", "Vox9.zemp" }));
}

TEST_F (PresetFolder, ListsMixedCaseExtensionsAndSkipsOtherFiles)
{
    for (const char* name : { "b.zemp", "A.zemp", "a b.ZEMP", "notes.txt" })
        writeFile (name, presetText (""));

    EXPECT_EQ (listedNames(), juce::StringArray ({ "a b.ZEMP", "A.zemp", "b.zemp" }));
}

TEST_F (PresetFolder, SavedFileHasTheExactFormat)
{
    setPlain (processor, "makeup", 6.3f);
    setPlain (processor, "character", 2.0f);
    setPlain (processor, "tone", -1.0f);
    setPlain (processor, "hpf", 0.0f);
    setPlain (processor, "output", -7.0f);
    setPlain (processor, "view", 0.0f);

    ASSERT_TRUE (manager.savePreset ("Lead Vox"));

    const auto file = folder.getChildFile ("Lead Vox.zemp");
    // The whole text is compared with the stored fixture, so a change in spacing, attribute order
    // or number format fails here even if the file would still load.
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written.toString(), fixture ("saved-preset.zemp"));
    EXPECT_EQ (manager.currentName.get(), "Lead Vox");
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Lead Vox.zemp" }));
}

TEST_F (PresetFolder, SavedPresetReadsBackExactlyAndLeavesOutputAndView)
{
    setNonDefaults (processor);
    ASSERT_TRUE (manager.savePreset ("Round"));
    const auto saved = snapshot (processor);

    // Moves the state on between saving and loading, so the load has to bring the saved values
    // back. Output and view get new values as well, and keeping 5 and 1 shows that the load leaves
    // them alone.
    manager.applyFactoryPreset (8);
    setPlain (processor, "output", 5.0f);
    setPlain (processor, "view", 1.0f);

    ASSERT_TRUE (manager.loadPresetFile (folder.getChildFile ("Round.zemp")));
    // Compared without a tolerance: the number text in the file must give back the very same
    // float.
    for (const char* id : { "press", "makeup", "character", "warmth", "tone", "mix", "hpf" })
        EXPECT_EQ (plainValue (processor, id), saved.at (id)) << id;
    EXPECT_EQ (plainValue (processor, "output"), 5.0f);
    EXPECT_EQ (plainValue (processor, "view"), 1.0f);
    EXPECT_EQ (manager.currentName.get(), "Round");
}

TEST_F (PresetFolder, SavingUnderAnExistingNameReplacesTheFile)
{
    setPlain (processor, "press", 10.0f);
    ASSERT_TRUE (manager.savePreset ("Lead"));
    setPlain (processor, "press", 90.0f);
    ASSERT_TRUE (manager.savePreset ("Lead"));

    EXPECT_EQ (listedNames(), juce::StringArray ({ "Lead.zemp" }));
    // Zero is neither of the saved values, so the 90 below can only come from the file. A second
    // save that left the first file in place would give 10.
    setPlain (processor, "press", 0.0f);
    ASSERT_TRUE (manager.loadPresetFile (folder.getChildFile ("Lead.zemp")));
    EXPECT_EQ (plainValue (processor, "press"), 90.0f);
}

TEST_F (PresetFolder, TypedNamesAreCleanedAndStayInTheFolder)
{
    struct Case { juce::String typed, fileStem; };
    // Separators are dropped but dots stay, so "../../escape" becomes the harmless single name
    // "....escape". Length is limited twice: 300 x are cut to 128 characters, while two-byte
    // characters stop at 122 and four-byte ones at 61, both 244 bytes, or 249 with the extension,
    // which fits the usual 255-byte limit for a file name. The literal with \x01 is split because
    // the d after it would otherwise be read as part of the hex escape.
    const std::vector<Case> cases {
        { "  My: Lead/Vox?  ", "My LeadVox" },
        { "../../escape", "....escape" },
        { "..", ".." },
        { ".", "." },
        { "/etc/passwd", "etcpasswd" },
        { "~root", "~root" },
        { "~/x", "~x" },
        { "a\nb\tc\x01" "d", "abcd" },
        { juce::String::repeatedString ("x", 300), juce::String::repeatedString ("x", 128) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 122) },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xa4"), 100),
          juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xa4"), 61) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toStdString());
        // Each case starts with a fresh folder, so exactly one file may be found afterwards. The
        // folder is made again before the listing is taken, or it would itself count as something
        // new.
        folder.deleteRecursively();
        folder = getPresetsFolder();
        const auto before = filesUnderHome();

        ASSERT_TRUE (manager.savePreset (c.typed));
        EXPECT_EQ (manager.currentName.get(), c.fileStem);

        // Searches subfolders and counts directories too, so a name that created a folder on the
        // way also fails. The size check is fatal because the lines after it use the first entry.
        const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*");
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getParentDirectory(), folder);
        EXPECT_EQ (files[0].getFileName(), c.fileStem + ".zemp");

        auto after = filesUnderHome();
        after.removeString (files[0].getFullPathName());
        EXPECT_EQ (after, before);

        // The listed name is the current name, so the menu can find it again.
        EXPECT_EQ (manager.indexOfCurrentPreset (listUserPresets()), 10);
    }
}

TEST_F (PresetFolder, NamesThatCleanToNothingWriteNothing)
{
    // A name that no case would produce, so a refused save that still changed the current name is
    // noticed.
    manager.currentName.set ("Keep");

    for (const juce::String typed : { "", "   ", "???", " ?/\\:*\"<>| ", "\t\n", "\x01\x02" })
    {
        EXPECT_FALSE (manager.savePreset (typed)) << typed;
        EXPECT_EQ (manager.currentName.get(), "Keep");
    }
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());
}

// A session or a host carries only the name: a user preset under a factory
// preset's name (in any case) could never be told from it, so none is written.
TEST_F (PresetFolder, FactoryNamesAreNotSaved)
{
    manager.currentName.set ("Keep");

    for (const juce::String typed : { "Default", "rap upfront", " Brick Limit? ", "R&B Silk", "WARM VINTAGE" })
    {
        // The comparison is made on the cleaned name: " Brick Limit? " only matches once the
        // spaces and the question mark are gone. The save gets the raw text and has to clean it
        // itself.
        EXPECT_TRUE (manager.isFactoryName (PresetFile::cleanName (typed))) << typed;
        EXPECT_FALSE (manager.savePreset (typed)) << typed;
        EXPECT_EQ (manager.currentName.get(), "Keep");
    }
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").isEmpty());

    // Only a whole name counts as taken: the beginning of a factory name, or one with words added,
    // stays free.
    for (const juce::String typed : { "Default 2", "Brick", "My Rap Upfront" })
        EXPECT_FALSE (manager.isFactoryName (typed)) << typed;
}

TEST_F (PresetFolder, LoadingChangesOnlyTheListedParameters)
{
    setNonDefaults (processor);
    const auto before = snapshot (processor);

    const auto file = writeFile ("Only Mix.zemp", presetText ("<P id=\"mix\" v=\"50\"/>"));
    ASSERT_TRUE (manager.loadPresetFile (file));

    // Compares the complete state with one entry changed. As the parameters start away from their
    // defaults, a load that first reset everything would fail here.
    auto expected = before;
    expected["mix"] = 50.0f;
    EXPECT_EQ (snapshot (processor), expected);
    EXPECT_EQ (manager.currentName.get(), "Only Mix");
}

TEST_F (PresetFolder, LoadingFollowsTheReadingRules)
{
    setNonDefaults (processor);
    const auto before = snapshot (processor);

    // The lower-case root tag is accepted like the usual one, and only the last extension is taken
    // off the file name, so "take.2.zemp" gives the name "take.2".
    const auto file = writeFile ("take.2.zemp", presetText (
        "<P id=\"output\" v=\"9\"/>"         // excluded
        "<P id=\"view\" v=\"0\"/>"           // excluded
        "<P id=\"unknown\" v=\"1\"/>"        // no such parameter
        "<P v=\"1\"/>"                       // no id
        "<Q id=\"press\" v=\"1\"/>"          // not a P element
        "<P id=\"makeup\"/>"                 // no value: 0
        "<P id=\"press\" v=\"abc\"/>"        // not a number: 0
        "<p id=\"warmth\" v=\"55.56\"/>"     // tag in any case, snapped
        "<P id=\"tone\" v=\"-9\"/>"          // clamped
        "<P id=\"character\" v=\"1.6\"/>"    // snapped to a choice
        "<P id=\"hpf\" v=\"1e300\"/>"        // huge but finite: clamped
        "<P id=\"mix\" v=\" 12.3xyz\"/>",    // leading number counts
        "zempreset"));

    ASSERT_TRUE (manager.loadPresetFile (file));

    EXPECT_EQ (plainValue (processor, "output"), before.at ("output"));
    EXPECT_EQ (plainValue (processor, "view"), before.at ("view"));
    EXPECT_EQ (plainValue (processor, "makeup"), 0.0f);
    EXPECT_EQ (plainValue (processor, "press"), 0.0f);
    // 55.56 snaps to the nearest tenth, 55.6. Such tenths have no exact binary form, hence the
    // tolerance here and for the mix, while the whole numbers are compared exactly.
    EXPECT_NEAR (plainValue (processor, "warmth"), 55.6f, 1.0e-4f);
    EXPECT_EQ (plainValue (processor, "tone"), -5.0f);
    EXPECT_EQ (plainValue (processor, "character"), 2.0f);
    EXPECT_EQ (plainValue (processor, "hpf"), 1.0f);
    EXPECT_NEAR (plainValue (processor, "mix"), 12.3f, 1.0e-4f);
    EXPECT_EQ (manager.currentName.get(), "take.2");
}

TEST_F (PresetFolder, NonFiniteValuesAreSkipped)
{
    setNonDefaults (processor);
    const auto before = snapshot (processor);

    // 1e999 is too large for a double and reads as infinity, unlike the finite 1e300 above, which
    // is clamped. A skipped value leaves its parameter as it was, and the rest of the file still
    // loads, as the tone shows.
    const auto file = writeFile ("Odd.zemp", presetText (
        "<P id=\"press\" v=\"nan\"/><P id=\"makeup\" v=\"inf\"/><P id=\"warmth\" v=\"-inf\"/>"
        "<P id=\"mix\" v=\"1e999\"/><P id=\"character\" v=\"NaN\"/><P id=\"hpf\" v=\"-1e999\"/>"
        "<P id=\"tone\" v=\"2\"/>"));

    ASSERT_TRUE (manager.loadPresetFile (file));

    auto expected = before;
    expected["tone"] = 2.0f;
    EXPECT_EQ (snapshot (processor), expected);
    EXPECT_EQ (manager.currentName.get(), "Odd");
}

TEST_F (PresetFolder, IndexOfCurrentPresetPrefersFactoryNames)
{
    // These files are never created, as the lookup goes by name alone. Factory presets take 0 to 9
    // and files follow from 10, so "Lead", second in this list, is 11, while "Default" is found as
    // factory entry 0 before its file at 10. The match is case-sensitive: "lead" gives -1.
    const juce::Array<juce::File> files { folder.getChildFile ("Default.zemp"), folder.getChildFile ("Lead.zemp") };

    manager.currentName.set ("Default");
    EXPECT_EQ (manager.indexOfCurrentPreset (files), 0);
    manager.currentName.set ("Warm Vintage");
    EXPECT_EQ (manager.indexOfCurrentPreset (files), 9);
    manager.currentName.set ("Lead");
    EXPECT_EQ (manager.indexOfCurrentPreset (files), 11);
    manager.currentName.set ("lead");
    EXPECT_EQ (manager.indexOfCurrentPreset (files), -1);
    manager.currentName.set ("Gone");
    EXPECT_EQ (manager.indexOfCurrentPreset (files), -1);
}

TEST_F (PresetFolder, StepWrapsAroundTheFactoryList)
{
    // Entry 9 is the last one while there are no user files, so one step forward wraps to 0 and
    // one step back returns to 9.
    manager.applyFactoryPreset (9);
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName.get(), "Default");

    manager.stepPreset (-1);
    EXPECT_EQ (manager.currentName.get(), "Warm Vintage");

    manager.stepPreset (-1);
    EXPECT_EQ (manager.currentName.get(), "Parallel Crush");
}

TEST_F (PresetFolder, StepRunsThroughUserPresetsAndBack)
{
    // Written in reverse to show that stepping follows the listed order: A is entry 10 and b is
    // 11, then the list wraps to 0.
    writeFile ("b.zemp", presetText ("<P id=\"press\" v=\"22\"/>"));
    writeFile ("A.zemp", presetText ("<P id=\"press\" v=\"11\"/>"));

    manager.applyFactoryPreset (9);
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName.get(), "A");
    EXPECT_EQ (plainValue (processor, "press"), 11.0f);

    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName.get(), "b");
    EXPECT_EQ (plainValue (processor, "press"), 22.0f);

    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName.get(), "Default");

    manager.stepPreset (-1);
    EXPECT_EQ (manager.currentName.get(), "b");
}

TEST_F (PresetFolder, StepFromAnUnknownNameGoesToDefault)
{
    for (int delta : { 1, -1 })
    {
        // Set again in each pass, because the first one leaves Default's values behind. The press
        // value of 45 then shows that the preset was applied and not just named.
        setNonDefaults (processor);
        manager.currentName.set ("Moved Away");
        manager.stepPreset (delta);
        EXPECT_EQ (manager.currentName.get(), "Default") << delta;
        EXPECT_EQ (plainValue (processor, "press"), 45.0f) << delta;
    }
}

TEST_F (PresetFolder, StepPassesOverUnreadableFiles)
{
    writeFile ("a.zemp", presetText ("<P id=\"press\" v=\"11\"/>"));
    writeFile ("b.zemp", "not a preset");
    writeFile ("c.zemp", presetText ("<P id=\"press\" v=\"33\"/>"));

    // Setting the name is enough to place the manager in the list. A file that does not load is
    // passed in the direction of the step, so from a the next stop is c.
    manager.currentName.set ("a");
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName.get(), "c");

    manager.stepPreset (-1);
    EXPECT_EQ (manager.currentName.get(), "a");

    // Now both files after a fail to load, and the step goes on past the end of the list to the
    // first factory preset.
    folder.getChildFile ("c.zemp").replaceWithText ("broken too");
    manager.stepPreset (1);
    EXPECT_EQ (manager.currentName.get(), "Default");
}

namespace
{
// "name mix" for the current preset: the mix tells apart files of the same name.
juce::String currentEntry (SornProcessor& processor)
{
    return processor.presetManager.currentName.get() + " " + juce::String (plainValue (processor, "mix"));
}
} // namespace

// Whatever the user files are called, a round of steps either way visits every
// entry of the combined list once and comes back to where it started.
TEST_F (PresetFolder, StepsVisitEveryPresetOnceEachWay)
{
    struct Case
    {
        const char* label;
        std::vector<const char*> files; // each gets its own mix, 11 upwards, in this order
    };
    // Here a name alone does not tell where the manager stands. In the first case the files are
    // entries 10 to 12, and looking up "Rap Upfront" gives factory entry 2 instead of 11, so a
    // step by name would go on to 3 and never reach Z. The cases with two spellings of the
    // extension give two files only where file names are case-sensitive.
    const Case cases[] {
        { "a factory name among user presets", { "A.zemp", "Rap Upfront.zemp", "Z.zemp" } },
        { "one name in two cases of the extension", { "Lead.zemp", "Lead.ZEMP", "Vox.zemp" } },
        { "a factory name twice", { "Default.zemp", "Default.ZEMP" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        folder.deleteRecursively();
        folder = getPresetsFolder();
        int mix = 11;
        for (const auto* name : c.files)
            writeFile (name, presetText ("<P id=\"mix\" v=\"" + juce::String (mix++) + "\"/>"));

        // The combined list as the user sees it: factory presets, then the files in listed order.
        juce::StringArray expected;
        // Takes the last value of each factory preset as its mix, so this depends on the order of
        // the values there.
        for (const auto& preset : manager.factoryPresets)
            expected.add (preset.name + " " + juce::String (preset.values.back().second));
        // The mix is cut out of the file's text instead of being loaded, so the expected list does
        // not rest on the loading under test.
        for (const auto& file : listUserPresets())
            expected.add (file.getFileNameWithoutExtension() + " "
                          + file.loadFileAsString().fromFirstOccurrenceOf ("v=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));

        for (const int delta : { 1, -1 })
        {
            manager.applyFactoryPreset (9);
            juce::StringArray visited;
            // As many steps as there are entries, so the last one must land on the starting entry
            // again.
            for (int i = 0; i < expected.size(); ++i)
            {
                manager.stepPreset (delta);
                visited.add (currentEntry (processor));
            }

            // Adding twice the size keeps the index from going negative, which % would pass on.
            // With 13 entries and delta -1, step 10 gives 9 - 10 + 26 = 25, entry 12, and step 13
            // gives 22, entry 9, the start.
            juce::StringArray inOrder;
            for (int i = 1; i <= expected.size(); ++i)
                inOrder.add (expected[(9 + delta * i + 2 * expected.size()) % expected.size()]);
            EXPECT_EQ (visited.joinIntoString (" | "), inOrder.joinIntoString (" | ")) << "delta " << delta;
        }
    }
}

#if JUCE_LINUX
// The opener is given the folder as one argument, untouched by any shell: a
// documents folder named with a dollar sign, a backtick and quotes opens as it is.
TEST_F (PresetFolder, OpenPresetsFolderPassesThePathAsOneArgumentWithoutAShell)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto oddHome = home.getChildFile ("it's \"$HOME\" `id` $(id) x");
    const auto bin = home.getChildFile ("opener-bin");
    ASSERT_TRUE (oddHome.createDirectory());
    ASSERT_TRUE (bin.createDirectory());

    // A stand-in for xdg-open that writes its argument count and arguments beside itself.
    const auto opener = bin.getChildFile ("xdg-open");
    // The line ending is given because JUCE writes "\r\n" by default, and a carriage return after
    // /bin/sh would become part of the interpreter's name and keep the script from starting.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"${0%/*}/opened\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("HOME", oddHome.getFullPathName().toRawUTF8(), 1);
    ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1); // nothing else can be started
    // Asked for while HOME is replaced, so the path contains the odd characters. Both variables
    // are put back before the fatal checks, which would otherwise leave them changed for later
    // tests.
    const auto expectedFolder = getPresetsFolder();
    openPresetsFolder();
    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    ASSERT_TRUE (expectedFolder.isDirectory());
    ASSERT_TRUE (expectedFolder.getFullPathName().startsWith (oddHome.getFullPathName()));

    const auto log = bin.getChildFile ("opened");
    // The opener runs as a separate process, so its log is polled for up to 500 times 10 ms, five
    // seconds. Waiting for a newline avoids reading the file while it is still empty.
    for (int i = 0; i < 500 && ! log.loadFileAsString().endsWith ("\n"); ++i)
        juce::Thread::sleep (10);
    // The leading 1 is the argument count: a path split at its spaces would give a higher number,
    // and an expanded $HOME or `id` a different path.
    EXPECT_EQ (log.loadFileAsString(), "1\n" + expectedFolder.getFullPathName() + "\n");
}
#endif
