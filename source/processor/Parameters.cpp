#include "Parameters.h"

namespace
{
const juce::String minusSign = juce::String::charToString (juce::juce_wchar (0x2212));

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                      float start, float end, float interval, float defaultValue,
                                                      juce::String (*format) (float, int))
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name,
        juce::NormalisableRange<float> (start, end, interval, 1.0f), defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (format));
}
} // namespace

juce::String formatInteger (float value, int)
{
    return juce::String (juce::roundToInt (value));
}

juce::String formatPercent (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " %";
}

juce::String formatDecibels (float value, int)
{
    if (std::abs (value) < 0.05f)
        value = 0.0f;

    const juce::String prefix = value < 0.0f ? minusSign : (value > 0.0f ? juce::String ("+") : juce::String());
    return prefix + juce::String (std::abs (value), 1) + " dB";
}

juce::String formatTone (float value, int)
{
    const int n = juce::roundToInt (value);

    if (n == 0)
        return "FLAT";

    if (n > 0)
        return "BRIGHT +" + juce::String (n);

    return "DARK " + minusSign + juce::String (-n);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat (ParamIds::press, "Press", 0.0f, 100.0f, 0.1f, 45.0f, formatInteger));
    layout.add (makeFloat (ParamIds::makeup, "Makeup", 0.0f, 24.0f, 0.1f, 6.0f, formatDecibels));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ParamIds::character, 1 }, "Character",
        juce::StringArray { "SMOOTH", "PUNCH", "LIMIT" }, 0));
    layout.add (makeFloat (ParamIds::warmth, "Warmth", 0.0f, 100.0f, 0.1f, 30.0f, formatPercent));
    layout.add (makeFloat (ParamIds::tone, "Tone", -5.0f, 5.0f, 1.0f, 0.0f, formatTone));
    layout.add (makeFloat (ParamIds::mix, "Mix", 0.0f, 100.0f, 0.1f, 100.0f, formatPercent));
    layout.add (makeFloat (ParamIds::output, "Output", -12.0f, 12.0f, 0.1f, 0.0f, formatDecibels));
    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { ParamIds::hpf, 1 }, "Vocal HPF 80 Hz", true));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { ParamIds::view, 1 }, "Meter View",
        juce::StringArray { "IN", "GR", "OUT" }, 1));

    return layout;
}
