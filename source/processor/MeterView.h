#pragma once

#include <juce_core/juce_core.h>

// What the editor's central dial shows, as the "view" parameter's choice
// index: the saved value and the host's texts "IN", "GR" and "OUT" follow
// this order.
enum class MeterView
{
    input,
    gainReduction,
    output
};

// The view of the parameter's plain value (a choice index held as a float).
inline MeterView meterViewOf (float plainValue) noexcept
{
    return static_cast<MeterView> (juce::jlimit (0, 2, juce::roundToInt (plainValue)));
}

// The choices' texts, in the enum's order: the host's and the selector's.
inline juce::StringArray meterViewChoices()
{
    return { "IN", "GR", "OUT" };
}
