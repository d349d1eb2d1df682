#pragma once

// The side chain's vector kernel: input clean-up, high-pass, side-chain filter and detector.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"
#include "LaneChunks.h"

namespace vectorkernels
{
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

    // The same lanes with their through term folded into fromD: exact for
    // running lanes, and for held ones while their ic2 is kept at zero
    // (d is then x, and the states stay where they are).
    SvfLanes withoutThrough() const noexcept
    {
        return { a1Step, a2Step, a3Step, Q::zero(), Q::add (fromD, through), fromIc1 };
    }

    typename Q::V run (typename Q::V x, typename Q::V& ic1, typename Q::V& ic2) const noexcept
    {
        using V = typename Q::V;
        const V d = Q::sub (x, ic2);
        const V y = Q::madd (fromIc1, ic1, Q::mul (fromD, d));
        const V ic1Before = ic1;
        ic1 = Q::madd (a2Step, d, Q::mul (a1Step, ic1Before));
        ic2 = Q::madd (a3Step, d, Q::madd (a2Step, ic1Before, ic2));
        return y;
    }
};

// The detector: instant attack, exponential release, as det' = max(p, keep det + release p).
template <typename Q>
inline float releaseStep (float det, float p, float releasedP, float keep) noexcept
{
    float released;
    if constexpr (Q::fused)
        released = __builtin_fmaf (keep, det, releasedP);
    else
        released = keep * det + releasedP;
    return p < released ? released : p;
}

inline float cleanSample (float x) noexcept
{
    return x - x == 0.0f ? x : 0.0f; // x - x is NaN for Inf and NaN
}

