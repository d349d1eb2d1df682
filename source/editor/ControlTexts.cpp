/*
 * Supplies the names and help texts of the window's controls and words the meters' readings. The
 * texts are fixed and built anew at each call, while the readings are computed from the level or
 * reduction passed in. Both write negative numbers with the sign U+2212, not a hyphen.
 */
#include "ControlTexts.h"

#include "common/Typography.h"

#include <cmath>

namespace ControlTexts
{
namespace
{
// Help texts carry the minus sign U+2212, as every text the product shows.
juce::String utf8 (const char* text)
{
    // juce::String's plain char constructor is meant for ASCII, so literals holding the minus
    // sign's bytes must come through here.
    return juce::String::fromUTF8 (text);
}

// Begins with a space because it is appended straight after a full sentence.
const char* const resetHint = " Double-click to return it to its default.";
} // namespace

Text preset()
{
    return { "Preset", "Opens the preset menu: the factory presets, your presets, \"Save preset...\" and \"Open presets folder\"." };
}

Text previousPreset()
{
    return { "Previous preset", "Steps to the previous preset, through the factory presets, then your own." };
}

Text nextPreset()
{
    return { "Next preset", "Steps to the next preset, through the factory presets, then your own." };
}

Text theme()
{
    return { "Light theme", "Switches the window between the dark and the light theme." };
}

Text appMenu()
{
    return { "App menu", "Opens the app menu with a link to the maker's website." };
}

Text press()
{
    // The literal is split after \x92 because a hexadecimal escape takes in every hex digit that
    // follows; unsplit, the 4 and 2 of "42" would become part of it.
    return { "Press", utf8 ("Sets how hard the optical cell compresses: its threshold goes from 0 dB at 0 to \xe2\x88\x92" "42 dB at 100.")
                          + resetHint };
}

Text dial()
{
    return { "Dial", "Shows input level, gain reduction or output level, as picked below it; it changes nothing in the sound." };
}

Text meterView()
{
    return { "Meter View", "Picks what the dial shows: input level (IN), gain reduction (GR) or output level (OUT)." };
}

Text makeup()
{
    // One side must be a juce::String, since two char pointers cannot be added with +.
    return { "Makeup", juce::String ("Adds 0 to +24 dB after the compressor to bring the level back up.") + resetHint };
}

Text character()
{
    return { "Character", "SMOOTH is a soft-knee 3:1 with the slow two-stage optical release, PUNCH a firmer 4:1 with a "
                          "quicker release that lets transients through, LIMIT a 12:1 with a very fast attack that catches peaks." };
}

Text highPass()
{
    return { "Vocal HPF 80 Hz", "Removes rumble and plosive thumps below 80 Hz before the compressor hears them." };
}

Text warmth()
{
    return { "Warmth", juce::String ("Adds harmonic saturation (computed at four times the sample rate) to the signal after the mix.")
                           + resetHint };
}

Text tone()
{
    return { "Tone", utf8 ("Tilts the sound around 1.4 kHz in steps of 1.2 dB, from DARK \xe2\x88\x92" "5 through FLAT to BRIGHT +5.")
                         + resetHint };
}

Text mix()
{
    return { "Mix", juce::String ("Blends the compressed signal with the dry one; below 100 % it is parallel compression.") + resetHint };
}

Text output()
{
    // Split before "12" for the same reason as in press(): the digits would otherwise join the
    // escape.
    return { "Output", utf8 ("Final level, \xe2\x88\x92" "12 to +12 dB; presets leave it where you set it.") + resetHint };
}

Text inputMeter()
{
    return { "Input meter", "Input peak level." };
}

Text reductionMeter()
{
    return { "Gain reduction meter", utf8 ("Gain reduction, 0 to \xe2\x88\x92" "24 dB.") };
}

Text outputMeter()
{
    return { "Output meter", "Output peak level." };
}

juce::String levelReading (const juce::String& what, float linearLevel)
{
    // Zero has no finite logarithm, so silence takes -1000 dB and falls under the limit below. A
    // level of 0.5 gives about -6.02 dB and reads as 6 with the minus sign.
    const auto db = linearLevel > 0.0f ? 20.0f * std::log10 (linearLevel) : -1000.0f;
    // From -59.5 dB down the reading is minus infinity (U+221E), so the lowest number shown is 59
    // below zero.
    if (db <= -59.5f)
        return what + " " + Typography::minusSign() + juce::String::charToString (0x221e) + " dB";

    const auto rounded = juce::roundToInt (db);
    // The sign is tested after rounding, so -0.3 dB reads "0 dB" without a minus. std::abs keeps
    // juce::String from adding its own hyphen.
    return what + " " + (rounded < 0 ? Typography::minusSign() : juce::String()) + juce::String (std::abs (rounded)) + " dB";
}

juce::String reductionReading (float reductionDb)
{
    // Negative reductions are shown as 0.0; the reading keeps one decimal, so 3.24 becomes "3.2".
    return "Gain reduction " + juce::String (juce::jmax (reductionDb, 0.0f), 1) + " dB";
}
} // namespace ControlTexts
