/*
 * Checks that the embedded fonts and logo can be fetched by name and that the logo decodes to a
 * 500 by 200 image with a transparent corner.
 */
#include "KitTestSupport.h"

#include "ZemSornAssets.h"

TEST (Resources, FontsAndLogoAreEmbeddedUnderTheirNames)
{
    for (const auto* name : { "PoppinsRegular_ttf", "PoppinsMedium_ttf", "PoppinsBold_ttf", "logo_png" })
    {
        // Filled in by the lookup through a reference.
        int size = 0;
        EXPECT_NE (ZemSornAssets::getNamedResource (name, size), nullptr) << name;
        EXPECT_GT (size, 1000) << name;
    }

    int size = 0;
    const auto* data = ZemSornAssets::getNamedResource ("logo_png", size);
    ASSERT_NE (data, nullptr);
    const auto logo = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 500);
    EXPECT_EQ (logo.getHeight(), 200);
    EXPECT_TRUE (logo.hasAlphaChannel());
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);
}
