/*
 * Checks that one shared flag, lightTheme, selects the palette, that a small text file keeps this
 * flag, and that applyTheme copies palette and accents into a JUCE LookAndFeel. The flag, the
 * accents and the file outlive a single test, so the tests that touch them hold a ThemeScope.
 * Reading is tested along one path: set the flag, put bytes at themeFile(), call readThemeFile and
 * look at the flag again.
 */
#include "KitTestSupport.h"

#include "kit/Theme.h"

#include <string>

using kittest::ThemeScope;

namespace
{
struct RoleCase
{
    const char* name;
    // A pointer to member lets one row read the same role from both palettes.
    juce::Colour zem::Palette::*role;
    juce::uint32 dark;
    juce::uint32 light;
};

const RoleCase roleCases[] = {
    { "text", &zem::Palette::text, 0xffe9eef8, 0xff121826 },
    { "textSecondary", &zem::Palette::textSecondary, 0xff7c879a, 0xff667085 },
    { "textMuted", &zem::Palette::textMuted, 0xff4a5568, 0xff9aa3b5 },
    { "outline", &zem::Palette::outline, 0xff1c2432, 0xffd6dce8 },
    { "panelTop", &zem::Palette::panelTop, 0xff10151f, 0xffffffff },
    { "panelBottom", &zem::Palette::panelBottom, 0xff0a0d14, 0xfff5f7fc },
    { "trackOff", &zem::Palette::trackOff, 0xff1a2230, 0xffdde2ec },
    { "fieldBackground", &zem::Palette::fieldBackground, 0xff0b1018, 0xffeef1f7 },
    { "background", &zem::Palette::background, 0xff070a10, 0xffe7ebf3 },
    { "tickOff", &zem::Palette::tickOff, 0xff2b3546, 0xffc6cdda },
    { "arcTrack", &zem::Palette::arcTrack, 0xff151c28, 0xffdfe4ed },
};
} // namespace

// The dark pointer must still give dark colours after the flag has changed, so palette() has to
// return one of two lasting objects and not refill a single one.
TEST (Palette, EveryRoleFollowsTheFlagWithoutAnyOtherCall)
{
    ThemeScope scope (false);
    const auto* dark = &zem::palette();
    zem::lightTheme.store (true);
    const auto* light = &zem::palette();
    EXPECT_NE (dark, light);

    for (const auto& c : roleCases)
    {
        EXPECT_EQ ((dark->*c.role).getARGB(), c.dark) << c.name;
        EXPECT_EQ ((light->*c.role).getARGB(), c.light) << c.name;
    }
}

// accents() gives access to shared state. The colour table test below expects the default accents
// and would fail with this change still in place.
TEST (Palette, AccentsStartAtTheKitDefaultsAndStayWritable)
{
    ThemeScope scope (false);
    EXPECT_EQ (zem::accents().accent1.getARGB(), 0xff24c9ffu);
    EXPECT_EQ (zem::accents().accent2.getARGB(), 0xffb46bffu);

    zem::accents().accent1 = juce::Colour (0xffffa53a);
    EXPECT_EQ (zem::accents().accent1.getARGB(), 0xffffa53au);
}

// The byte is alpha times 255, rounded: 0.18 gives 45.9 and so 46, where cutting off would give
// 45, and 0.5 gives 127.5 and so 128. Values outside 0 to 1 end at 0 or 255.
TEST (Palette, AlphaRoundsToTheNearestByte)
{
    EXPECT_EQ (zem::withAlpha (juce::Colours::red, 0.18f).getAlpha(), 46);
    EXPECT_EQ (zem::withAlpha (juce::Colours::red, 0.22f).getAlpha(), 56);
    EXPECT_EQ (zem::withAlpha (juce::Colours::red, 0.5f).getAlpha(), 128);
    EXPECT_EQ (zem::withAlpha (juce::Colours::red, -1.0f).getAlpha(), 0);
    EXPECT_EQ (zem::withAlpha (juce::Colours::red, 2.0f).getAlpha(), 255);
}

