/*
 * Checks how the editor frame scales its content and how it saves and restores its width. Editor
 * puts a fixed 1100 by 700 component into the frame and calls the timer callback itself, so the
 * tests count ticks instead of waiting. A resize marks the size dirty and starts a countdown of 30
 * ticks; the width is written when that runs out or when the editor is destroyed, and the next
 * editor restores it on construction. The ScaledFrame fixture deletes the width and theme files
 * around a test because both outlive an editor.
 */
#include "KitTestSupport.h"

#include "kit/ScaledEditor.h"

#include <string>

using namespace kittest;

TEST (WindowSizeFile, ParsingRules)
{
    struct Case
    {
        const char* text;
        int width;
    };
    // Leading blanks, one plus sign and leading zeros are accepted, and reading stops at the first
    // character that is not a digit, so 900.7 gives 900. A number outside 660..1760 falls back to
    // 1100 and is not moved to the nearest limit. 4294968196 is 2^32 + 900, so a value that
    // wrapped at 32 bits would pass as 900.
    const Case cases[] = {
        { "880", 880 },          { "1760", 1760 },        { "660", 660 },          { "659", 1100 },
        { "1761", 1100 },        { "1000 px\r\n", 1000 }, { "  1200\n", 1200 },     { "", 1100 },
        { "abc", 1100 },         { "+900", 900 },         { "-900", 1100 },         { "900.7", 900 },
        { "0990", 990 },         { "99999999999999999999", 1100 },                  { "4294968196", 1100 },
        { "1,000", 1100 },       { "x900", 1100 },        { "+-900", 1100 },       { "++900", 1100 },
        { "- 900", 1100 },       { "00000000000000000000000880", 880 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zem::parseWindowWidth (c.text), c.width) << "'" << c.text << "'";
}

TEST (WindowSizeFile, HeightKeepsTheAspectRatio)
{
    EXPECT_EQ (zem::heightForWidth (1100), 700);
    EXPECT_EQ (zem::heightForWidth (880), 560);
    // 1000 * 700 / 1100 = 636.36, which rounds to 636; the other widths divide evenly.
    EXPECT_EQ (zem::heightForWidth (1000), 636);
    EXPECT_EQ (zem::heightForWidth (660), 420);
    EXPECT_EQ (zem::heightForWidth (1760), 1120);
}

TEST (WindowSizeFile, NameCarriesTheProduct)
{
    const auto file = zem::windowSizeFile ("ZEM-SORN");
    EXPECT_EQ (file.getFileName(), "window_ZEM-SORN.txt");
    EXPECT_EQ (file.getParentDirectory(), zem::settingsFolder());
}

namespace
{
class Editor : public zem::ScaledEditor
{
public:
    explicit Editor (juce::AudioProcessor& p) : zem::ScaledEditor (p, "KITTEST")
    {
        content.setSize (1100, 700);
        setContent (&content);
    }

    // The content is a member of this class and is destroyed before the base class is, so the
    // frame must let go of it first.
    ~Editor() override { releaseContent(); }

    void tick() override { ++ticks; }

    void runTicks (int n)
    {
        for (int i = 0; i < n; ++i)
            timerCallback();
    }

    juce::Component content;
    int ticks = 0;
};
} // namespace

class ScaledFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sizeFile().deleteFile();
        zem::themeFile().deleteFile();
    }

    void TearDown() override
    {
        sizeFile().deleteFile();
        zem::themeFile().deleteFile();
    }

    // The name must match the one Editor passes to its base, or the fixture would clean up a
    // different file.
    static juce::File sizeFile() { return zem::windowSizeFile ("KITTEST"); }

    TestProcessor processor;
    ThemeScope scope { false };
};

TEST_F (ScaledFrame, StartsAtTheDesignSizeWithLimitsAndAspectRatio)
{
    Editor editor (processor);
    EXPECT_EQ (editor.getWidth(), 1100);
    EXPECT_EQ (editor.getHeight(), 700);
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 660);
    EXPECT_EQ (constrainer->getMinimumHeight(), 420);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1760);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1120);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1100.0 / 700.0);

    // A resize through the constrainer keeps the limits and the ratio.
    editor.setBoundsConstrained ({ 0, 0, 2400, 1500 });
    EXPECT_EQ (editor.getWidth(), 1760);
    EXPECT_EQ (editor.getHeight(), 1120);
    editor.setBoundsConstrained ({ 0, 0, 300, 200 });
    EXPECT_EQ (editor.getWidth(), 660);
    EXPECT_EQ (editor.getHeight(), 420);

    EXPECT_EQ (&editor.getLookAndFeel(), &editor.getKitLookAndFeel());
    EXPECT_EQ (&editor.content.getLookAndFeel(), &editor.getKitLookAndFeel());
}

TEST_F (ScaledFrame, ContentStaysInDesignUnitsAndScalesWithTheWidth)
{
    Editor editor (processor);
    for (const auto& [w, scale] : { std::pair<int, float> { 660, 0.6f }, { 990, 0.9f }, { 1760, 1.6f }, { 1100, 1.0f } })
    {
        // The scale is w / 1100, for example 990 / 1100 = 0.9. Only the transform follows the
        // window; the content's own bounds stay put. The last case goes back to 1100, so a scale
        // left over from an earlier size would show.
        editor.setSize (w, zem::heightForWidth (w));
        EXPECT_EQ (editor.content.getBounds(), juce::Rectangle<int> (0, 0, 1100, 700)) << w;
        const auto t = editor.content.getTransform();
        EXPECT_FLOAT_EQ (t.mat00, scale) << w;
        EXPECT_FLOAT_EQ (t.mat11, scale) << w;
        EXPECT_FLOAT_EQ (t.mat01, 0.0f);
        EXPECT_FLOAT_EQ (t.mat02, 0.0f);
        EXPECT_FLOAT_EQ (t.mat12, 0.0f);
        float cornerX = 1100.0f, cornerY = 700.0f;
        t.transformPoint (cornerX, cornerY);
        EXPECT_NEAR (cornerX, (float) w, 1e-3f) << w;
        EXPECT_NEAR (cornerY, (float) zem::heightForWidth (w), 0.5f) << w;
    }
}

