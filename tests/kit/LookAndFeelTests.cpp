/*
 * Checks the fonts, typefaces and drawing of the kit's look-and-feel. Font tests call its getters
 * and compare sizes and typeface objects with the shared ones. Drawing tests render a button, menu
 * background or rotary slider off screen and compare chosen pixels with colours built from the
 * current palette and accents, so most run unchanged in both themes. Button style is steered
 * through component properties, and the rotary test compares the slider with the kit's own knob
 * drawing.
 */
#include "KitTestSupport.h"

#include "kit/Knob.h"
#include "kit/LookAndFeel.h"
#include "kit/SharedGfx.h"

using namespace kittest;

TEST (KitLookAndFeel, FontSizes)
{
    zem::LookAndFeel lf;
    auto* gfx = zem::SharedGfx::getInstance();

    juce::TextButton button ("GO");
    // The expected sizes fit 0.32 times the button height, held between 10 and 13: 36 gives 11.52,
    // 30 would give 9.6 and is raised to 10, and 50 would give 16 and is cut to 13.
    for (const auto& [height, expected] : { std::pair<int, float> { 30, 10.0f }, { 20, 10.0f }, { 36, 11.52f },
                                            { 40, 12.8f }, { 50, 13.0f } })
    {
        const auto font = lf.getTextButtonFont (button, height);
        EXPECT_NEAR (font.getHeight(), expected, 1e-4f) << height;
        // Compares pointers, so the font must use the very typeface object held by the shared
        // resources, not merely one with the same name.
        EXPECT_EQ (font.getTypefacePtr(), gfx->bold);
    }

    juce::Label label;
    // Labels fit 0.6 times their height, held between 10 and 14: 22 gives 13.2, while 30 would
    // give 18 and is cut to 14.
    for (const auto& [height, expected] : { std::pair<int, float> { 20, 12.0f }, { 30, 14.0f }, { 10, 10.0f }, { 22, 13.2f } })
    {
        label.setSize (100, height);
        const auto font = lf.getLabelFont (label);
        EXPECT_NEAR (font.getHeight(), expected, 1e-4f) << height;
        EXPECT_EQ (font.getTypefacePtr(), gfx->medium);
    }

    const auto menu = lf.getPopupMenuFont();
    EXPECT_FLOAT_EQ (menu.getHeight(), 14.0f);
    EXPECT_EQ (menu.getTypefacePtr(), gfx->regular);
}

TEST (KitLookAndFeel, TypefaceForAnyFont)
{
    zem::LookAndFeel lf;
    auto* gfx = zem::SharedGfx::getInstance();
    // Family name and italic make no difference to the result. Only the bold flag selects the
    // other typeface.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (12.0f)), gfx->regular);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (12.0f, juce::Font::italic)), gfx->regular);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Some Serif", 12.0f, juce::Font::plain)), gfx->regular);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold)), gfx->bold);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (12.0f, juce::Font::bold | juce::Font::italic)), gfx->bold);
}

namespace
{
enum class Style
{
    plain,
    dark,
    accent
};

// One row of the style table: what is set on the button and the look expected from it.
struct ButtonCase
{
    const char* name;
    juce::var primary; // void: no property
    // Kept apart from darkValue because the presence of the property decides. A button with "dark"
    // set to false is still drawn dark.
    bool darkProperty;
    juce::var darkValue;
    bool toggleOn;
    Style expected;
};
} // namespace

