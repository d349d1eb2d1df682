#pragma once

// The gain cell's vector kernels: the soft-knee static curve, the envelopes and the gain.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"
#include "LaneChunks.h"
#include "VectorMaths.h"

namespace vectorkernels
{
// Level in dB (floored at levelFloorDb) through the soft-knee static curve.
template <typename Ops>
inline void targetReduction (const float* detector, float* target, int n, const CurveSettings& c) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;
    const V floorDb = Ops::set1 (levelFloorDb);
    const V threshold = Ops::set1 (c.threshold), slope = Ops::set1 (c.slope);
    const V kneeWidth = Ops::set1 (c.knee), halfKnee = Ops::set1 (c.knee * 0.5f);
    const V kneeScale = Ops::set1 (c.slope / (2.0f * c.knee));
    const V dbPerNeper = Ops::set1 (8.68588963806503655f); // 20 / ln 10
    // -120 dB: keeps zeros away from the log.
    const V smallest = Ops::set1 (1e-6f);

    for (int i = 0; i < n; i += w)
    {
        const V det = Ops::load (detector + i);
        const V level = Ops::max (Ops::mul (dbPerNeper, log<Ops> (Ops::max (det, smallest))), floorDb);
        const V over = Ops::sub (level, threshold);
        // The knee's quadratic up to its top, where it meets the line at slope
        // times half the knee; past the top, the line's slope. No selects.
        const V t = Ops::min (Ops::max (Ops::add (over, halfKnee), Ops::zero()), kneeWidth);
        const V g = Ops::madd (slope, Ops::max (Ops::sub (over, halfKnee), Ops::zero()), Ops::mul (Ops::mul (kneeScale, t), t));
        Ops::store (target + i, g);
    }
}

template <typename Ops>
inline void reductionGain (const float* reduction, float* gain, int n) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;
    const V nepersPerDb = Ops::set1 (-0.115129254649702284f); // -ln 10 / 20

    for (int i = 0; i < n; i += w)
        Ops::store (gain + i, exp<Ops> (Ops::mul (Ops::load (reduction + i), nepersPerDb)));
}

// The fast, slow and peak envelopes in lanes 0 to 2, each rising with its
// attack and falling with its release coefficient, branch-free. Each chunk's
// steps are kept aside and weighed and reduced to their largest lane in
// whole vectors of Ops afterwards, so no step waits on a horizontal maximum.
template <typename Ops, typename Q>
inline void envelopes (const EnvelopeJob& job) noexcept
{
    using V = typename Ops::V;
    using W = typename Q::V;
    constexpr int w = Ops::width;
    const auto& s = job.settings;
    const W attack = Q::setr (s.attack[0], s.attack[1], s.attack[2], 0.0f);
    const W release = Q::setr (s.release[0], s.release[1], s.release[2], 0.0f);
    const W weight = Q::setr (1.0f, s.slowWeight, s.peakWeight, 0.0f);
    W e = Q::setr (job.state[0], job.state[1], job.state[2], 0.0f);
    const float* target = job.target;
    float* reduction = job.reduction;
    const int n = job.samples;

    // After unpackLo and unpackHi of two steps, lanes hold fast, fast, slow,
    // slow and peak, peak, 0, 0 (in each half of eight lanes).
    alignas (32) const float lowWeights[8] = { 1.0f, 1.0f, s.slowWeight, s.slowWeight, 1.0f, 1.0f, s.slowWeight, s.slowWeight };
    alignas (32) const float highWeights[8] = { s.peakWeight, s.peakWeight, 0.0f, 0.0f, s.peakWeight, s.peakWeight, 0.0f, 0.0f };
    const V weightLow = Ops::load (lowWeights), weightHigh = Ops::load (highWeights);
    alignas (32) float slots[4 * laneChunk];

    // Envelopes are never negative, so the unused lane (0) cannot win.
    V mostVector = Ops::set1 (*job.largest);
    int i = 0;
    for (; i + laneChunk <= n; i += laneChunk)
    {
        ZEM_UNROLL_CHUNK
        for (int k = 0; k < laneChunk; ++k)
        {
            const W toTarget = Q::sub (Q::set1 (target[i + k]), e);
            e = Q::madd (toTarget, Q::selectNegative (toTarget, release, attack), e);
            Q::store (slots + laneSlot<Ops> (k), e);
        }

        for (int g = 0; g < laneChunk / w; ++g)
        {
            const float* rows = slots + 4 * g * w;
            const V r0 = Ops::load (rows), r1 = Ops::load (rows + w), r2 = Ops::load (rows + 2 * w), r3 = Ops::load (rows + 3 * w);
            const V front = Ops::max (Ops::mul (Ops::unpackLo (r0, r1), weightLow), Ops::mul (Ops::unpackHi (r0, r1), weightHigh));
            const V back = Ops::max (Ops::mul (Ops::unpackLo (r2, r3), weightLow), Ops::mul (Ops::unpackHi (r2, r3), weightHigh));
            const V gr = Ops::max (Ops::template shuffle<0, 1, 0, 1> (front, back), Ops::template shuffle<2, 3, 2, 3> (front, back));
            Ops::store (reduction + i + g * w, gr);
            mostVector = Ops::max (mostVector, gr);
        }
    }

    float most = Ops::largest (mostVector);
    for (; i < n; ++i)
    {
        const W toTarget = Q::sub (Q::set1 (target[i]), e);
        e = Q::madd (toTarget, Q::selectNegative (toTarget, release, attack), e);
        const float gr = Q::largest (Q::mul (e, weight));
        reduction[i] = gr;
        most = most < gr ? gr : most;
    }

    float kept[4];
    Q::store (kept, e);
    for (int k = 0; k < 3; ++k)
        job.state[k] = kept[k];
    *job.largest = most;
}

template <typename Ops, typename Q>
inline void gainCell (const GainCellJob& job) noexcept
{
    targetReduction<Ops> (job.detector, job.target, job.samples, job.curve);
    envelopes<Ops, Q> ({ job.target, job.reduction, job.samples, job.envelopes, job.state, job.largest });
    reductionGain<Ops> (job.reduction, job.gain, job.samples);
}
} // namespace vectorkernels
