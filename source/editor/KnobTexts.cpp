#include "KnobTexts.h"

namespace KnobTexts
{
juce::String press (float value)
{
    return juce::String (juce::roundToInt (value));
}

// Always signed: the makeup range starts at 0.
juce::String makeup (float value)
{
    return "+" + juce::String (value, 1) + " dB";
}

juce::String percent (float value)
{
    return juce::String (juce::roundToInt (value)) + " %";
}
} // namespace KnobTexts
