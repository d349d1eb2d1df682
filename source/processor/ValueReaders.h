#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Text typed into a host's parameter field, or one of the value texts, read
// back as a plain value. Nothing when the text cannot be read or its number is
// not finite: the parameter then keeps the value it has.
namespace ValueReaders
{
// A number with or without the given unit after it ("−3.5 dB", "3.5dB",
// " 45 "); the minus may be U+2212 or '-'. The unit is matched ignoring case.
std::optional<double> readNumber (const juce::String& text, const juce::String& unit);

// "FLAT", "DARK −5", "BRIGHT +3" in any case, or a plain number of steps.
std::optional<double> readTone (const juce::String& text);

// The index of the choice the text names, ignoring case and outer spaces.
std::optional<int> readChoice (const juce::String& text, const juce::StringArray& choices);

// "On" / "Off" as the host shows them, and yes/no, true/false, 1/0.
std::optional<bool> readSwitch (const juce::String& text);
} // namespace ValueReaders