class ThemeFile : public ::testing::Test
{
protected:
    // Every test starts with nothing at this path. The recursive form also clears the folder that
    // one test creates there.
    void SetUp() override { zem::themeFile().deleteRecursively(); }
    void TearDown() override { zem::themeFile().deleteRecursively(); }

    static void writeBytes (const void* data, size_t size)
    {
        zem::themeFile().replaceWithData (data, size);
    }

    ThemeScope scope { false };
};

TEST_F (ThemeFile, LivesInTheSettingsFolderUnderDocuments)
{
    const auto folder = zem::settingsFolder();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getFileName(), "ZEM");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "KARNWORKS");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (zem::themeFile(), folder.getChildFile ("theme.txt"));
}

// The text is trimmed and compared as a whole, ignoring case, so "light mode" and "lightdark" are
// dark.
TEST_F (ThemeFile, ContentDecidesTheTheme)
{
    struct Case
    {
        const char* content;
        bool light;
    };
    const Case cases[] = {
        { "light", true },        { "LIGHT", true },     { "LiGhT", true },     { "  light\r\n", true },
        { "\tlight \n", true },   { "dark", false },     { "lite", false },     { "", false },
        { "light mode", false },  { "lightdark", false },
    };

    // Each text is read from both starting flags, since from one alone a read that left the flag
    // untouched could pass.
    for (const auto& c : cases)
        for (const bool startLight : { false, true })
        {
            zem::lightTheme.store (startLight);
            zem::themeFile().replaceWithText (c.content, false, false, nullptr);
            zem::readThemeFile();
            EXPECT_EQ (zem::lightTheme.load(), c.light) << "'" << c.content << "' from " << startLight;
        }
}

TEST_F (ThemeFile, ArbitraryBytesReadAsDarkAndUtf16AsText)
{
    // Lengths are given where the bytes contain zeros, because a plain literal would end at the
    // first one. The last row has 12 bytes: a 2-byte order mark and five 2-byte characters.
    const struct
    {
        std::string bytes;
        bool light;
    } cases[] = {
        { std::string ("\xff\xfe\x00\x6c\x00\x80\xc3", 7), false },
        { "light\xc0\xb4", false },
        { "\xef\xbb\xbf" "light", true },
        { std::string ("\xff\xfel\0i\0g\0h\0t\0", 12), true },
    };
    for (const auto& c : cases)
    {
        writeBytes (c.bytes.data(), c.bytes.size());
        zem::lightTheme.store (! c.light);
        zem::readThemeFile();
        EXPECT_EQ (zem::lightTheme.load(), c.light) << c.bytes;
    }
}

// Without a readable file the flag stays, whereas a file with unknown text turns it dark.
TEST_F (ThemeFile, MissingFileOrAFolderInItsPlaceKeepsTheFlag)
{
    for (const bool start : { false, true })
    {
        zem::lightTheme.store (start);
        zem::readThemeFile();
        EXPECT_EQ (zem::lightTheme.load(), start);
    }

    // The light start is the telling one: a folder taken for a file with bad content would turn
    // the flag dark.
    ASSERT_TRUE (zem::themeFile().createDirectory());
    zem::lightTheme.store (true);
    zem::readThemeFile();
    EXPECT_TRUE (zem::lightTheme.load());
}

// A size of 5 rules out a line end or byte order mark. The shorter word comes second, so a write
// that did not cut the file would leave "darkt".
TEST_F (ThemeFile, WritesExactlyTheWord)
{
    zem::lightTheme.store (true);
    zem::writeThemeFile();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (zem::themeFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "light");
    EXPECT_EQ (bytes.getSize(), 5u);

    zem::lightTheme.store (false);
    zem::writeThemeFile();
    // loadFileAsData appends to the block, so without this the old word would still stand in front
    // of the new one.
    bytes.reset();
    ASSERT_TRUE (zem::themeFile().loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "dark");
    EXPECT_EQ (bytes.getSize(), 4u);

    zem::lightTheme.store (true);
    zem::readThemeFile();
    EXPECT_FALSE (zem::lightTheme.load());
}

