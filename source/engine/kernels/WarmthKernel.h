#pragma once

// The warmth stage's vector kernel: the saturation curve on the 4x signal and its DC filter.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"
#include "VectorMaths.h"

namespace vectorkernels
{
// The saturation curve at one amount K: (tanh (1.6 K x + 0.25 K) - t0) / (1.6 K (1 - t0^2)) - x,
// or 0 where K is at or below the threshold. Everything that depends on K alone is formed once.
template <typename Ops>
struct WarmthCurve
{
    typename Ops::V bias, drive, t0, inverseScale, on;

    static WarmthCurve at (typename Ops::V K) noexcept
    {
        const auto bias = Ops::mul (Ops::set1 (0.25f), K);
        const auto drive = Ops::mul (Ops::set1 (1.6f), K);
        const auto t0 = tanh<Ops> (bias);
        const auto scale = Ops::mul (drive, Ops::sub (Ops::set1 (1.0f), Ops::mul (t0, t0)));
        return { bias, drive, t0, Ops::div (Ops::set1 (1.0f), scale), Ops::gt (K, Ops::set1 (warmthThreshold)) };
    }

    // A product with the reciprocal instead of a division: one rounding more, half the divisions.
    typename Ops::V shaped (typename Ops::V x) const noexcept
    {
        return Ops::sub (Ops::mul (Ops::sub (tanh<Ops> (Ops::madd (drive, x, bias)), t0), inverseScale), x);
    }

    typename Ops::V difference (typename Ops::V x) const noexcept
    {
        return Ops::select (on, shaped (x), Ops::zero());
    }
};

template <typename Ops>
inline void copyFloats (float* dst, const float* src, int n) noexcept
{
    for (int i = 0; i < n; i += Ops::width)
        Ops::store (dst + i, Ops::load (src + i));
}

// The warmth stage. The 8 Hz one-pole's state s steps as s' = s + b (d - s)
// with b = 2G (the same recursion as v = (d - s) G, s' = s + 2v). Four
// oversampled steps per base-rate sample fold into one, s4 = s - e4 s + U,
// where 1 - e_k = (1 - b)^k, so the serial chain runs at the base rate and
// everything else in vectors. The e_k are formed in double: 1 - b itself
// would lose most of b's digits in single precision (makeWarmthFold).
template <typename Ops>
struct WarmthPass
{
    bool passedThrough = false;
    int count = 0;
    float e4 = 0.0f;
    float* d[4] {};
    float* folded = nullptr;
    float* start = nullptr;
};

// Where one channel's differences, fold and states go; a silent channel at
// zero warmth is copied through instead and needs none.
template <typename Ops>
inline WarmthPass<Ops> warmthPassFor (const WarmthJob& job) noexcept
{
    constexpr int w = Ops::width;
    const int n = job.samples;
    WarmthPass<Ops> pass;
    pass.count = (n + w - 1) & -w;

    if (job.k0 <= warmthThreshold && job.k1 <= warmthThreshold && *job.dcState == 0.0f)
    {
        for (int p = 0; p < 4; ++p)
            copyFloats<Ops> (job.out[p] + job.offset, job.in[p] + job.offset, n);
        pass.passedThrough = true;
        return pass;
    }

    pass.e4 = job.fold.e4;
    const int stride = pass.count + w;
    for (int p = 0; p < 4; ++p)
        pass.d[p] = job.scratch + p * stride;
    pass.folded = job.scratch + 4 * stride;
    pass.start = job.scratch + 5 * stride;
    return pass;
}

// One channel's side of the shaping loop: its inputs, and where its
// differences and their fold go, held locally because the stores could alias the job.
template <typename Ops>
struct WarmthShapeLane
{
    using V = typename Ops::V;

    const float* in[4];
    float* d[4];
    float* folded;
    V b, e1, e2, e3;

