#pragma once

// The tone stage's vector kernel: the wet weight and mix, then the tone tilt.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"

#include <type_traits>

namespace vectorkernels
{
// The arithmetic of one group of four samples, on lanes that hold whole
// groups (one channel's in four lanes, or two channels' side by side). The
// one-pole steps as s' = c s + b y (b = 2G, c = 1 - b); its four states come
// from the group's start S at once. The tilt y + low lp + high (y - lp), with
// lp = G y + (1 - G) s, is toInput y + toState s.
template <typename Q>
struct ToneStep
{
    using V = typename Q::V;

    V powers, from0, from1, from2, b, c;
    V toInput, toState;
    V scale, offset;

    V mixed (V x, V weight) const noexcept { return Q::mul (x, Q::madd (weight, scale, offset)); }

    V states (V y, V S) const noexcept
    {
        const V driven = Q::madd (Q::template broadcast<2> (y), from2,
                                  Q::madd (Q::template broadcast<1> (y), from1, Q::mul (Q::template broadcast<0> (y), from0)));
        return Q::madd (powers, S, driven);
    }

    V shape (V y, V s) const noexcept { return Q::madd (toState, s, Q::mul (toInput, y)); }

    // The state after the group, in every lane of it.
    V next (V y, V s) const noexcept { return Q::template broadcast<3> (Q::madd (c, s, Q::mul (b, y))); }
};

// One channel in four lanes: its step, its state and where a block cut its group.
template <typename Q>
struct ToneChannel
{
    using V = typename Q::V;

    OnePoleLowPass& filter;
    ToneCarry& carry;
    const float* pre;
    float* out;
    ToneStep<Q> step;
    V S;

    ToneChannel (const ToneJob& job, int ch) noexcept
        : filter (job.filter[ch]), carry (job.carry[ch]), pre (job.pre[ch]), out (job.out[ch]),
          step { Q::load (job.lanes[ch].powers), Q::load (job.lanes[ch].from0), Q::load (job.lanes[ch].from1),
                 Q::load (job.lanes[ch].from2), Q::set1 (job.lanes[ch].b), Q::set1 (job.lanes[ch].c),
                 Q::set1 (1.0f + job.high + (job.low - job.high) * filter.G),
                 Q::set1 ((job.low - job.high) * (1.0f - filter.G)),
                 Q::set1 (job.scale), Q::set1 (job.offset) },
          S (Q::set1 (filter.s))
    {
    }

    void group (int i, const float* weight) noexcept
    {
        const V y = step.mixed (Q::load (pre + i), Q::load (weight + i));
        const V s = step.states (y, S);
        Q::store (out + i, step.shape (y, s));
        S = step.next (y, s);
    }

    // Samples of a group cut by a block edge, from i up to `until`. A lane
    // only depends on the inputs before it, so the known lanes come out as a
    // whole group gives them.
    int partial (int i, int until, const float* weight) noexcept
    {
        for (; i < until; ++i)
        {
            const int k = carry.filled;
            float x[4] {}, w[4] {}, y[4] {};
            x[k] = pre[i];
            w[k] = weight[i];
            Q::store (y, step.mixed (Q::load (x), Q::load (w)));
            for (int j = 0; j < k; ++j)
                y[j] = carry.y[j];
            const V yv = Q::load (y);
            const V s = step.states (yv, S);
            float shaped[4];
            Q::store (shaped, step.shape (yv, s));
            out[i] = shaped[k];

            if (k == 3)
            {
                S = step.next (yv, s);
                carry.filled = 0;
            }
            else
            {
                carry.y[k] = y[k];
                carry.filled = k + 1;
            }
        }
        return i;
    }

    // Up to the first group boundary of the block.
    int head (int n, const float* weight) noexcept
    {
        return carry.filled > 0 ? partial (0, 4 - carry.filled < n ? 4 - carry.filled : n, weight) : 0;
    }

