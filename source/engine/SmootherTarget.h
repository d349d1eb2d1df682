#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

// A target that only differs by rounding (30 × 0.01f is not 0.3f) must not
// restart a ramp: a restarted ramp ends at a block-size dependent point.
inline bool targetsMatch (float a, float b) noexcept
{
    const float diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b))
        || diff < std::numeric_limits<float>::min();
}

template <typename Smoothing>
void setSmootherTarget (juce::SmoothedValue<float, Smoothing>& smoother, float target) noexcept
{
    if (! targetsMatch (smoother.getTargetValue(), target))
        smoother.setTargetValue (target);
}