    WarmthShapeLane (const WarmthJob& job, const WarmthPass<Ops>& pass) noexcept
        : b (Ops::set1 (job.fold.b)), e1 (Ops::set1 (job.fold.e1)), e2 (Ops::set1 (job.fold.e2)), e3 (Ops::set1 (job.fold.e3))
    {
        for (int p = 0; p < 4; ++p)
        {
            in[p] = job.in[p] + job.offset;
            d[p] = pass.d[p];
        }
        folded = pass.folded;
    }

    V input (int p, int i) const noexcept { return Ops::load (in[p] + i); }

    void fold (int i, V d0, V d1, V d2, V d3) const noexcept
    {
        Ops::store (d[0] + i, d0);
        Ops::store (d[1] + i, d1);
        Ops::store (d[2] + i, d2);
        Ops::store (d[3] + i, d3);
        const V sum = Ops::add (Ops::add (d0, d1), Ops::add (d2, d3));
        const V decay = Ops::madd (e3, d0, Ops::madd (e2, d1, Ops::mul (e1, d2)));
        Ops::store (folded + i, Ops::mul (b, Ops::sub (sum, decay)));
    }
};

// The shaped differences d and their fold U, one base-rate step of w samples
// at a time. With `pair`, a second channel at the same amount and length
// shares the loop, the curve and its constants; each channel's arithmetic is
// that of a call on its own.
template <typename Ops, bool pair>
inline void warmthShape (const WarmthJob& job, const WarmthPass<Ops>& pass,
                         const WarmthJob& second, const WarmthPass<Ops>& secondPass) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;
    const int n = job.samples;
    const int count = pass.count;
    const WarmthShapeLane<Ops> a (job, pass);
    const WarmthShapeLane<Ops> b (second, pair ? secondPass : pass);

    if (job.k0 <= warmthThreshold && job.k1 <= warmthThreshold)
    {
        for (int i = 0; i < count; i += w)
        {
            a.fold (i, Ops::zero(), Ops::zero(), Ops::zero(), Ops::zero());
            if constexpr (pair)
                b.fold (i, Ops::zero(), Ops::zero(), Ops::zero(), Ops::zero());
        }
    }
    else if (job.k1 - job.k0 == 0.0f)
    {
        // The amount is above the threshold for the whole block: every lane is shaped.
        const auto curve = WarmthCurve<Ops>::at (Ops::set1 (job.k0));
        for (int i = 0; i < count; i += w)
        {
            a.fold (i, curve.shaped (a.input (0, i)), curve.shaped (a.input (1, i)),
                    curve.shaped (a.input (2, i)), curve.shaped (a.input (3, i)));
            if constexpr (pair)
                b.fold (i, curve.shaped (b.input (0, i)), curve.shaped (b.input (1, i)),
                        curve.shaped (b.input (2, i)), curve.shaped (b.input (3, i)));
        }
    }
    else
    {
        // K moves along the block's 4n oversampled samples: sample m gets k0 + m (k1 - k0) / 4n.
        const V length = Ops::set1 (4.0f * (float) n);
        const V k0 = Ops::set1 (job.k0);
        const V spanV = Ops::set1 (job.k1 - job.k0);
        const V step = Ops::set1 (4.0f * (float) w);
        V m[4];
        for (int p = 0; p < 4; ++p)
            m[p] = Ops::add (Ops::mul (Ops::iota(), Ops::set1 (4.0f)), Ops::set1 ((float) p));
        auto curveAt = [&] (int p)
        {
            const V K = Ops::add (k0, Ops::div (Ops::mul (m[p], spanV), length));
            m[p] = Ops::add (m[p], step);
            return WarmthCurve<Ops>::at (K);
        };
        for (int i = 0; i < count; i += w)
        {
            const auto c0 = curveAt (0), c1 = curveAt (1), c2 = curveAt (2), c3 = curveAt (3);
            a.fold (i, c0.difference (a.input (0, i)), c1.difference (a.input (1, i)),
                    c2.difference (a.input (2, i)), c3.difference (a.input (3, i)));
            if constexpr (pair)
                b.fold (i, c0.difference (b.input (0, i)), c1.difference (b.input (1, i)),
                        c2.difference (b.input (2, i)), c3.difference (b.input (3, i)));
        }
    }
}

