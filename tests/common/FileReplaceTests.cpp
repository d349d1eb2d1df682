/*
 * Checks on Linux what FileReplace::replaceWithText leaves on disk: the contents, the mode bits,
 * other hard links and stray files. The fixture gives each of its tests a temporary folder with a
 * random name, so counting that folder's entries shows whether a helper file was left behind. The
 * full-disk test works on a small disk of its own instead and counts entries there.
 */
#include "common/FileReplace.h"

#include "SpecialFiles.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
class FileReplacing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("zem-replace-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    int filesInFolder() const { return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"); }

    juce::File folder;
};

TEST_F (FileReplacing, KeepsTheReplacedFilesPermissions)
{
    const auto target = folder.getChildFile ("private.zemp");

    // 0444 has no write bit at all, yet the replacement has to succeed and leave the file
    // read-only again.
    for (const int mode : { 0600, 0640, 0444 })
    {
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_TRUE (special_files::setMode (target, mode));

        EXPECT_TRUE (FileReplace::replaceWithText (target, "new"));
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (special_files::modeOf (target), mode) << std::oct << mode;
    }

    // One entry after three rounds is the target itself; a leftover temporary would raise the
    // count.
    EXPECT_EQ (filesInFolder(), 1);
}

TEST_F (FileReplacing, ANewFileGetsTheUsualPermissions)
{
    // The umask is fixed so the result can be foretold: 0666 without 022 is 0644. It belongs to
    // the whole process and is put back before the checks; the call in between uses EXPECT, so a
    // failure still gets there.
    const auto mask = ::umask (022);
    const auto target = folder.getChildFile ("new.txt");
    EXPECT_TRUE (FileReplace::replaceWithText (target, "dark"));
    ::umask (mask);

    EXPECT_EQ (special_files::modeOf (target), 0644);
    EXPECT_EQ (target.loadFileAsString(), "dark");
}

// The documented behaviour: the name gets a new file, other links keep the old one.
TEST_F (FileReplacing, AHardLinkKeepsTheOldContents)
{
    const auto target = folder.getChildFile ("a.txt");
    const auto link = folder.getChildFile ("b.txt");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (FileReplace::replaceWithText (target, "new"));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (link.loadFileAsString(), "old");
}

TEST_F (FileReplacing, FailsWithoutAFolderOrOverAFolder)
{
    EXPECT_FALSE (FileReplace::replaceWithText (folder.getChildFile ("no/such/file.txt"), "x"));
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory().wasOk());
    EXPECT_FALSE (FileReplace::replaceWithText (folder.getChildFile ("sub"), "x"));
    EXPECT_TRUE (folder.getChildFile ("sub").isDirectory());
    // "sub" is the one entry: the first failure created no "no" folder and neither left a
    // temporary.
    EXPECT_EQ (filesInFolder(), 1);
}

TEST (FileReplacingOnAFullDisk, LeavesTheOldFileWholeAndNoTemporary)
{
    ZEM_SMALL_DISK_OR_SKIP (disk, juce::File());
    const auto target = disk.file ("theme.txt");
    ASSERT_TRUE (FileReplace::replaceWithText (target, "light"));
    // The disk is filled after the short text is in place, so it is the second write that runs out
    // of room.
    disk.fill();

    const juce::String big = juce::String::repeatedString ("x", 8192);
    EXPECT_FALSE (FileReplace::replaceWithText (target, big));
    EXPECT_EQ (target.loadFileAsString(), "light");
    EXPECT_EQ (disk.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2); // target and filler
}
#endif
