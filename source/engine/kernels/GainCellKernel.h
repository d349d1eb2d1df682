#pragma once

// The gain cell's vector kernels: the soft-knee static curve, the envelopes and the gain.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"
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
    const V halfKnee = Ops::set1 (c.knee * 0.5f), minusHalfKnee = Ops::set1 (-c.knee * 0.5f);
    const V twoKnee = Ops::set1 (2.0f * c.knee);
    const V dbPerNeper = Ops::set1 (8.68588963806503655f); // 20 / ln 10

    for (int i = 0; i < n; i += w)
    {
        const V det = Ops::load (detector + i);
        // At or below 1e-6 the level is below -120 dB anyway; keeps zeros away from the log.
        const V audible = Ops::gt (det, Ops::set1 (1e-6f));
        const V safe = Ops::select (audible, det, Ops::set1 (1.0f));
        const V level = Ops::select (audible, Ops::max (Ops::mul (dbPerNeper, log<Ops> (safe)), floorDb), floorDb);
        const V over = Ops::sub (level, threshold);
        const V t = Ops::add (over, halfKnee);
        const V knee = Ops::div (Ops::mul (Ops::mul (slope, t), t), twoKnee);
        const V g = Ops::select (Ops::ge (over, halfKnee), Ops::mul (over, slope),
                                 Ops::select (Ops::gt (over, minusHalfKnee), knee, Ops::zero()));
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
// attack and falling with its release coefficient, branch-free.
template <typename Q>
inline void envelopes (const EnvelopeJob& job) noexcept
{
    using V = typename Q::V;
    const auto& s = job.settings;
    const V attack = Q::setr (s.attack[0], s.attack[1], s.attack[2], 0.0f);
    const V release = Q::setr (s.release[0], s.release[1], s.release[2], 0.0f);
    const V weight = Q::setr (1.0f, s.slowWeight, s.peakWeight, 0.0f);
    V e = Q::setr (job.state[0], job.state[1], job.state[2], 0.0f);
    float most = *job.largest;

    for (int i = 0; i < job.samples; ++i)
    {
        const V toTarget = Q::sub (Q::set1 (job.target[i]), e);
        e = Q::madd (toTarget, Q::select (Q::gt (toTarget, Q::zero()), attack, release), e);
        // Envelopes are never negative, so the unused lane (0) cannot win.
        const float gr = Q::largest (Q::mul (e, weight));
        job.reduction[i] = gr;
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
    envelopes<Q> ({ job.target, job.reduction, job.samples, job.envelopes, job.state, job.largest });
    reductionGain<Ops> (job.reduction, job.gain, job.samples);
}
} // namespace vectorkernels
