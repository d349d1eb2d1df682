/*
 * Turns a cutoff in Hz into the coefficients process() reads; the filter memories are left alone,
 * so a redesign does not clear them.
 */
#include "FilterSections.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
}

void SvfHighPass::design (double cutoffHz, double sampleRate) noexcept
{
    // Keeps tan() away from its pole at half the rate: at 48 kHz the cutoff stops at 21.6 kHz.
    const double fc = std::min (cutoffHz, 0.45 * sampleRate);
    g = static_cast<float> (std::tan (pi * fc / sampleRate));
    k = damping;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void OnePoleLowPass::design (double cutoffHz, double sampleRate) noexcept
{
    const float gw = static_cast<float> (std::tan (pi * cutoffHz / sampleRate));
    G = gw / (1.0f + gw);
}
