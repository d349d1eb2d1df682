#pragma once

#include "kit/Meter.h"

#include <array>

// The gain-reduction bar shows 0 to this many dB of reduction, linearly.
inline constexpr float gainReductionRangeDb = 24.0f;

// A label of the scale beside the gain-reduction bar.
struct ScaleLabel
{
    juce::String text;
    juce::Rectangle<float> area;
};

// The 0, 6, 12 and 24 dB labels right of the OUT meter, each level with the
// segment that the bar lights last at that reduction.
std::array<ScaleLabel, 4> gainReductionScale (const zem::Meter& bar);