TEST_F (ScaledFrame, RestoresTheSavedWidth)
{
    struct Case
    {
        const char* text;
        int w, h;
    };
    const Case cases[] = { { "880", 880, 560 },   { "1760", 1760, 1120 }, { "659", 1100, 700 },
                           { "1761", 1100, 700 }, { "1000 px\r\n", 1000, 636 }, { "", 1100, 700 }, { "wide", 1100, 700 } };
    for (const auto& c : cases)
    {
        // With a null line ending JUCE writes the text unchanged, so the "\r\n" case reaches the
        // parser as it stands.
        sizeFile().replaceWithText (c.text, false, false, nullptr);
        Editor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.w) << c.text;
        EXPECT_EQ (editor.getHeight(), c.h) << c.text;
        EXPECT_FALSE (editor.isSizeDirty()) << c.text; // restoring is not a change
    }

    // A damaged file (bytes that are not valid text) counts as no file;
    // UTF-16 with its byte-order mark reads as text.
    const struct
    {
        // The third string contains zero bytes, so it needs an explicit length of 10: a two-byte
        // mark and four two-byte digits. The first begins with a readable 1000, yet the bad bytes
        // after it make the whole file count for nothing.
        std::string bytes;
        int w;
    } files[] = { { "1000\xc0\xb4", 1100 }, { "\t+1075\xf0\xb4\xb4\xb6\xc0\xb4", 1100 },
                  { std::string ("\xff\xfe" "1\0" "2\0" "0\0" "0\0", 10), 1200 } };
    for (const auto& f : files)
    {
        ASSERT_TRUE (sizeFile().replaceWithData (f.bytes.data(), f.bytes.size()));
        Editor editor (processor);
        EXPECT_EQ (editor.getWidth(), f.w) << f.bytes;
    }

    // A folder in the file's place counts as no file.
    sizeFile().deleteFile();
    ASSERT_TRUE (sizeFile().createDirectory());
    {
        Editor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1100);
    }
    sizeFile().deleteRecursively();
}

TEST_F (ScaledFrame, NeverResizedWritesNothing)
{
    {
        Editor editor (processor);
        // 100 ticks run well past the countdown of 30, and the closing brace destroys the editor;
        // neither may write for a window that was not resized.
        editor.runTicks (100);
        EXPECT_EQ (editor.ticks, 100);
    }
    EXPECT_FALSE (sizeFile().exists());
}

TEST_F (ScaledFrame, WritesThirtyQuietTicksAfterTheLastResize)
{
    Editor editor (processor);
    editor.setSize (990, 630);
    EXPECT_TRUE (editor.isSizeDirty());
    editor.runTicks (20);

    // Another resize step restarts the countdown.
    editor.setSize (880, 560);
    EXPECT_EQ (editor.getSaveCountdown(), 30);
    // Afterwards 49 ticks have passed since the first resize, more than 30, but only 29 since the
    // last one.
    editor.runTicks (29);
    EXPECT_FALSE (sizeFile().exists());
    EXPECT_EQ (editor.ticks, 49); // the hook runs while a write is pending

    editor.runTicks (1);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (sizeFile().loadFileAsData (bytes));
    // The file holds the digits alone, with no line end.
    EXPECT_EQ (bytes.toString(), "880");
    EXPECT_FALSE (editor.isSizeDirty());

    // Clean again: no further writes.
    sizeFile().deleteFile();
    editor.runTicks (60);
    EXPECT_FALSE (sizeFile().exists());
}

TEST_F (ScaledFrame, ClosingWritesAPendingWidthAtOnce)
{
    {
        Editor editor (processor);
        editor.setSize (1320, 840);
        // 25 of the 30 ticks are still to run, so the file can only come from closing the editor.
        editor.runTicks (5);
    }
    EXPECT_EQ (sizeFile().loadFileAsString(), "1320");

    Editor reopened (processor);
    EXPECT_EQ (reopened.getWidth(), 1320);
    EXPECT_EQ (reopened.getHeight(), 840);
}

TEST_F (ScaledFrame, LoadsTheThemeAndPaintsTheBackground)
{
    zem::themeFile().replaceWithText ("light", false, false, nullptr);
    Editor editor (processor);
    // The fixture sets the dark theme, so light can only have come from the file, read during
    // construction.
    EXPECT_TRUE (zem::lightTheme.load());
    EXPECT_EQ (editor.getKitLookAndFeel().findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xffffffffu);

    editor.setSize (660, 420);
    const auto image = render (editor);
    EXPECT_EQ (image.getPixelAt (300, 200), zem::lightPalette().background);

    // Without a theme file the flag stays as it was.
    zem::themeFile().deleteFile();
    // The flag is still light from the first editor, so a fallback to dark would show here.
    Editor second (processor);
    EXPECT_TRUE (zem::lightTheme.load());
}