TEST (KitLookAndFeel, ButtonStyles)
{
    // The rows fix the order of precedence: a toggled or primary button gets the accent, then the
    // presence of "dark" counts, and what is left is plain. Here "primary" is judged by its value,
    // unlike "dark".
    const ButtonCase cases[] = {
        { "default", {}, false, {}, false, Style::plain },
        { "toggled on", {}, false, {}, true, Style::accent },
        { "primary", true, false, {}, false, Style::accent },
        { "primary false", false, false, {}, false, Style::plain },
        { "primary false but toggled", false, false, {}, true, Style::accent },
        { "dark", {}, true, true, false, Style::dark },
        { "dark set to false", {}, true, false, false, Style::dark },
        { "dark but primary", true, true, true, false, Style::accent },
    };

    for (const bool light : { false, true })
    {
        ThemeScope scope (light);
        zem::LookAndFeel lf;
        zem::applyTheme (lf);
        const auto& p = zem::palette();
        const auto& a = zem::accents();

        for (const auto& c : cases)
        {
            juce::TextButton button ("SAVE");
            button.setLookAndFeel (&lf);
            button.setSize (120, 36);
            button.setClickingTogglesState (true);
            button.setToggleState (c.toggleOn, juce::dontSendNotification);
            // A void entry leaves the property unset, so the table covers both an absent and a
            // false "primary".
            if (! c.primary.isVoid())
                button.getProperties().set ("primary", c.primary);
            if (c.darkProperty)
                button.getProperties().set ("dark", c.darkValue);

            const auto image = render (button);
            // Halfway down, inside the outline and left of the area searched for text. It is near
            // the start of the gradient, hence the blend of only 0.1 in the accent case.
            const auto body = pixel (image, 6, 18);
            const auto edge = pixel (image, 60, 1);  // half outline over the body
            const auto side = pixel (image, 0, 18);  // halo, or half of the outline

            switch (c.expected)
            {
                case Style::accent:
                    EXPECT_TRUE (near (body, a.accent1.interpolatedWith (a.accent2, 0.1f), 40)) << c.name;
                    EXPECT_TRUE (near (side, a.accent1.withAlpha ((juce::uint8) 77), 6)) << c.name;
                    break;
                case Style::dark:
                    // The dark style uses fixed colours, so the same values are expected in both
                    // themes.
                    EXPECT_TRUE (near (body, juce::Colour (0xff0b1018), 4)) << c.name;
                    // The outline covers half of this pixel, so the result lies midway between
                    // body and outline: red 11 and 44 give about 28. In column 0 the other half is
                    // transparent ground, which shows as alpha 128 instead.
                    EXPECT_TRUE (near (edge, juce::Colour (0xff0b1018).interpolatedWith (juce::Colour (0xff2c3444), 0.5f), 6)) << c.name;
                    EXPECT_TRUE (near (side, juce::Colour (0xff2c3444).withAlpha ((juce::uint8) 128), 10)) << c.name;
                    break;
                case Style::plain:
                    EXPECT_TRUE (near (body, p.fieldBackground, 4)) << c.name;
                    EXPECT_TRUE (near (edge, p.fieldBackground.interpolatedWith (p.outline, 0.5f), 6)) << c.name;
                    EXPECT_TRUE (near (side, p.outline.withAlpha ((juce::uint8) 128), 10)) << c.name;
                    break;
            }

            // Text: white on accent and dark, the palette's text otherwise.
            const auto textColour = c.expected == Style::plain ? p.text : juce::Colours::white;
            bool textInk = false;
            // Searches the middle of the 120 by 36 button and stops at the first match. The tight
            // tolerance means that only a nearly fully covered glyph pixel counts.
            for (int y = 10; y < 26 && ! textInk; ++y)
                for (int x = 30; x < 90 && ! textInk; ++x)
                    textInk = near (image.getPixelAt (x, y), textColour, 12);
            EXPECT_TRUE (textInk) << c.name;
            button.setLookAndFeel (nullptr);
        }
    }
}

