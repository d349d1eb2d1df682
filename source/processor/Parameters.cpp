/*
 * Builds the plug-in's parameter layout and the texts its values are shown as. Three helpers make
 * the float, choice and on/off parameters, each pairing an identifier with a function that turns
 * text back into a value. That function asks a reader from ValueReaders and, when the text cannot
 * be read, answers with the parameter's current value, so bad input leaves the setting as it is.
 * Float ranges are linear, and their defaults are plain values, not normalised ones.
 */
#include "Parameters.h"

#include "MeterView.h"
#include "ValueReaders.h"
#include "common/Typography.h"

namespace
{
using Reader = std::optional<double> (*) (const juce::String&);

// Gives the number as typed, so "45 %" is 45, to suit ranges of 0 to 100 rather than 0 to 1.
std::optional<double> readPercent (const juce::String& text) { return ValueReaders::readNumber (text, "%"); }
std::optional<double> readDecibels (const juce::String& text) { return ValueReaders::readNumber (text, "dB"); }

// Each text-to-value function falls back on its parameter's current value,
// but the parameter exists only after its attributes are made: the function
// finds it through a cell ("owner") filled once the parameter is built.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                      float start, float end, float interval, float defaultValue,
                                                      juce::String (*format) (float, int), Reader read)
{
    // Null until filled below. The parameter holds the function and the function holds the cell,
    // so the cell stores a plain pointer: an owning one would keep the parameter alive in a
    // circle.
    auto owner = std::make_shared<const juce::AudioParameterFloat*>();

    auto parameter = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (start, end, interval, 1.0f), defaultValue,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction (format)
            .withValueFromStringFunction ([owner, read, start, end] (const juce::String& text)
                                          {
                                              // Clamped while still double, so a huge number cannot become infinite.
                                              if (const auto value = read (text))
                                                  return static_cast<float> (juce::jlimit<double> (start, end, *value));
                                              return (*owner)->get();
                                          }));
    *owner = parameter.get();
    // Returning moves the unique_ptr, not the parameter itself, so the address in the cell stays
    // right.
    return parameter;
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name,
                                                        const juce::StringArray& choices, int defaultIndex)
{
    auto owner = std::make_shared<const juce::AudioParameterChoice*>();

    auto parameter = std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { id, 1 }, name, choices, defaultIndex,
        juce::AudioParameterChoiceAttributes()
            .withValueFromStringFunction ([owner, choices] (const juce::String& text)
                                          {
                                              // value_or evaluates its argument even when the text
                                              // matches a choice, so the cell must be filled
                                              // before any text is read.
                                              return ValueReaders::readChoice (text, choices).value_or ((*owner)->getIndex());
                                          }));
    *owner = parameter.get();
    return parameter;
}

std::unique_ptr<juce::AudioParameterBool> makeSwitch (const char* id, const char* name, bool defaultValue)
{
    auto owner = std::make_shared<const juce::AudioParameterBool*>();

    auto parameter = std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { id, 1 }, name, defaultValue,
        juce::AudioParameterBoolAttributes()
            .withValueFromStringFunction ([owner] (const juce::String& text)
                                          {
                                              return ValueReaders::readSwitch (text).value_or ((*owner)->get());
                                          }));
    *owner = parameter.get();
    return parameter;
}
} // namespace

juce::String formatInteger (float value, int)
{
    // Shows a whole number even where the parameter steps by 0.1: 45.3 appears as "45", and that
    // text reads back as 45.
    return juce::String (juce::roundToInt (value));
}

juce::String formatPercent (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " %";
}

juce::String formatDecibels (float value, int)
{
    // A value that would round to 0.0 loses its sign: -0.04 shows as "0.0 dB", while -0.06 still
    // shows as minus 0.1 dB.
    if (std::abs (value) < 0.05f)
        value = 0.0f;

    // The sign is written apart from the absolute value because the minus is a typographic
    // character; readNumber turns it back into a hyphen.
    const juce::String prefix = value < 0.0f ? Typography::minusSign() : (value > 0.0f ? juce::String ("+") : juce::String());
    return prefix + juce::String (std::abs (value), 1) + " dB";
}

juce::String formatTone (float value, int)
{
    const int n = juce::roundToInt (value);

    if (n == 0)
        return "FLAT";

    if (n > 0)
        return "BRIGHT +" + juce::String (n);

    // The minus is added by hand, so n is negated to keep a second one out: -3 gives "DARK", the
    // minus sign and "3".
    return "DARK " + Typography::minusSign() + juce::String (-n);
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeFloat (ParamIds::press, "Press", 0.0f, 100.0f, 0.1f, 45.0f, formatInteger, readPercent)); // a percentage shown without its unit
    layout.add (makeFloat (ParamIds::makeup, "Makeup", 0.0f, 24.0f, 0.1f, 6.0f, formatDecibels, readDecibels));
    layout.add (makeChoice (ParamIds::character, "Character", { "SMOOTH", "PUNCH", "LIMIT" }, 0));
    layout.add (makeFloat (ParamIds::warmth, "Warmth", 0.0f, 100.0f, 0.1f, 30.0f, formatPercent, readPercent));
    layout.add (makeFloat (ParamIds::tone, "Tone", -5.0f, 5.0f, 1.0f, 0.0f, formatTone, ValueReaders::readTone));
    layout.add (makeFloat (ParamIds::mix, "Mix", 0.0f, 100.0f, 0.1f, 100.0f, formatPercent, readPercent));
    layout.add (makeFloat (ParamIds::output, "Output", -12.0f, 12.0f, 0.1f, 0.0f, formatDecibels, readDecibels));
    layout.add (makeSwitch (ParamIds::hpf, "Vocal HPF 80 Hz", true));
    // The default comes from the enum, whose order matches the choices, so index 1 is "GR".
    layout.add (makeChoice (ParamIds::view, "Meter View", meterViewChoices(), static_cast<int> (MeterView::gainReduction)));

    return layout;
}
