/*
 * Checks on Linux that RegularFile::read returns the bytes of an ordinary file within a size limit
 * and a distinct status for what it turns down. The fixture supplies a fresh folder, in which the
 * tests place files, links and a FIFO.
 */
#include "common/RegularFile.h"

#include "SpecialFiles.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
using Status = RegularFile::Contents::Status;

class RegularFileRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("zem-regular-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
};

TEST_F (RegularFileRead, TakesOnlyARegularFileUpToTheLimit)
{
    const auto file = folder.getChildFile ("f.txt");
    ASSERT_TRUE (file.replaceWithText ("light"));

    // "light" is 5 bytes long, so the limit itself is still allowed and 4 is the first that is too
    // small.
    auto contents = RegularFile::read (file, 5);
    EXPECT_EQ (contents.status, Status::ok);
    EXPECT_EQ (contents.bytes.toString(), "light");

    EXPECT_EQ (RegularFile::read (file, 4).status, Status::tooLarge);
    EXPECT_EQ (RegularFile::read (folder.getChildFile ("missing"), 5).status, Status::missing);
    EXPECT_EQ (RegularFile::read (folder, 5).status, Status::folder);
    EXPECT_EQ (RegularFile::read (juce::File(), 5).status, Status::missing);

    // Links are followed: the status depends on what the link leads to, here a regular file and in
    // the next test a device.
    ASSERT_TRUE (special_files::linkTo (folder.getChildFile ("link.txt"), file.getFullPathName().toRawUTF8()));
    EXPECT_EQ (RegularFile::read (folder.getChildFile ("link.txt"), 5).status, Status::ok);
}

TEST_F (RegularFileRead, RefusesDevicesAndFifosAtOnce)
{
    const auto zero = folder.getChildFile ("zero.txt");
    ASSERT_TRUE (special_files::linkTo (zero, "/dev/zero"));
    // /dev/zero has no end, so a reader that relied on the limit alone would fetch 1 GiB before
    // stopping.
    EXPECT_EQ (RegularFile::read (zero, 1 << 30).status, Status::notRegular);
    EXPECT_FALSE (RegularFile::isRegular (zero));

    const auto fifo = folder.getChildFile ("fifo.txt");
    ASSERT_TRUE (special_files::makeFifo (fifo));
    // Starts as ok, so the check below fails if the read never gets to store its result.
    Status status = Status::ok;
    EXPECT_TRUE (special_files::returnsWithoutAWriter (fifo, [&] { status = RegularFile::read (fifo, 100).status; }));
    EXPECT_EQ (status, Status::notRegular);
    EXPECT_FALSE (RegularFile::isRegular (fifo));
}
#endif