    void finish() noexcept { filter.s = Q::template get<0> (S); }
};

// Two channels' whole groups from `from` to `to` in P's two halves, each half
// running what Q's four lanes run; the filters' states are read and left
// in place.
template <typename Q, typename P>
inline void tonePair (const ToneJob& job, int from, int to) noexcept
{
    using W = typename P::V;
    const ToneLanes& l = job.lanes[0];
    const ToneLanes& r = job.lanes[1];
    const float G0 = job.filter[0].G, G1 = job.filter[1].G;
    const float lowLessHigh = job.low - job.high;
    const ToneStep<P> step { P::loadPair (l.powers, r.powers), P::loadPair (l.from0, r.from0), P::loadPair (l.from1, r.from1),
                             P::loadPair (l.from2, r.from2), P::join (Q::set1 (l.b), Q::set1 (r.b)), P::join (Q::set1 (l.c), Q::set1 (r.c)),
                             P::join (Q::set1 (1.0f + job.high + lowLessHigh * G0), Q::set1 (1.0f + job.high + lowLessHigh * G1)),
                             P::join (Q::set1 (lowLessHigh * (1.0f - G0)), Q::set1 (lowLessHigh * (1.0f - G1))),
                             P::set1 (job.scale), P::set1 (job.offset) };
    const float* preA = job.pre[0];
    const float* preB = job.pre[1];
    float* outA = job.out[0];
    float* outB = job.out[1];
    const float* weight = job.weight;
    W S = P::join (Q::set1 (job.filter[0].s), Q::set1 (job.filter[1].s));

    auto group = [&] (int i) noexcept
    {
        const W y = step.mixed (P::loadPair (preA + i, preB + i), P::loadShared (weight + i));
        const W s = step.states (y, S);
        P::storePair (outA + i, outB + i, step.shape (y, s));
        S = step.next (y, s);
    };

    // Two groups a turn: the loop's own count and branch are a seventh of a group's work.
    int i = from;
    for (; i + 8 <= to; i += 8)
    {
        group (i);
        group (i + 4);
    }
    if (i < to)
        group (i);

    job.filter[0].s = Q::template get<0> (P::template half<0> (S));
    job.filter[1].s = Q::template get<0> (P::template half<1> (S));
}

// The mix, then the 1400 Hz split, four steps of the one-pole at once so its
// serial chain runs once per four samples. Groups of four are counted from
// the last reset, not from the block's start, so every sample sees the same
// arithmetic however the host divides the signal. Two channels whose groups
// line up share the loop: in P's two halves when given, else in two chains
// that hide each other's latency.
template <typename Q, typename P = void>
inline void tone (const ToneJob& job) noexcept
{
    const int n = job.samples;
    const float* weight = job.weight;

    if constexpr (! std::is_void_v<P>)
    {
        // The usual block: stereo, starting on a group.
        if (job.channels > 1 && job.carry[0].filled == 0 && job.carry[1].filled == 0)
        {
            const int whole = n & ~3;
            tonePair<Q, P> (job, 0, whole);
            if (whole < n)
            {
                ToneChannel<Q> a (job, 0), b (job, 1);
                a.partial (whole, n, weight);
                b.partial (whole, n, weight);
                a.finish();
                b.finish();
            }
            return;
        }
    }

    ToneChannel<Q> a (job, 0);

    if (job.channels > 1)
    {
        ToneChannel<Q> b (job, 1);
        int i = a.head (n, weight);
        int j = b.head (n, weight);
        if (i == j)
        {
            if constexpr (std::is_void_v<P>)
            {
                for (; i + 4 <= n; i += 4)
                {
                    a.group (i, weight);
                    b.group (i, weight);
                }
            }
            else
            {
                const int end = i + ((n - i) & ~3);
                a.finish();
                b.finish();
                tonePair<Q, P> (job, i, end);
                a.S = Q::set1 (a.filter.s);
                b.S = Q::set1 (b.filter.s);
                i = end;
            }
            j = i;
        }
        for (; i + 4 <= n; i += 4)
            a.group (i, weight);
        for (; j + 4 <= n; j += 4)
            b.group (j, weight);
        a.partial (i, n, weight);
        b.partial (j, n, weight);
        b.finish();
    }
    else
    {
        int i = a.head (n, weight);
        for (; i + 4 <= n; i += 4)
            a.group (i, weight);
        a.partial (i, n, weight);
    }
    a.finish();
}
} // namespace vectorkernels
