#pragma once

#include "kernels/KernelJobs.h"

#include <cmath>

// Biased tanh normalised to pass through 0 with slope 1: asymmetric, so it
// adds even harmonics (and a DC offset that the caller's DC filter removes).
inline float warmthCurve (float x, float K) noexcept
{
    const float t0 = std::tanh (0.25f * K);
    return (std::tanh (1.6f * K * x + 0.25f * K) - t0) / (1.6f * K * (1.0f - t0 * t0));
}

// Saturates M oversampled samples in place, gliding the amount from k0 to k1.
inline void saturate (float* samples, int M, float k0, float k1, OnePoleLowPass& dcBlocker) noexcept
{
    const float span = k1 - k0;
    const float length = static_cast<float> (M);

    for (int m = 0; m < M; ++m)
    {
        const float x = samples[m];
        const float K = k0 + static_cast<float> (m) * span / length;
        const float d = K > warmthThreshold ? warmthCurve (x, K) - x : 0.0f;
        const float lp = dcBlocker.process (d);
        samples[m] = x + (d - lp);
    }
}
