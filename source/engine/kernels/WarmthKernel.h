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
    typename Ops::V difference (typename Ops::V x) const noexcept
    {
        const auto shaped = Ops::sub (Ops::mul (Ops::sub (tanh<Ops> (Ops::madd (drive, x, bias)), t0), inverseScale), x);
        return Ops::select (on, shaped, Ops::zero());
    }
};

// The shaped differences d of a block whose amount glides: K moves along its
// 4n oversampled samples, sample m at k0 + m (k1 - k0) / 4n, so every vector
// forms its own curves.
template <typename Ops>
struct GlidingWarmth
{
    using V = typename Ops::V;
    V k0, span, length, step, m[4];

    explicit GlidingWarmth (const WarmthJob& job) noexcept
        : k0 (Ops::set1 (job.k0)), span (Ops::set1 (job.k1 - job.k0)), length (Ops::set1 (4.0f * (float) job.samples)),
          step (Ops::set1 (4.0f * (float) Ops::width))
    {
        for (int p = 0; p < 4; ++p)
            m[p] = Ops::add (Ops::mul (Ops::iota(), Ops::set1 (4.0f)), Ops::set1 ((float) p));
    }

    static constexpr bool hasTerm = false;
    float constantTerm() const noexcept { return 0.0f; }

    V difference (int p, const float* x) noexcept
    {
        const V K = Ops::add (k0, Ops::div (Ops::mul (m[p], span), length));
        m[p] = Ops::add (m[p], step);
        return WarmthCurve<Ops>::at (K).difference (Ops::load (x));
    }
};

// The differences of a block at one amount above the threshold, less the
// curve's constant term t, t0 over the scale, which the DC filter's steps
// take instead (see warmthPass): T (x) - x with T (x) = tanh (1.6 K x + 0.25 K)
// / scale, the input clamped where tanh saturates, T one rational with the
// scale in its denominator.
template <typename Ops>
struct SteadyWarmth
{
    using V = typename Ops::V;
    V low, high, drive, bias;
    ScaledTanh<Ops> curve;
    float term;

    static SteadyWarmth at (float amount) noexcept
    {
        const V K = Ops::set1 (amount);
        const V bias = Ops::mul (Ops::set1 (0.25f), K);
        const V drive = Ops::mul (Ops::set1 (1.6f), K);
        const V t0 = tanh<Ops> (bias);
        const V scale = Ops::mul (drive, Ops::sub (Ops::set1 (1.0f), Ops::mul (t0, t0)));
        const V limit = Ops::set1 (TanhRational::limit);
        const V toX = Ops::div (Ops::set1 (1.0f), drive);
        SteadyWarmth s { Ops::mul (Ops::sub (Ops::sub (Ops::zero(), limit), bias), toX),
                         Ops::mul (Ops::sub (limit, bias), toX), drive, bias, ScaledTanh<Ops>::over (scale), 0.0f };
        // The term as the samples' own rational gives it, so that silence stays silent.
        float atZero[(std::size_t) Ops::width];
        Ops::store (atZero, s.shaped (Ops::zero()));
        s.term = atZero[0];
        return s;
    }

    V shaped (V x) const noexcept
    {
        const V u = Ops::madd (Ops::min (Ops::max (low, x), high), drive, bias);
        return curve (u);
    }

    static constexpr bool hasTerm = true;
    float constantTerm() const noexcept { return term; }

    V difference (int, const float* x) const noexcept { return Ops::sub (shaped (Ops::load (x)), Ops::load (x)); }
};

// Below the threshold nothing is shaped; the DC filter's state still decays.
template <typename Ops>
struct NoWarmth
{
    static constexpr bool hasTerm = false;
    float constantTerm() const noexcept { return 0.0f; }
    typename Ops::V difference (int, const float*) const noexcept { return Ops::zero(); }
};

// Keeps the compiler from carrying lanes between a vector and scalars through
// registers, an extraction or insertion each, where memory operands cost nothing.
inline void lanesThroughMemory() noexcept
{
#if defined(__GNUC__)
    asm volatile ("" ::: "memory");
#endif
}

// The 8 Hz one-pole's four oversampled steps of a base-rate sample folded
// into one, s4 = s - e4 s + U, run in time order, one sample after another:
// its rounding then never depends on where a block begins. Unrolled.
template <int lanes>
inline float warmthChain (float s, const float* folded, float* start, float e4) noexcept
{
    if constexpr (lanes > 0)
    {
#if defined(__clang__)
        // Clang fuses this step into one multiply-add in some of its
        // instantiations and not in others, so the samples would depend on
        // where a block ends.
 #pragma clang fp contract(off)
#endif
        start[0] = s;
        lanesThroughMemory();
        const float next = (s + folded[0]) - e4 * s;
        return warmthChain<lanes - 1> (next, folded + 1, start + 1, e4);
    }
    else
    {
        return s;
    }
}

