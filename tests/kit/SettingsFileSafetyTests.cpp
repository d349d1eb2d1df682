// The theme and window files live where anyone can put anything: reading
// takes only a small regular file, writing never leaves a damaged one.

#include "KitTestSupport.h"

#include "SpecialFiles.h"
#include "kit/ScaledEditor.h"
#include "kit/Theme.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
using namespace kittest;

namespace
{
// A minimal frame whose product name gives these tests a width file of their own.
class SizeEditor : public zem::ScaledEditor
{
public:
    explicit SizeEditor (juce::AudioProcessor& p) : zem::ScaledEditor (p, "SAFETY")
    {
        content.setSize (1100, 700);
        setContent (&content);
    }

    // The content member dies before the base class, so it has to be detached here.
    ~SizeEditor() override { releaseContent(); }

    juce::Component content;
};

juce::File sizeFile() { return zem::windowSizeFile ("SAFETY"); }
} // namespace

class SettingsFileSafety : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

    // Also called between steps, since a FIFO left at a path would be in the way of the link made
    // there next.
    static void clear()
    {
        zem::themeFile().deleteRecursively();
        sizeFile().deleteRecursively();
    }

    TestProcessor processor;
    ThemeScope scope { false };
};

TEST_F (SettingsFileSafety, AFifoOrADeviceReadsAsNoFile)
{
    ASSERT_TRUE (special_files::makeFifo (zem::themeFile()));

    // The fixture starts dark, so with light set here a read that fell back to dark would show.
    zem::lightTheme = true;
    // Opening a FIFO for reading normally blocks until something opens it for writing, so a plain
    // read would hang.
    EXPECT_TRUE (special_files::returnsWithoutAWriter (zem::themeFile(), [] { zem::readThemeFile(); }));
    EXPECT_TRUE (zem::lightTheme.load());

    clear();
    ASSERT_TRUE (special_files::makeFifo (sizeFile()));
    int width = 0;
    EXPECT_TRUE (special_files::returnsWithoutAWriter (sizeFile(), [&] { SizeEditor editor (processor); width = editor.getWidth(); }));
    EXPECT_EQ (width, 1100);

    clear();
    ASSERT_TRUE (special_files::linkTo (zem::themeFile(), "/dev/zero"));
    ASSERT_TRUE (special_files::linkTo (sizeFile(), "/dev/zero"));
    // /dev/zero has no end, so reading up to the end of the file would not return.
    zem::readThemeFile();
    EXPECT_TRUE (zem::lightTheme.load());
    SizeEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 1100);
}

TEST_F (SettingsFileSafety, AFullDiskLeavesTheOldFilesWhole)
{
    ASSERT_TRUE (zem::settingsFolder().isDirectory());
    ZEM_SMALL_DISK_OR_SKIP (disk, zem::settingsFolder());

    zem::lightTheme = true;
    zem::writeThemeFile();
    {
        SizeEditor editor (processor);
        editor.setSize (880, 560);
    }
    ASSERT_EQ (zem::themeFile().loadFileAsString(), "light");
    ASSERT_EQ (sizeFile().loadFileAsString(), "880");

    // The old files were written while there was room; the writes after this have none and must
    // leave them unchanged.
    disk.fill();
    zem::lightTheme = false;
    zem::writeThemeFile();
    {
        SizeEditor editor (processor);
        editor.setSize (1320, 840);
    }

    EXPECT_EQ (zem::themeFile().loadFileAsString(), "light");
    EXPECT_EQ (sizeFile().loadFileAsString(), "880");
}

TEST_F (SettingsFileSafety, ARewriteKeepsTheFilesPermissions)
{
    zem::writeThemeFile();
    ASSERT_TRUE (special_files::setMode (zem::themeFile(), 0600));
    // The theme changes so that the second write has new text: finding "light" proves the rewrite
    // took place before the mode is compared.
    zem::lightTheme = true;
    zem::writeThemeFile();
    EXPECT_EQ (zem::themeFile().loadFileAsString(), "light");
    EXPECT_EQ (special_files::modeOf (zem::themeFile()), 0600);
}
#endif
