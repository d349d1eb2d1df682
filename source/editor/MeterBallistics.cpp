/*
 * Turns raw meter readings into steady display values, one step per tick, after replacing
 * non-finite readings with 0.
 */
#include "MeterBallistics.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
float finiteOrSilence (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}
} // namespace

void MeterBallistics::Signal::step (float sample) noexcept
{
    level = juce::jmax (levelDecay * level, sample);

    if (sample >= peak)
    {
        peak = sample;
        holdTicks = peakHoldTicks;
        return;
    }

    // The 45th lower sample after a peak starts the fall: 1.0 becomes 0.9.
    if (--holdTicks <= 0)
        peak *= peakDecay;
}

void MeterBallistics::tick (float inputPeak, float outputPeak, float reductionDb) noexcept
{
    const float g = finiteOrSilence (reductionDb);
    // From 6 dB, a reading of 0 gives 5.28 dB.
    reduction = g > reduction ? g : 0.12f * g + 0.88f * reduction;

    input.step (finiteOrSilence (inputPeak));
    output.step (finiteOrSilence (outputPeak));
}
