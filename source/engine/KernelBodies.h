#pragma once

// Block kernels written once over an instruction-set wrapper `Ops` and
// compiled once per instruction set (KernelsSse2.cpp, KernelsAvx2.cpp).
// Include only from those files, after their Ops type; nothing here may
// depend on a library template, so no code built for one instruction set can
// be shared with another through the linker.

#include "HalfBandFir.h"
#include "VectorPath.h"

namespace kernelbodies
{
constexpr float warmthThreshold = 0.0005f;

// Rational approximation of tanh: odd degree-13 over even degree-6
// polynomial, within a few units in the last place; exact at 0 and
// saturating to +-1 beyond +-7.9.
template <typename Ops>
inline typename Ops::V tanh (typename Ops::V xIn) noexcept
{
    using V = typename Ops::V;
    const V limit = Ops::set1 (7.90531110763549805f);
    const V x = Ops::max (Ops::min (xIn, limit), Ops::sub (Ops::zero(), limit));
    const V x2 = Ops::mul (x, x);

    V p = Ops::madd (x2, Ops::set1 (-2.76076847742355e-16f), Ops::set1 (2.00018790482477e-13f));
    p = Ops::madd (x2, p, Ops::set1 (-8.60467152213735e-11f));
    p = Ops::madd (x2, p, Ops::set1 (5.12229709037114e-08f));
    p = Ops::madd (x2, p, Ops::set1 (1.48572235717979e-05f));
    p = Ops::madd (x2, p, Ops::set1 (6.37261928875436e-04f));
    p = Ops::madd (x2, p, Ops::set1 (4.89352455891786e-03f));
    p = Ops::mul (x, p);

    V q = Ops::madd (x2, Ops::set1 (1.19825839466702e-06f), Ops::set1 (1.18534705686654e-04f));
    q = Ops::madd (x2, q, Ops::set1 (2.26843463243900e-03f));
    q = Ops::madd (x2, q, Ops::set1 (4.89352518554385e-03f));

    const V tiny = Ops::lt (Ops::abs (xIn), Ops::set1 (0.0004f));
    return Ops::select (tiny, xIn, Ops::div (p, q));
}

// Natural logarithm of positive normal numbers (Cephes' logf).
template <typename Ops>
inline typename Ops::V log (typename Ops::V xIn) noexcept
{
    using V = typename Ops::V;
    V e;
    V x = Ops::mantissa (xIn, e); // x in [0.5, 1), xIn = x * 2^e

    const V belowRootHalf = Ops::lt (x, Ops::set1 (0.707106781186547524f));
    e = Ops::sub (e, Ops::select (belowRootHalf, Ops::set1 (1.0f), Ops::zero()));
    x = Ops::sub (Ops::add (x, Ops::select (belowRootHalf, x, Ops::zero())), Ops::set1 (1.0f));

    const V z = Ops::mul (x, x);
    V y = Ops::set1 (7.0376836292e-2f);
    y = Ops::madd (y, x, Ops::set1 (-1.1514610310e-1f));
    y = Ops::madd (y, x, Ops::set1 (1.1676998740e-1f));
    y = Ops::madd (y, x, Ops::set1 (-1.2420140846e-1f));
    y = Ops::madd (y, x, Ops::set1 (1.4249322787e-1f));
    y = Ops::madd (y, x, Ops::set1 (-1.6668057665e-1f));
    y = Ops::madd (y, x, Ops::set1 (2.0000714765e-1f));
    y = Ops::madd (y, x, Ops::set1 (-2.4999993993e-1f));
    y = Ops::madd (y, x, Ops::set1 (3.3333331174e-1f));
    y = Ops::mul (Ops::mul (y, x), z);
    y = Ops::madd (e, Ops::set1 (-2.12194440e-4f), y);
    y = Ops::madd (z, Ops::set1 (-0.5f), y);
    x = Ops::add (x, y);
    return Ops::madd (e, Ops::set1 (0.693359375f), x);
}

// e^x for x in about [-87, 88] (Cephes' expf).
template <typename Ops>
inline typename Ops::V exp (typename Ops::V xIn) noexcept
{
    using V = typename Ops::V;
    const V x0 = Ops::max (Ops::min (xIn, Ops::set1 (88.3762626647949f)), Ops::set1 (-87.3365478515625f));
    const V n = Ops::floor (Ops::madd (x0, Ops::set1 (1.44269504088896341f), Ops::set1 (0.5f)));
    V x = Ops::madd (n, Ops::set1 (-0.693359375f), x0);
    x = Ops::madd (n, Ops::set1 (2.12194440e-4f), x);

    const V z = Ops::mul (x, x);
    V y = Ops::set1 (1.9875691500e-4f);
    y = Ops::madd (y, x, Ops::set1 (1.3981999507e-3f));
    y = Ops::madd (y, x, Ops::set1 (8.3334519073e-3f));
    y = Ops::madd (y, x, Ops::set1 (4.1665795894e-2f));
    y = Ops::madd (y, x, Ops::set1 (1.6666665459e-1f));
    y = Ops::madd (y, x, Ops::set1 (5.0000001201e-1f));
    y = Ops::madd (y, z, Ops::add (x, Ops::set1 (1.0f)));
    return Ops::mul (y, Ops::pow2 (n));
}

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
        const auto shaped = Ops::mul (Ops::sub (tanh<Ops> (Ops::madd (drive, x, bias)), t0), inverseScale);
        return Ops::select (on, Ops::sub (shaped, x), Ops::zero());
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
        const auto curve = WarmthCurve<Ops>::at (Ops::set1 (job.k0));
        for (int i = 0; i < count; i += w)
        {
            a.fold (i, curve.difference (a.input (0, i)), curve.difference (a.input (1, i)),
                    curve.difference (a.input (2, i)), curve.difference (a.input (3, i)));
            if constexpr (pair)
                b.fold (i, curve.difference (b.input (0, i)), curve.difference (b.input (1, i)),
                        curve.difference (b.input (2, i)), curve.difference (b.input (3, i)));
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
    V b, G;

    WarmthOutputLane (const WarmthJob& job, const WarmthPass<Ops>& pass) noexcept
        : start (pass.start), b (Ops::set1 (job.fold.b)), G (Ops::set1 (job.fold.G))
    {
        for (int p = 0; p < 4; ++p)
        {
            in[p] = job.in[p] + job.offset;
            out[p] = job.out[p] + job.offset;
            d[p] = pass.d[p];
        }
    }

    void step (int i) const noexcept
    {
        V state = Ops::load (start + i);
        for (int p = 0; p < 4; ++p)
        {
            const V dp = Ops::load (d[p] + i);
            const V lp = Ops::madd (G, Ops::sub (dp, state), state);
            Ops::store (out[p] + i, Ops::add (Ops::load (in[p] + i), Ops::sub (dp, lp)));
            state = Ops::madd (b, Ops::sub (dp, state), state);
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

// Level in dB (floored at -120) through the soft-knee static curve.
template <typename Ops>
inline void targetReduction (const float* detector, float* target, int n, const CurveSettings& c) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;
    const V floorDb = Ops::set1 (-120.0f);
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
// regrouped so that each state's chain is two operations long).
template <typename Q>
struct SvfLanes
{
    typename Q::V a1, a2, a3, k, lpWeight, a1Step, a2Step, a3Step;

    static SvfLanes load (const float (&rows)[8][4]) noexcept
    {
        return { Q::load (rows[0]), Q::load (rows[1]), Q::load (rows[2]), Q::load (rows[3]),
                 Q::load (rows[4]), Q::load (rows[5]), Q::load (rows[6]), Q::load (rows[7]) };
    }

    // One step of all four lanes; returns their outputs.
    typename Q::V step (typename Q::V x, typename Q::V& ic1, typename Q::V& ic2) const noexcept
    {
        using V = typename Q::V;
        const V d = Q::sub (x, ic2);
        const V bp = Q::madd (a2, d, Q::mul (a1, ic1));
        const V lp = Q::add (ic2, Q::madd (a3, d, Q::mul (a2, ic1)));
        const V ic1Before = ic1;
        ic1 = Q::madd (a2Step, d, Q::mul (a1Step, ic1Before));
        ic2 = Q::madd (a3Step, d, Q::madd (a2Step, ic1Before, ic2));
        return Q::sub (Q::sub (x, Q::mul (k, bp)), Q::mul (lpWeight, lp));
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

// Output gain, the largest magnitude and a check for non-finite samples.
template <typename Q>
inline bool output (const OutputJob& job) noexcept
{
    using V = typename Q::V;
    const int n = job.samples;
    V nonFinite = Q::zero(), most = Q::zero();
    float nonFiniteTail = 0.0f, mostTail = *job.outputMax;

    for (int c = 0; c < job.channels; ++c)
    {
        const float* src = job.src[c];
        float* dst = job.dst[c];
        int i = 0;

        for (; i + Q::width <= n; i += Q::width)
        {
            const V gain = job.ramp != nullptr ? Q::load (job.ramp + i) : Q::set1 (job.gain);
            const V y = Q::mul (gain, Q::load (src + i));
            Q::store (dst + i, y);
            nonFinite = Q::add (nonFinite, Q::sub (y, y));
            most = Q::max (most, Q::abs (y));
        }

        for (; i < n; ++i)
        {
            const float y = (job.ramp != nullptr ? job.ramp[i] : job.gain) * src[i];
            const float magnitude = y < 0.0f ? -y : y;
            dst[i] = y;
            nonFiniteTail += y - y;
            mostTail = mostTail < magnitude ? magnitude : mostTail;
        }
    }

    const float vectorMost = Q::largest (most);
    *job.outputMax = mostTail < vectorMost ? vectorMost : mostTail;
    return nonFiniteTail == 0.0f && ! Q::anyNonZero (nonFinite);
}

} // namespace kernelbodies