// The warmth stage on one channel, one pass over the 4x signal. The 8 Hz
// one-pole's state s steps as s' = s + b (d - s) with b = 2G (the same
// recursion as v = (d - s) G, s' = s + 2v); its high-passed output d - lp is
// (1 - G) (d - s). Its four steps of a base-rate sample fold into one,
// s4 = s - e4 s + U with U = sum b (1 - b)^(3 - p) d_p: only that runs
// serially, from a vector of folds, and each lane then takes its four steps
// from its own starting state. A curve's constant term t (see
// SteadyWarmth) enters as d_p - t and through U as U - e4 t.
template <typename Ops, typename Differences>
inline void warmthPass (const WarmthJob& job, Differences differences) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;
    const int n = job.samples;

    // Held locally: the stores could alias the job.
    const float* in[4];
    float* out[4];
    for (int p = 0; p < 4; ++p)
    {
        in[p] = job.in[p] + job.offset;
        out[p] = job.out[p] + job.offset;
    }
    const WarmthFold& f = job.fold;
    const V phase0 = Ops::set1 (f.phase[0]), phase1 = Ops::set1 (f.phase[1]);
    const V phase2 = Ops::set1 (f.phase[2]), phase3 = Ops::set1 (f.phase[3]);
    const V b = Ops::set1 (f.b), keep = Ops::set1 (f.keep);
    const float e4 = f.e4;
    const V term = Ops::set1 (differences.constantTerm());
    const V termFold = Ops::set1 (f.e4 * differences.constantTerm());

    float s = *job.dcState;
    float* const folded = job.scratch;
    float* const start = job.scratch + w;
    for (int i = 0; i < n; i += w)
    {
        const V d0 = differences.difference (0, in[0] + i);
        const V d1 = differences.difference (1, in[1] + i);
        const V d2 = differences.difference (2, in[2] + i);
        const V d3 = differences.difference (3, in[3] + i);
        V U = Ops::madd (phase3, d3, Ops::madd (phase2, d2, Ops::madd (phase1, d1, Ops::mul (phase0, d0))));
        if constexpr (Differences::hasTerm)
            U = Ops::sub (U, termFold);
        Ops::store (folded, U);
        lanesThroughMemory();

        if (i + w <= n)
        {
            s = warmthChain<w> (s, folded, start, e4);
        }
        else
        {
            // The block's last samples; the padding after them starts at zero.
            for (int j = 0; j < w; ++j)
                start[j] = 0.0f;
            for (int j = 0; j < n - i; ++j)
                s = warmthChain<1> (s, folded + j, start + j, e4);
        }

        lanesThroughMemory();
        V r = Ops::load (start);
        if constexpr (Differences::hasTerm)
            r = Ops::add (r, term);
        auto output = [&] (int p, V d, bool last)
        {
            const V toD = Ops::sub (d, r);
            if (! last)
                r = Ops::madd (b, toD, r);
            Ops::store (out[p] + i, Ops::madd (keep, toD, Ops::load (in[p] + i)));
        };
        output (0, d0, false);
        output (1, d1, false);
        output (2, d2, false);
        output (3, d3, true);
    }

    *job.dcState = s;
}

template <typename Ops>
inline void copyFloats (float* dst, const float* src, int n) noexcept
{
    for (int i = 0; i < n; i += Ops::width)
        Ops::store (dst + i, Ops::load (src + i));
}

// Each channel on its own; two at one steady amount, as the engine runs
// them, share the curve's constants.
template <typename Ops>
inline void warmth (const WarmthJob* jobs, int count) noexcept
{
    SteadyWarmth<Ops> steady {};
    float steadyAmount = -1.0f;

    for (int c = 0; c < count; ++c)
    {
        const WarmthJob& job = jobs[c];
        const bool off = job.k0 <= warmthThreshold && job.k1 <= warmthThreshold;

        if (off && *job.dcState == 0.0f)
        {
            for (int p = 0; p < 4; ++p)
                copyFloats<Ops> (job.out[p] + job.offset, job.in[p] + job.offset, job.samples);
        }
        else if (off)
        {
            NoWarmth<Ops> none;
            warmthPass<Ops> (job, none);
        }
        else if (job.k1 - job.k0 == 0.0f)
        {
            if (job.k0 != steadyAmount)
            {
                steady = SteadyWarmth<Ops>::at (job.k0);
                steadyAmount = job.k0;
            }
            warmthPass<Ops> (job, steady);
        }
        else
        {
            GlidingWarmth<Ops> gliding (job);
            warmthPass<Ops> (job, gliding);
        }
    }
}
} // namespace vectorkernels
