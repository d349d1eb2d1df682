/*
 * Checks a plugin header on several levels: child order and bounds, text run measurement, the
 * light logo derived from the original, the menu's contents and the painted pixels. Geometry is
 * read straight from the components, while the paint test renders a page holding the header and
 * samples the image. The theme flag, the accent pair and the loaded logos are shared across tests,
 * so a test that changes the theme or the accents puts the old value back.
 */
#include "EditorTestSupport.h"
#include "editor/AppMenu.h"
#include "editor/Header.h"
#include "editor/HeaderLogo.h"
#include "kit/SharedGfx.h"

namespace
{
using editortest::colourNear;

TEST (Header, ChildrenKeepTheirPlacesTwentyTwoUnitsFromTheRightEdge)
{
    zem::Header header ("ZEM-SORN", "OPTICAL VOCAL COMPRESSOR");
    header.setBounds (0, 0, 1100, 92);

    const juce::Component* expectedOrder[] { &header.presetBox, &header.prevButton, &header.nextButton,
                                             &header.themeToggle, &header.menuButton };
    // The exact count makes an added or removed child fail here, before the loop compares children
    // by index.
    ASSERT_EQ (header.getNumChildComponents(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (header.getChildComponent (i), expectedOrder[i]) << i;
        EXPECT_TRUE (expectedOrder[i]->isVisible()) << i;
    }

    // Neighbours are 8 units apart: 732 + 150 + 8 = 890, and so on up to 1044 + 34 = 1078, which
    // leaves 22 of the 1100.
    EXPECT_EQ (header.presetBox.getBounds(), juce::Rectangle<int> (732, 28, 150, 34));
    EXPECT_EQ (header.prevButton.getBounds(), juce::Rectangle<int> (890, 28, 34, 34));
    EXPECT_EQ (header.nextButton.getBounds(), juce::Rectangle<int> (932, 28, 34, 34));
    EXPECT_EQ (header.themeToggle.getBounds(), juce::Rectangle<int> (974, 28, 62, 34));
    EXPECT_EQ (header.menuButton.getBounds(), juce::Rectangle<int> (1044, 28, 34, 34));
    EXPECT_EQ (header.getWidth() - header.menuButton.getRight(), 22);
}

TEST (Header, RunWidthsCoverTheGlyphBoxes)
{
    const auto font = zem::kitFont (46.0f, 2);
    EXPECT_EQ (zem::Header::measureRunWidth (font, {}), 0.0f);

    const float ze = zem::Header::measureRunWidth (font, "ZE");
    const float z = zem::Header::measureRunWidth (font, "Z");
    EXPECT_GT (z, 10.0f);
    EXPECT_GT (ze, z);
    EXPECT_NEAR (ze, font.getStringWidthFloat ("ZE"), 0.5f);

    // The ink may not start left of the given x of 100, and may reach at most one unit below the
    // given y of 50.
    const auto path = zem::Header::makeRunPath (font, 50.0f, "SORN", 100.0f);
    const auto bounds = path.getBounds();
    EXPECT_GE (bounds.getX(), 100.0f);
    EXPECT_LE (bounds.getBottom(), 51.0f);
    EXPECT_GT (bounds.getWidth(), 60.0f);
}

TEST (HeaderLogo, LightCopyIsDarkerMoreSaturatedWithTheSameAlpha)
{
    // The image starts cleared, so pixel 3, which is never set, stays transparent for the alpha
    // check below.
    juce::Image logo (juce::Image::ARGB, 4, 1, true);
    logo.setPixelAt (0, 0, juce::Colour (255, 0, 0));
    logo.setPixelAt (1, 0, juce::Colour (100, 100, 100));
    logo.setPixelAt (2, 0, juce::Colour (200, 150, 100));
    const auto light = zem::makeLightLogo (logo);

    // Comparing juce::Image objects tests whether they share pixel data, not whether the pixels
    // look alike.
    EXPECT_FALSE (light == logo) << "the light copy has pixels of its own";
    // Brightness is scaled by 0.55: 255 gives 140 and 100 gives 55. Full red cannot get more
    // saturated, and grey has no saturation to raise.
    EXPECT_TRUE (colourNear (light.getPixelAt (0, 0), juce::Colour (140, 0, 0), 1));
    EXPECT_TRUE (colourNear (light.getPixelAt (1, 0), juce::Colour (55, 55, 55), 1));
    // s = 0.5 becomes 0.7, v = 200/255 becomes 0.55 * that; the hue stays.
    const auto c = light.getPixelAt (2, 0);
    EXPECT_NEAR (c.getSaturation(), 0.7f, 0.02f);
    EXPECT_NEAR (c.getBrightness(), 0.55f * 200.0f / 255.0f, 0.01f);
    EXPECT_NEAR (c.getHue(), juce::Colour (200, 150, 100).getHue(), 0.01f);
    EXPECT_EQ (light.getPixelAt (3, 0).getAlpha(), 0);
    EXPECT_EQ (logo.getPixelAt (0, 0), juce::Colour (255, 0, 0)) << "the original is untouched";
}

TEST (HeaderLogo, LoadedOnceAndShared)
{
    zem::ensureLogoLoaded();
    auto* gfx = zem::SharedGfx::getInstance();
    ASSERT_TRUE (gfx->logoImage.isValid());
    ASSERT_TRUE (gfx->logoImageLight.isValid());
    EXPECT_EQ (gfx->logoImage.getWidth(), 500);
    EXPECT_EQ (gfx->logoImage.getHeight(), 200);

    // Holding this reference keeps the first pixel data alive, so a second conversion could not
    // reuse its address and pass as equal.
    const auto before = gfx->logoImageLight;
    zem::ensureLogoLoaded();
    EXPECT_TRUE (gfx->logoImageLight == before) << "no second conversion";

    {
        editortest::ThemeGuard theme (true);
        EXPECT_TRUE (zem::currentLogo() == gfx->logoImageLight);
    }
    {
        editortest::ThemeGuard theme (false);
        EXPECT_TRUE (zem::currentLogo() == gfx->logoImage);
    }
}

TEST (AppMenu, OneLinkToTheMakersSite)
{
    std::vector<std::string> items;
    const auto menu = buildAppMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Number, text and state go into one string, so the single comparison below also catches
        // extra, disabled or ticked items.
        items.push_back (std::to_string (item.itemID) + " " + item.text.toStdString() + (item.isEnabled ? "" : " disabled")
                         + (item.isTicked ? " ticked" : ""));
    }
    EXPECT_EQ (items, std::vector<std::string> { "1 Visit https://karnworks.example" });
}

class HeaderPaint : public ::testing::TestWithParam<bool>
{
};

TEST_P (HeaderPaint, AccentLineTitleAndLogoFollowTheTheme)
{
    const bool light = GetParam();
    editortest::ThemeGuard theme (light);
    // This is a reference to the shared pair, restored on the last line. The checks in this body
    // are EXPECTs, which carry on after a failure; an ASSERT would return early and leave the
    // changed accents to later tests.
    auto& pair = zem::accents();
    const auto savedAccents = pair;
    pair.accent1 = juce::Colour (0xffffa53a);
    pair.accent2 = juce::Colour (0xffff4f7a);

    // Paint the header over an opaque page, as the content does.
    struct Page : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (zem::palette().background); }
    } page;
    zem::Header header ("ZEM-SORN", "OPTICAL VOCAL COMPRESSOR");
    page.setSize (1100, 92);
    page.addAndMakeVisible (header);
    header.setBounds (0, 0, 1100, 92);
    const auto image = editortest::render (page);
    editortest::savePng (image, juce::String ("header-") + (light ? "light" : "dark"));

    // Accent line: orange to pink through the middle, transparent at its ends.
    EXPECT_TRUE (colourNear (image.getPixelAt (550, 90), pair.accent1.interpolatedWith (pair.accent2, 0.5f), 4));
    // x 474 is 114 units in from the left end at 360, or 30% of a 380 unit line centred on 550;
    // the fade in must be complete there.
    EXPECT_TRUE (colourNear (image.getPixelAt (550 - 190 + 114, 91), pair.accent1, 6));
    EXPECT_FALSE (colourNear (image.getPixelAt (550 - 200, 90), pair.accent1, 60)) << "the line ends at c - 190";

    // Bottom outline beside the accent line.
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 91), zem::palette().outline, 4));

    // The middle run "M-" is filled with the accent gradient; the outer runs in the title colour.
    int accentPixels = 0, titlePixels = 0;
    const auto titleColour = light ? zem::palette().text : juce::Colour (0xffe6e9f0);
    for (int x = 400; x < 700; ++x)
        for (int y = 15; y < 55; ++y)
        {
            const auto c = image.getPixelAt (x, y);
            // Both accents pass this filter: (255, 165, 58) and (255, 79, 122). The dark theme's
            // title colour (230, 233, 240) fails on green and blue.
            accentPixels += (c.getRed() > 200 && c.getBlue() < 150 && c.getGreen() < 190) ? 1 : 0;
            titlePixels += colourNear (c, titleColour, 10) ? 1 : 0;
        }
    EXPECT_GT (accentPixels, 200);
    EXPECT_GT (titlePixels, 500);

    // Logo drawn in (26, 27, 90, 36), darker in the light theme.
    int logoInk = 0;
    // The reference pixel at (20, 45) lies 6 units left of the logo box, level with its middle. A
    // pixel counts as ink when a channel differs from it by more than 12.
    for (int x = 26; x < 116; ++x)
        for (int y = 27; y < 63; ++y)
            logoInk += colourNear (image.getPixelAt (x, y), image.getPixelAt (20, 45), 12) ? 0 : 1;
    EXPECT_GT (logoInk, 100);

    pair = savedAccents;
}

INSTANTIATE_TEST_SUITE_P (Themes, HeaderPaint, ::testing::Values (false, true));
} // namespace
