#pragma once

// The warmth stage's saturation curve, as the scalar kernel applies it.

#include <cmath>

// Biased tanh normalised to pass through 0 with slope 1: asymmetric, so it
// adds even harmonics (and a DC offset that the caller's DC filter removes).
inline float warmthCurve (float x, float K) noexcept
{
    const float t0 = std::tanh (0.25f * K);
    return (std::tanh (1.6f * K * x + 0.25f * K) - t0) / (1.6f * K * (1.0f - t0 * t0));
}
