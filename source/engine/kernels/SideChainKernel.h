#pragma once

// The side chain's vector kernel: input clean-up, high-pass, side-chain filter and detector.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"

namespace vectorkernels
{
// The input cleaned of non-finite samples into pre, and its largest magnitude.
template <typename Q>
inline void cleanInput (const SideChainJob& job) noexcept
{
    using V = typename Q::V;
    const int n = job.samples;
    V most = Q::zero();
    float mostTail = *job.inputMax;

    for (int c = 0; c < job.channels; ++c)
    {
        const float* in = job.in[c];
        float* pre = job.pre[c];
        int i = 0;

        for (; i + Q::width <= n; i += Q::width)
        {
            const V x = Q::load (in + i);
            const V clean = Q::bitAnd (Q::eq (Q::sub (x, x), Q::zero()), x); // x - x is NaN for Inf and NaN
            Q::store (pre + i, clean);
            most = Q::max (most, Q::abs (clean));
        }

        for (; i < n; ++i)
        {
            const float x = in[i];
            const float clean = x - x == 0.0f ? x : 0.0f;
            const float magnitude = clean < 0.0f ? -clean : clean;
            pre[i] = clean;
            mostTail = mostTail < magnitude ? magnitude : mostTail;
        }
    }

    const float vectorMost = Q::largest (most);
    *job.inputMax = mostTail < vectorMost ? vectorMost : mostTail;
}

// Coefficients of four trapezoidal high-pass sections side by side (rows of
// SideChainLanes). The states step as ic1' = (2 a1 - 1) ic1 + 2 a2 d and
// ic2' = ic2 + 2 a2 ic1 + 2 a3 d (the section's 2 bp - ic1 and 2 lp - ic2,
// regrouped so that each state's chain is two operations long), and the
// output x - k bp - lp is formed from d and ic1 directly: a held lane passes
// x (through) and a running one (1 - k a2 - a3) d - (k a1 + a2) ic1.
template <typename Q>
struct SvfLanes
{
    typename Q::V a1Step, a2Step, a3Step, through, fromD, fromIc1;

    static SvfLanes load (const float (&rows)[SideChainLanes::rowCount][4]) noexcept
    {
        return { Q::load (rows[0]), Q::load (rows[1]), Q::load (rows[2]), Q::load (rows[3]), Q::load (rows[4]), Q::load (rows[5]) };
    }

    // One step of all four lanes; returns their outputs.
    typename Q::V step (typename Q::V x, typename Q::V& ic1, typename Q::V& ic2) const noexcept
    {
        using V = typename Q::V;
        const V d = Q::sub (x, ic2);
        const V y = Q::madd (fromIc1, ic1, Q::madd (fromD, d, Q::mul (through, x)));
        const V ic1Before = ic1;
        ic1 = Q::madd (a2Step, d, Q::mul (a1Step, ic1Before));
        ic2 = Q::madd (a3Step, d, Q::madd (a2Step, ic1Before, ic2));
        return y;
    }
};

// Lanes 0 and 1 run the channels' high-pass on sample i while lanes 2 and 3
// run the side-chain filters on the high-passed sample i - 1, so one step
// advances all four sections. The detector follows the larger side-chain
// magnitude: instant attack, exponential release. Built once per channel
// count, so the per-sample path has no test of it.
template <typename Q, bool stereo>
inline void sideChainFilters (const SideChainJob& job) noexcept
{
    using V = typename Q::V;
    const int n = job.samples;

    const SvfHighPass* sections[4] = { &job.highPass[0], &job.highPass[1], &job.sideChain[0], &job.sideChain[1] };
    const auto first = SvfLanes<Q>::load (job.lanes->rows[0]);
    const auto steady = SvfLanes<Q>::load (job.lanes->rows[1]);
    const auto last = SvfLanes<Q>::load (job.lanes->rows[2]);

    V ic1 = Q::setr (sections[0]->ic1, sections[1]->ic1, sections[2]->ic1, sections[3]->ic1);
    V ic2 = Q::setr (sections[0]->ic2, sections[1]->ic2, sections[2]->ic2, sections[3]->ic2);
    float* pre0 = job.pre[0];
    float* pre1 = job.pre[stereo ? 1 : 0];
    const float release = job.release;
    float det = *job.detectorState;

    auto input = [&] (int i) { return Q::setr (pre0[i], stereo ? pre1[i] : 0.0f, 0.0f, 0.0f); };
    auto keep = [&] (int i, V y)
    {
        pre0[i] = Q::template get<0> (y);
        if constexpr (stereo)
            pre1[i] = Q::template get<1> (y);
    };
    auto detect = [&] (int i, V y)
    {
        const V magnitude = Q::abs (y);
        const float a = Q::template get<2> (magnitude), b = Q::template get<3> (magnitude);
        const float p = a < b ? b : a;
        const float released = det + (p - det) * release;
        det = p > released ? p : released;
        job.detector[i] = det;
    };

    V y = first.step (input (0), ic1, ic2);
    keep (0, y);

    for (int i = 1; i < n; ++i)
    {
        y = steady.step (Q::lowHalves (input (i), y), ic1, ic2);
        keep (i, y);
        detect (i - 1, y);
    }

    y = last.step (Q::lowHalves (Q::zero(), y), ic1, ic2);
    detect (n - 1, y);

    // Held lanes come back unchanged.
    float s1[4], s2[4];
    Q::store (s1, ic1);
    Q::store (s2, ic2);
    SvfHighPass* back[4] = { &job.highPass[0], &job.highPass[1], &job.sideChain[0], &job.sideChain[1] };
    for (int lane = 0; lane < 4; ++lane)
    {
        back[lane]->ic1 = s1[lane];
        back[lane]->ic2 = s2[lane];
    }
    *job.detectorState = det;
}

template <typename Q>
inline void sideChain (const SideChainJob& job) noexcept
{
    cleanInput<Q> (job);

    if (job.channels > 1)
        sideChainFilters<Q, true> (job);
    else
        sideChainFilters<Q, false> (job);
}
} // namespace vectorkernels