TEST (KitLookAndFeel, HighlightAndDownStates)
{
    ThemeScope scope (false);
    zem::LookAndFeel lf;
    zem::applyTheme (lf);
    const auto& a = zem::accents();
    juce::TextButton button ("X");
    button.setSize (100, 30);

    // Passes the hover and press states as arguments, so no mouse input is needed. Red appears in
    // none of the expected colours, so the test also fails if the background argument is used.
    auto draw = [&] (bool highlighted, bool down)
    {
        return renderWith (100, 30, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down); });
    };

    const auto plainHover = draw (true, false);
    // Hovering a plain button moves its body 8 percent of the way towards the first accent.
    EXPECT_TRUE (near (pixel (plainHover, 6, 15), zem::palette().fieldBackground.interpolatedWith (a.accent1, 0.08f), 3));
    // Row 1 carries half of the highlighted outline over the body.
    EXPECT_TRUE (near (pixel (plainHover, 50, 1), over (zem::palette().fieldBackground.interpolatedWith (a.accent1, 0.08f),
                                                         a.accent1.withAlpha ((juce::uint8) 0x4c)), 8));

    // The lambda refers to this same button, so every later draw uses the accent style. The plain
    // hover image had to be made before this.
    button.getProperties().set ("primary", true);
    const auto up = draw (false, false);
    const auto down = draw (false, true);
    EXPECT_TRUE (near (pixel (down, 2, 15), a.accent1.darker (0.2f), 20));
    // Only the background is drawn here, so no text covers the centre. Comparing brightness avoids
    // fixing the exact gradient colour.
    EXPECT_LT (pixel (down, 50, 15).getBrightness(), pixel (up, 50, 15).getBrightness());

    // A stronger halo when highlighted.
    EXPECT_GT (pixel (draw (true, false), 0, 15).getAlpha(), pixel (up, 0, 15).getAlpha());

    // Tiny buttons draw without trouble.
    button.setSize (1, 1);
    // No pixel is compared. The call only has to return for a button of a single pixel, even with
    // highlight and press combined.
    renderWith (4, 4, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button, juce::Colours::red, true, true); });
}

TEST (KitLookAndFeel, PopupMenuBackgroundHasAnAccentOutline)
{
    for (const bool light : { false, true })
    {
        ThemeScope scope (light);
        zem::LookAndFeel lf;
        zem::applyTheme (lf);
        const auto image = renderWith (80, 60, [&] (juce::Graphics& g) { lf.drawPopupMenuBackground (g, 80, 60); });
        // The dark menu has the same ground as the dark button style, while the light one is plain
        // white.
        const auto ground = light ? juce::Colours::white : juce::Colour (0xff0b1018);
        EXPECT_TRUE (near (pixel (image, 40, 30), ground, 0));
        // Left column and bottom row both show the accent at alpha 128 over the ground, so each
        // channel lies about halfway between the two.
        EXPECT_TRUE (near (pixel (image, 0, 30), over (ground, zem::accents().accent1.withAlpha ((juce::uint8) 128)), 4));
        EXPECT_TRUE (near (pixel (image, 40, 59), over (ground, zem::accents().accent1.withAlpha ((juce::uint8) 128)), 4));
    }
}

TEST (KitLookAndFeel, RotarySliderDrawsTheKitFaceWhateverItsAngles)
{
    ThemeScope scope (false);
    zem::LookAndFeel lf;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setSize (86, 86);

    for (const bool bipolar : { false, true })
    {
        // The property is never removed again, so the case without it must run first. The disabled
        // check after the loop also relies on it still being there.
        if (bipolar)
            slider.getProperties().set ("bipolar", false); // presence decides

        // The start and end angles passed here are not the kit's 270 degree sweep. An identical
        // picture shows that they are ignored.
        const auto viaLookAndFeel = renderWith (86, 86, [&] (juce::Graphics& g)
                                                { lf.drawRotarySlider (g, 0, 0, 86, 86, 0.3f, 0.1f, 1.0f, slider); });
        const auto direct = renderWith (86, 86, [&] (juce::Graphics& g)
                                        { zem::drawKnob (g, { 0.0f, 0.0f, 86.0f, 86.0f }, 0.3f, bipolar, false, true); });
        // Counting first gives one failure message instead of up to 7396, one for each pixel.
        int differing = 0;
        for (int y = 0; y < 86; ++y)
            for (int x = 0; x < 86; ++x)
                differing += viaLookAndFeel.getPixelAt (x, y) != direct.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << bipolar;
    }

    // The reference is drawn as bipolar and disabled, matching the property left on the slider.
    // One pixel at the top centre is compared here, not the whole face.
    slider.setEnabled (false);
    const auto disabled = renderWith (86, 86, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, 86, 86, 0.3f, 0.0f, 6.0f, slider); });
    const auto direct = renderWith (86, 86, [&] (juce::Graphics& g) { zem::drawKnob (g, { 0.0f, 0.0f, 86.0f, 86.0f }, 0.3f, true, false, false); });
    EXPECT_EQ (disabled.getPixelAt (43, 10), direct.getPixelAt (43, 10));
}