// Lanes 2 and 3 run the channels' high-pass on sample i while lanes 0 and 1
// run the side-chain filters on the high-passed sample i - 1, so one step
// advances all four sections and its input is one shuffle of the last
// output with the next interleaved pair. Step 0 is taken on its own, so a
// chunk of steps 1 + s to 8 + s filters samples 1 + s to 8 + s and detects
// samples s to 7 + s; the last step only detects. Built once per channel
// count, so the per-sample path has no test of it.
template <typename Ops, typename Q, bool stereo>
inline void sideChainFilters (const SideChainJob& job) noexcept
{
    using V = typename Ops::V;
    using W = typename Q::V;
    constexpr int w = Ops::width;
    const int n = job.samples;

    const auto steady = SvfLanes<Q>::load (job.lanes->rows[1]);
    const auto running = steady.withoutThrough();

    const SvfHighPass* sections[4] = { &job.sideChain[0], &job.sideChain[1], &job.highPass[0], &job.highPass[1] };
    W ic1 = Q::setr (sections[0]->ic1, sections[1]->ic1, sections[2]->ic1, sections[3]->ic1);
    W ic2 = Q::setr (sections[0]->ic2, sections[1]->ic2, sections[2]->ic2, sections[3]->ic2);

    const float* in0 = job.in[0];
    const float* in1 = job.in[stereo ? 1 : 0];
    float* pre0 = job.pre[0];
    float* pre1 = job.pre[stereo ? 1 : 0];
    float* detector = job.detector;
    const float release = job.release, keep = 1.0f - release;
    float det = *job.detectorState;
    float most = *job.inputMax;

    alignas (32) float pairs[2 * laneChunk + 4] {};
    alignas (32) float slots[4 * laneChunk] {};
    alignas (32) float peak[laneChunk], releasedPeak[laneChunk];
    float lanes[4];

    auto cleanPair = [&] (int i)
    {
        const float a = cleanSample (in0[i]), b = stereo ? cleanSample (in1[i]) : 0.0f;
        const float m = a < 0.0f ? -a : a, mb = b < 0.0f ? -b : b;
        most = most < m ? m : most;
        most = most < mb ? mb : most;
        pairs[0] = a;
        pairs[1] = b;
    };
    auto detectFrom = [&] (W y) { return Q::largest (Q::template shuffle<0, 1, 0, 1> (Q::abs (y), Q::zero())); };

    // Step 0: the side-chain lanes are held.
    cleanPair (0);
    W y = SvfLanes<Q>::load (job.lanes->rows[0]).step (Q::template shuffle<2, 3, 0, 1> (Q::zero(), Q::load (pairs)), ic1, ic2);
    Q::store (lanes, y);
    pre0[0] = lanes[2];
    if constexpr (stereo)
        pre1[0] = lanes[3];

    // Lanes held for the whole run keep their ic2 aside (see withoutThrough).
    const W held = Q::gt (steady.through, Q::zero());
    const W heldIc2 = ic2;
    ic2 = Q::select (held, Q::zero(), ic2);

    V mostVector = Ops::zero();

    // A chunk at `base` steps samples base + 1 to base + 8 through the
    // high-pass and detects samples base to base + 7.
    auto takeInputs = [&] (int base)
    {
        for (int g = 0; g < laneChunk / w; ++g)
        {
            const V a = Ops::load (in0 + 1 + base + g * w);
            const V b = stereo ? Ops::load (in1 + 1 + base + g * w) : Ops::zero();
            const V cleanA = Ops::bitAnd (Ops::eq (Ops::sub (a, a), Ops::zero()), a);
            const V cleanB = Ops::bitAnd (Ops::eq (Ops::sub (b, b), Ops::zero()), b);
            mostVector = Ops::max (mostVector, Ops::max (Ops::abs (cleanA), Ops::abs (cleanB)));
            Ops::store (pairs + 2 * g * w, Ops::unpackLo (cleanA, cleanB));
            Ops::store (pairs + 2 * g * w + w, Ops::unpackHi (cleanA, cleanB));
        }
        keepInMemory();
    };
    auto stepAt = [&] (int k)
    {
        y = running.run (Q::template shuffle<2, 3, 0, 1> (y, Q::load (pairs + pairSlot<Ops> (k))), ic1, ic2);
        Q::store (slots + laneSlot<Ops> (k), y);
    };
    // Steps before `from` belong to the chunk before: their samples stay as they are.
    auto giveOutputs = [&] (int base, int from)
    {
        for (int g = 0; g < laneChunk / w; ++g)
        {
            const auto c = ChunkLanes<Ops>::read (slots, g);
            float* to0 = pre0 + 1 + base + g * w;
            float* to1 = pre1 + 1 + base + g * w;
            if (from == 0)
            {
                Ops::store (to0, c.lane[2]);
                if constexpr (stereo)
                    Ops::store (to1, c.lane[3]);
            }
            else
            {
                const V before = Ops::lt (Ops::add (Ops::iota(), Ops::set1 ((float) (g * w))), Ops::set1 ((float) from));
                Ops::store (to0, Ops::select (before, Ops::load (to0), c.lane[2]));
                if constexpr (stereo)
                    Ops::store (to1, Ops::select (before, Ops::load (to1), c.lane[3]));
            }
            const V p = Ops::max (Ops::abs (c.lane[0]), Ops::abs (c.lane[1]));
            Ops::store (peak + g * w, p);
            Ops::store (releasedPeak + g * w, Ops::mul (Ops::set1 (release), p));
        }
        keepInMemory();
    };

    int s = 0;
    for (; s + laneChunk < n; s += laneChunk)
    {
        takeInputs (s);
        ZEM_UNROLL_CHUNK
        for (int k = 0; k < laneChunk; ++k)
            stepAt (k);
        giveOutputs (s, 0);
        ZEM_UNROLL_CHUNK
        for (int k = 0; k < laneChunk; ++k)
        {
            det = releaseStep<Q> (det, peak[k], releasedPeak[k], keep);
            detector[s + k] = det;
        }
    }

    // The steps left over as the end of a chunk that ends with the block:
    // its first steps are those already taken.
    const int left = n - 1 - s;
    if (left > 0 && n >= laneChunk)
    {
        const int base = n - 1 - laneChunk, from = laneChunk - left;
        takeInputs (base);
        switch (from)
        {
            case 1: stepAt (1); [[fallthrough]];
            case 2: stepAt (2); [[fallthrough]];
            case 3: stepAt (3); [[fallthrough]];
            case 4: stepAt (4); [[fallthrough]];
            case 5: stepAt (5); [[fallthrough]];
            case 6: stepAt (6); [[fallthrough]];
            default: stepAt (7);
        }
        giveOutputs (base, from);
        for (int k = from; k < laneChunk; ++k)
        {
            det = releaseStep<Q> (det, peak[k], releasedPeak[k], keep);
            detector[base + k] = det;
        }
        s = n - 1;
    }

    // The steps left over, one at a time.
    for (int i = s + 1; i < n; ++i)
    {
        cleanPair (i);
        y = running.run (Q::template shuffle<2, 3, 0, 1> (y, Q::load (pairs)), ic1, ic2);
        Q::store (lanes, y);
        pre0[i] = lanes[2];
        if constexpr (stereo)
            pre1[i] = lanes[3];
        const float p = detectFrom (y);
        det = releaseStep<Q> (det, p, release * p, keep);
        detector[i - 1] = det;
    }

    ic2 = Q::select (held, heldIc2, ic2);
    y = SvfLanes<Q>::load (job.lanes->rows[2]).step (Q::template shuffle<2, 3, 0, 1> (y, Q::zero()), ic1, ic2);
    const float p = detectFrom (y);
    det = releaseStep<Q> (det, p, release * p, keep);
    detector[n - 1] = det;

    // Held lanes come back unchanged.
    float s1[4], s2[4];
    Q::store (s1, ic1);
    Q::store (s2, ic2);
    SvfHighPass* back[4] = { &job.sideChain[0], &job.sideChain[1], &job.highPass[0], &job.highPass[1] };
    for (int lane = 0; lane < 4; ++lane)
    {
        back[lane]->ic1 = s1[lane];
        back[lane]->ic2 = s2[lane];
    }
    *job.detectorState = det;
    const float vectorMost = Ops::largest (mostVector);
    *job.inputMax = most < vectorMost ? vectorMost : most;
}

template <typename Ops, typename Q>
inline void sideChain (const SideChainJob& job) noexcept
{
    if (job.channels > 1)
        sideChainFilters<Ops, Q, true> (job);
    else
        sideChainFilters<Ops, Q, false> (job);
}
} // namespace vectorkernels
