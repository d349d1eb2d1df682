#pragma once

#include <juce_core/juce_core.h>

// What each control of the window is called for screen readers, and the one
// help text that is both its tooltip and its accessible description.
namespace ControlTexts
{
struct Text
{
    juce::String name, help;
};

Text preset();
Text previousPreset();
Text nextPreset();
Text theme();
Text appMenu();
Text press();
Text dial();
Text meterView();
Text makeup();
Text character();
Text highPass();
Text warmth();
Text tone();
Text mix();
Text output();
Text inputMeter();
Text reductionMeter();
Text outputMeter();

// What the meters say they show: "Input −12 dB", "Gain reduction 3.2 dB".
juce::String levelReading (const juce::String& what, float linearLevel);
juce::String reductionReading (float reductionDb);
} // namespace ControlTexts