// The state at every base-rate sample; the padding after n starts at zero.
// A pair's serial chains run side by side, so each hides the other's latency.
template <bool pair, typename Pass>
inline void warmthChain (const WarmthJob& job, const Pass& pass, const WarmthJob& second, const Pass& secondPass) noexcept
{
    float sa = *job.dcState, sb = pair ? *second.dcState : 0.0f;
    for (int i = 0; i < job.samples; ++i)
    {
        pass.start[i] = sa;
        sa += pass.folded[i] - pass.e4 * sa;
        if constexpr (pair)
        {
            secondPass.start[i] = sb;
            sb += secondPass.folded[i] - secondPass.e4 * sb;
        }
    }
    for (int i = job.samples; i < pass.count; ++i)
    {
        pass.start[i] = 0.0f;
        if constexpr (pair)
            secondPass.start[i] = 0.0f;
    }
    *job.dcState = sa;
    if constexpr (pair)
        *second.dcState = sb;
}

// One channel's side of the output loop, held locally as above.
template <typename Ops>
struct WarmthOutputLane
{
    using V = typename Ops::V;

    const float* in[4];
    float* out[4];
    const float* d[4];
    const float* start;
    V b, keep;

    WarmthOutputLane (const WarmthJob& job, const WarmthPass<Ops>& pass) noexcept
        : start (pass.start), b (Ops::set1 (job.fold.b)), keep (Ops::set1 ((float) (1.0 - (double) job.fold.G)))
    {
        for (int p = 0; p < 4; ++p)
        {
            in[p] = job.in[p] + job.offset;
            out[p] = job.out[p] + job.offset;
            d[p] = pass.d[p];
        }
    }

    // The one-pole's high-passed output d - lp is (1 - G) (d - s): one multiply-add onto the input.
    void step (int i) const noexcept
    {
        V state = Ops::load (start + i);
        for (int p = 0; p < 4; ++p)
        {
            const V toD = Ops::sub (Ops::load (d[p] + i), state);
            Ops::store (out[p] + i, Ops::madd (keep, toD, Ops::load (in[p] + i)));
            state = Ops::madd (b, toD, state);
        }
    }
};

template <typename Ops, bool pair>
inline void warmthOutput (const WarmthJob& job, const WarmthPass<Ops>& pass,
                          const WarmthJob& second, const WarmthPass<Ops>& secondPass) noexcept
{
    constexpr int w = Ops::width;
    const WarmthOutputLane<Ops> a (job, pass);
    const WarmthOutputLane<Ops> b (second, pair ? secondPass : pass);
    const int count = pass.count;

    for (int i = 0; i < count; i += w)
    {
        a.step (i);
        if constexpr (pair)
            b.step (i);
    }
}

template <typename Ops>
inline void warmthChannel (const WarmthJob& job, const WarmthPass<Ops>& pass) noexcept
{
    warmthShape<Ops, false> (job, pass, job, pass);
    warmthChain<false> (job, pass, job, pass);
    warmthOutput<Ops, false> (job, pass, job, pass);
}

// Up to two channels at a time; two at the same amount and length, as the
// engine runs them, share every loop.
template <typename Ops>
inline void warmth (const WarmthJob* jobs, int count) noexcept
{
    for (int first = 0; first < count; first += 2)
    {
        const WarmthJob& a = jobs[first];
        const auto passA = warmthPassFor<Ops> (a);

        if (first + 1 < count)
        {
            const WarmthJob& b = jobs[first + 1];
            const auto passB = warmthPassFor<Ops> (b);

            if (! passA.passedThrough && ! passB.passedThrough && a.samples == b.samples && a.k0 == b.k0 && a.k1 == b.k1)
            {
                warmthShape<Ops, true> (a, passA, b, passB);
                warmthChain<true> (a, passA, b, passB);
                warmthOutput<Ops, true> (a, passA, b, passB);
                continue;
            }

            if (! passB.passedThrough)
                warmthChannel<Ops> (b, passB);
        }

        if (! passA.passedThrough)
            warmthChannel<Ops> (a, passA);
    }
}
} // namespace vectorkernels
