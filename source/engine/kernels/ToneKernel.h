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

// The mix, then the 1400 Hz split, four steps of the one-pole at once so its
// serial chain runs once per four samples. Groups of four are counted from
// the last reset, not from the block's start, so every sample sees the same
// arithmetic however the host divides the signal. Two channels whose groups
// line up share the loop: in P's two halves when given (each half runs what
// Q's four lanes run), else in two chains that hide each other's latency.
template <typename Q, typename P = void>
inline void tone (const ToneJob& job) noexcept
{
    const int n = job.samples;
    const float* weight = job.weight;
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
                using W = typename P::V;
                const ToneStep<Q>& p = a.step;
                const ToneStep<Q>& q = b.step;
                const ToneStep<P> step { P::join (p.powers, q.powers), P::join (p.from0, q.from0), P::join (p.from1, q.from1),
                                         P::join (p.from2, q.from2), P::join (p.b, q.b), P::join (p.c, q.c),
                                         P::join (p.toInput, q.toInput), P::join (p.toState, q.toState),
                                         P::join (p.scale, q.scale), P::join (p.offset, q.offset) };
                W S = P::join (a.S, b.S);
                for (; i + 4 <= n; i += 4)
                {
                    const W y = step.mixed (P::loadPair (a.pre + i, b.pre + i), P::loadShared (weight + i));
                    const W s = step.states (y, S);
                    P::storePair (a.out + i, b.out + i, step.shape (y, s));
                    S = step.next (y, s);
                }
                a.S = P::template half<0> (S);
                b.S = P::template half<1> (S);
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
