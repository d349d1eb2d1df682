#pragma once

// The gain cell's settings: the character table and its coefficients at one rate.

#include "kernels/KernelJobs.h"

#include <cmath>

// One row of the character table. Times are in seconds.
struct Character
{
    float kneeDb, ratio;
    float fastAttack, fastRelease, slowAttack, slowRelease, detectorRelease;
    float slowWeight, peakWeight;
};

inline constexpr Character characters[3] = {
    { 10.0f, 3.0f,  0.010f,  0.080f, 0.4f, 1.8f, 0.030f, 0.6f, 0.5f },  // SMOOTH
    { 6.0f,  4.0f,  0.014f,  0.050f, 0.6f, 0.9f, 0.025f, 0.4f, 0.35f }, // PUNCH
    { 3.0f,  12.0f, 0.0015f, 0.060f, 0.3f, 1.2f, 0.010f, 0.5f, 1.0f },  // LIMIT
};

inline const Character& characterFor (int index) noexcept
{
    return characters[(index == 1 || index == 2) ? index : 0];
}

// The optical gain cell: a soft-knee static curve followed by a fast, a slow
// and a very fast peak envelope; the reduction is the largest of the three.
class GainCell
{
public:
    static constexpr float peakAttackSeconds = 0.0008f;

    GainCell (int characterIndex, float press, float sampleRate) noexcept
        : row (characterFor (characterIndex)),
          aPeakAttack (coefficient (sampleRate, peakAttackSeconds)),
          aDetectorRelease (coefficient (sampleRate, row.detectorRelease)),
          aFastAttack (coefficient (sampleRate, row.fastAttack)),
          aFastRelease (coefficient (sampleRate, row.fastRelease)),
          aSlowAttack (coefficient (sampleRate, row.slowAttack)),
          aSlowRelease (coefficient (sampleRate, row.slowRelease)),
          threshold (-42.0f * press),
          slope (1.0f - 1.0f / row.ratio),
          knee (row.kneeDb)
    {
    }

    static float coefficient (float sampleRate, float seconds) noexcept
    {
        return 1.0f - std::exp (-1.0f / (sampleRate * seconds));
    }

    float detectorRelease() const noexcept { return aDetectorRelease; }
    CurveSettings curve() const noexcept { return { threshold, slope, knee }; }

    EnvelopeSettings envelopes() const noexcept
    {
        return { { aFastAttack, aSlowAttack, aPeakAttack }, { aFastRelease, aSlowRelease, aFastRelease },
                 row.slowWeight, row.peakWeight };
    }

private:
    const Character& row;
    float aPeakAttack, aDetectorRelease, aFastAttack, aFastRelease, aSlowAttack, aSlowRelease;
    float threshold, slope, knee;
};
