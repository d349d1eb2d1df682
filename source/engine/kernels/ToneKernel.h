#pragma once

// The tone stage's vector kernel: gain, make-up and mix, then the tone tilt.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"

namespace vectorkernels
{
// One channel of the tone stage: its one-pole's four-step weights and state.
template <typename Q>
struct ToneChannel
{
    using V = typename Q::V;

    OnePoleLowPass& filter;
    ToneCarry& carry;
    float* out;
    V G, powers, from0, from1, from2, b, c;
    float s;

    ToneChannel (const ToneJob& job, int ch) noexcept
        : filter (job.filter[ch]), carry (job.carry[ch]), out (job.out[ch]),
          G (Q::set1 (filter.G)), powers (Q::load (job.lanes[ch].powers)),
          from0 (Q::load (job.lanes[ch].from0)), from1 (Q::load (job.lanes[ch].from1)), from2 (Q::load (job.lanes[ch].from2)),
          b (Q::set1 (job.lanes[ch].b)), c (Q::set1 (job.lanes[ch].c)), s (filter.s)
    {
    }

    // The filter states of a group's four samples from its start s.
    V statesOf (V y) const noexcept
    {
        const V driven = Q::madd (Q::template broadcast<2> (y), from2,
                                  Q::madd (Q::template broadcast<1> (y), from1, Q::mul (Q::template broadcast<0> (y), from0)));
        return Q::madd (powers, Q::set1 (s), driven);
    }

    V shape (V y, V states, V low, V high) const noexcept
    {
        const V lp = Q::madd (G, Q::sub (y, states), states);
        return Q::add (Q::add (y, Q::mul (low, lp)), Q::mul (high, Q::sub (y, lp)));
    }

    // One whole group at i; the next group starts from its last state.
    void group (int i, V low, V high) noexcept
    {
        const V y = Q::load (out + i);
        const V states = statesOf (y);
        Q::store (out + i, shape (y, states, low, high));
        s = Q::template get<3> (Q::madd (c, states, Q::mul (b, y)));
    }

    // Samples of a group cut by a block edge, from i up to `until`. A lane
    // only depends on the inputs before it, so the known lanes come out as a
    // whole group gives them.
    int partial (int i, int until, V low, V high) noexcept
    {
        for (; i < until; ++i)
        {
            const int k = carry.filled;
            float y[4] {};
            for (int j = 0; j < k; ++j)
                y[j] = carry.y[j];
            y[k] = out[i];
            const V yv = Q::load (y);
            const V states = statesOf (yv);
            float shaped[4];
            Q::store (shaped, shape (yv, states, low, high));
            out[i] = shaped[k];

            if (k == 3)
            {
                s = Q::template get<3> (Q::madd (c, states, Q::mul (b, yv)));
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
    int head (int n, V low, V high) noexcept
    {
        return carry.filled > 0 ? partial (0, 4 - carry.filled < n ? 4 - carry.filled : n, low, high) : 0;
    }
};

// Gain, make-up and mix, then the 1400 Hz split. The one-pole's state steps as
// s' = c s + b y (b = 2G, c = 1 - b); four steps are taken at once, so its
// serial chain runs once per four samples. Groups of four are counted from
// the last reset, not from the block's start, so every sample sees the same
// arithmetic however the host divides the signal. Two channels share the
// loops, and their serial chains hide each other's latency.
template <typename Q>
inline void tone (const ToneJob& job) noexcept
{
    using V = typename Q::V;
    const int n = job.samples;
    const V low = Q::set1 (job.low), high = Q::set1 (job.high);
    const float* gain = job.gain;
    const float* makeup = job.makeup;
    const float* mix = job.mix;

    // The mixed signal for the whole block first (the rows are padded).
    auto mixed = [&] (const float* pre, int i, V weight, V amount)
    {
        const V x = Q::load (pre + i);
        const V wet = Q::mul (Q::mul (x, weight), Q::load (makeup + i));
        return Q::add (x, Q::mul (Q::sub (wet, x), amount));
    };

    ToneChannel<Q> a (job, 0);

    if (job.channels > 1)
    {
        ToneChannel<Q> b (job, 1);
        const float* preA = job.pre[0];
        const float* preB = job.pre[1];
        for (int i = 0; i < n; i += 4)
        {
            const V weight = Q::load (gain + i), amount = Q::load (mix + i);
            Q::store (a.out + i, mixed (preA, i, weight, amount));
            Q::store (b.out + i, mixed (preB, i, weight, amount));
        }

        int i = a.head (n, low, high);
        int j = b.head (n, low, high);
        if (i == j)
        {
            for (; i + 4 <= n; i += 4)
            {
                a.group (i, low, high);
                b.group (i, low, high);
            }
            j = i;
        }
        for (; i + 4 <= n; i += 4)
            a.group (i, low, high);
        for (; j + 4 <= n; j += 4)
            b.group (j, low, high);
        a.partial (i, n, low, high);
        b.partial (j, n, low, high);
        b.filter.s = b.s;
    }
    else
    {
        const float* pre = job.pre[0];
        for (int i = 0; i < n; i += 4)
            Q::store (a.out + i, mixed (pre, i, Q::load (gain + i), Q::load (mix + i)));

        int i = a.head (n, low, high);
        for (; i + 4 <= n; i += 4)
            a.group (i, low, high);
        a.partial (i, n, low, high);
    }
    a.filter.s = a.s;
}
} // namespace vectorkernels