TEST (ApplyTheme, WritesTheColourTableForEachTheme)
{
    // The highlighted menu background is accent1 with alpha 0x38, or 56, in dark and 0x2e, or 46,
    // in light: the bytes that 0.22 and 0.18 round to in the alpha test.
    struct Entry
    {
        int id;
        juce::uint32 dark;
        juce::uint32 light;
    };
    // Default accents 0xff24c9ff / 0xffb46bff.
    const Entry entries[] = {
        { juce::PopupMenu::backgroundColourId, 0xff0b1018, 0xffffffff },
        { juce::PopupMenu::textColourId, 0xffe9eef8, 0xff121826 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x3824c9ff, 0x2e24c9ff },
        { juce::PopupMenu::highlightedTextColourId, 0xffe9eef8, 0xff121826 },
        { juce::PopupMenu::headerTextColourId, 0xff7c879a, 0xff667085 },
        { juce::Label::textColourId, 0xffe9eef8, 0xff121826 },
        { juce::TextEditor::textColourId, 0xffe9eef8, 0xff121826 },
        { juce::TextEditor::backgroundColourId, 0xff0b1018, 0xffeef1f7 },
        { juce::TextEditor::outlineColourId, 0xff1c2432, 0xffd6dce8 },
        { juce::TextEditor::focusedOutlineColourId, 0xff24c9ff, 0xff24c9ff },
        { juce::TextEditor::highlightColourId, 0x5924c9ff, 0x5924c9ff },
        { juce::CaretComponent::caretColourId, 0xff24c9ff, 0xff24c9ff },
        { juce::TextButton::textColourOffId, 0xffe9eef8, 0xff121826 },
        { juce::TextButton::textColourOnId, 0xffffffff, 0xffffffff },
        { juce::Slider::textBoxOutlineColourId, 0x00000000, 0x00000000 },
        { juce::AlertWindow::backgroundColourId, 0xff0b1018, 0xffffffff },
        { juce::AlertWindow::textColourId, 0xffe9eef8, 0xff121826 },
        { juce::AlertWindow::outlineColourId, 0xff24c9ff, 0xff24c9ff },
    };

    for (const bool light : { false, true })
    {
        ThemeScope scope (light);
        juce::LookAndFeel_V4 lf;
        // Never goes through applyTheme, so it holds the stock V4 colours for the comparison at
        // the end.
        juce::LookAndFeel_V4 reference;
        zem::applyTheme (lf);

        for (const auto& e : entries)
            EXPECT_EQ (lf.findColour (e.id).getARGB(), light ? e.light : e.dark)
                << "colour id 0x" << juce::String::toHexString (e.id) << (light ? " light" : " dark");

        // Everything else keeps the base scheme.
        EXPECT_EQ (lf.findColour (juce::Slider::thumbColourId), reference.findColour (juce::Slider::thumbColourId));
        EXPECT_EQ (lf.findColour (juce::ComboBox::backgroundColourId),
                   reference.findColour (juce::ComboBox::backgroundColourId));
    }
}

// The accent has to change before applyTheme runs, as the call writes the colours into the
// LookAndFeel. The highlight takes the new colour but keeps the dark theme's alpha: 0xffffa53a
// becomes 0x38ffa53a.
TEST (ApplyTheme, PicksUpNewAccents)
{
    ThemeScope scope (false);
    juce::LookAndFeel_V4 lf;
    zem::accents().accent1 = juce::Colour (0xffffa53a);
    zem::applyTheme (lf);
    EXPECT_EQ (lf.findColour (juce::CaretComponent::caretColourId).getARGB(), 0xffffa53au);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0x38ffa53au);
}
