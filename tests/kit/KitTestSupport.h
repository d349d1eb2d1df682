/*
 * Gives the kit's tests a processor to bind controls to, a scope for the global theme, off-screen
 * rendering, colour comparisons and hand-made mouse events. A test usually opens a theme scope
 * first, because the theme and accents are global state, then renders a component or a drawing
 * function into a transparent image. It reads single pixels back and compares them with palette or
 * accent colours within a tolerance.
 */
#pragma once

#include "TestImages.h"
#include "kit/Theme.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace kittest
{
// A processor with one parameter of each kind the kit binds to.
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor()
        : state (*this, nullptr, "KITTEST", createLayout())
    {
    }

    // Static, because the constructor calls it while the state member is still being built.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "Amount",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f), 30.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "tilt", 1 }, "Tilt",
                                                                 juce::NormalisableRange<float> (-6.0f, 6.0f), 0.0f));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "switch", 1 }, "Switch", false));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "choice", 1 }, "Choice",
                                                                  juce::StringArray { "A", "B", "C" }, 1));
        return layout;
    }

    // Converts the stored 0 to 1 value back to the parameter's range: 0.25 on "tilt" gives -6 +
    // 0.25 * 12 = -3. The id must be one from createLayout, since the pointer is used directly.
    float plain (const juce::String& id)
    {
        auto* p = state.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // Takes a value in the parameter's own units, so 62 on "amount" is stored as 0.62. Going
    // through the host notification also informs listeners, which is how attached controls follow
    // the change.
    void setPlain (const juce::String& id, float value)
    {
        auto* p = state.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    const juce::String getName() const override { return "KitTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Controls attach to this object, so the processor has to outlive them. Tests declare it
    // before the controls for that reason.
    juce::AudioProcessorValueTreeState state;
};

// Sets the theme and the kit's default accents for one test, restoring both afterwards.
class ThemeScope
{
public:
    // The old values are read in the initialiser list, before the body overwrites them. Nested
    // scopes therefore unwind correctly, innermost first.
    explicit ThemeScope (bool light)
        : previousLight (zem::lightTheme.load()), previousAccents (zem::accents())
    {
        zem::lightTheme.store (light);
        zem::accents() = zem::AccentPair {};
    }

    ~ThemeScope()
    {
        zem::lightTheme.store (previousLight);
        zem::accents() = previousAccents;
    }

private:
    bool previousLight;
    zem::AccentPair previousAccents;
};

// Paints a component in its current layout on transparent ground. Each side is at least one pixel,
// so a component without a size still yields a valid image.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// Does the same for plain drawing functions. Width and height are used as given and must be
// positive.
template <typename Draw>
juce::Image renderWith (int width, int height, Draw&& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Unpremultiplied colour of a pixel.
inline juce::Colour pixel (const juce::Image& image, float x, float y)
{
    // Rounding down instead of truncating sends -0.5 to column -1, outside the image, where
    // getPixelAt returns transparent black instead of the pixel at 0.
    return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
}

// Sums the differences of the four channels, alpha included, giving 0 to 1020. (10, 20, 30)
// against (13, 18, 30) at equal alpha is 5.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
         + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
}

// Opaque colour of `c` composited over `background`.
inline juce::Colour over (juce::Colour background, juce::Colour c)
{
    return background.overlaidWith (c);
}

// The tolerance applies to the sum, not to each channel: with 6, three channels may be off by 2
// each, but one channel off by 7 fails. On failure both colours are printed.
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    const auto d = colourDistance (actual, expected);
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " differs from "
                                         << expected.toDisplayString (true) << " by " << d;
}

// A text or line pixel of colour c over transparent ground: its own colour at any coverage.
inline bool isInk (juce::Colour actual, juce::Colour c, int minAlpha = 90)
{
    // Alpha is checked first and then ignored, so a soft glyph edge still counts. The lower bound
    // is there because colours recovered from a low alpha are coarsely rounded.
    return actual.getAlpha() >= minAlpha && colourDistance (actual.withAlpha ((juce::uint8) 255), c.withAlpha ((juce::uint8) 255)) <= 24;
}

// Builds a left-button event to pass straight to a component's handler. The press position equals
// the current position, so the event itself carries no drag distance; a drag needs a separate
// mouseDown event first.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, clicks, false);
}

using testsupport::outputFolder;
using testsupport::savePng;
} // namespace kittest
