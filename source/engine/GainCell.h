#pragma once

#include "kernels/KernelJobs.h"

#include <algorithm>
#include <cmath>

// One row of the character table. Times are in seconds.
struct Character
{
    const char* name;
    float kneeDb, ratio;
    float fastAttack, fastRelease, slowAttack, slowRelease, detectorRelease;
    float slowWeight, peakWeight;
};

inline constexpr Character characters[3] = {
    { "SMOOTH", 10.0f, 3.0f,  0.010f,  0.080f, 0.4f, 1.8f, 0.030f, 0.6f, 0.5f },
    { "PUNCH",  6.0f,  4.0f,  0.014f,  0.050f, 0.6f, 0.9f, 0.025f, 0.4f, 0.35f },
    { "LIMIT",  3.0f,  12.0f, 0.0015f, 0.060f, 0.3f, 1.2f, 0.010f, 0.5f, 1.0f },
};

inline const Character& characterFor (int index) noexcept
{
    return characters[(index == 1 || index == 2) ? index : 0];
}

struct GainCellState
{
    float detector = 0.0f, fast = 0.0f, slow = 0.0f, peak = 0.0f;
};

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

    // Target reduction in dB for a detector level in dB.
    float staticCurve (float levelDb) const noexcept
    {
        const float over = levelDb - threshold;

        if (over >= knee * 0.5f)
            return over * slope;

        if (over > -knee * 0.5f)
        {
            const float t = over + knee * 0.5f;
            return slope * t * t / (2.0f * knee);
        }

        return 0.0f;
    }

    float detectorRelease() const noexcept { return aDetectorRelease; }
    CurveSettings curve() const noexcept { return { threshold, slope, knee }; }

    // Advances the detector and envelopes by one sample of side-chain peak p.
    float step (GainCellState& s, float p) const noexcept
    {
        if (p > s.detector)
            s.detector = p;
        else
            s.detector += (p - s.detector) * aDetectorRelease;

        float level = -120.0f;
        if (s.detector > 0.0f)
            level = std::max (20.0f * std::log10 (s.detector), -120.0f);

        return follow (s, staticCurve (level));
    }

    // Advances the three envelopes towards the target reduction g; returns the reduction.
    float follow (GainCellState& s, float g) const noexcept
    {
        float e[3] { s.fast, s.slow, s.peak };
        const float gr = followEnvelopes (envelopes(), e, g);
        s.fast = e[0];
        s.slow = e[1];
        s.peak = e[2];
        return gr;
    }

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
