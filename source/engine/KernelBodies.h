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

// (tanh (1.6 K x + 0.25 K) - t0) / (1.6 K (1 - t0^2)) - x, or 0 where K is at or below the threshold.
template <typename Ops>
inline typename Ops::V shapedDifference (typename Ops::V x, typename Ops::V K) noexcept
{
    using V = typename Ops::V;
    const V bias = Ops::mul (Ops::set1 (0.25f), K);
    const V drive = Ops::mul (Ops::set1 (1.6f), K);
    const V t0 = tanh<Ops> (bias);
    const V shaped = Ops::div (Ops::sub (tanh<Ops> (Ops::madd (drive, x, bias)), t0),
                               Ops::mul (drive, Ops::sub (Ops::set1 (1.0f), Ops::mul (t0, t0))));
    return Ops::select (Ops::gt (K, Ops::set1 (warmthThreshold)), Ops::sub (shaped, x), Ops::zero());
}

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
// would lose most of b's digits in single precision.
template <typename Ops>
inline void warmth (const WarmthJob& job) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;
    const int n = job.samples;
    const int count = (n + w - 1) / w * w;
    float s = *job.dcState;

    if (job.k0 <= warmthThreshold && job.k1 <= warmthThreshold && s == 0.0f)
    {
        for (int p = 0; p < 4; ++p)
            copyFloats<Ops> (job.out[p], job.in[p], n);
        return;
    }

    const float G = job.dcCoefficient;
    const float b = 2.0f * G;
    const double keep = 1.0 - (double) b;
    const float e1 = b;
    const float e2 = (float) (1.0 - keep * keep);
    const float e3 = (float) (1.0 - keep * keep * keep);
    const float e4 = (float) (1.0 - (keep * keep) * (keep * keep));
    const int stride = count + w;
    float* d[4] = { job.scratch, job.scratch + stride, job.scratch + 2 * stride, job.scratch + 3 * stride };
    float* folded = job.scratch + 4 * stride;
    float* start = job.scratch + 5 * stride;

    if (job.k0 > warmthThreshold || job.k1 > warmthThreshold)
    {
        const float span = job.k1 - job.k0;
        const V length = Ops::set1 (4.0f * (float) n);
        const V k0 = Ops::set1 (job.k0);
        const V spanV = Ops::set1 (span);
        const V step = Ops::set1 (4.0f * (float) w);

        for (int p = 0; p < 4; ++p)
        {
            V m = Ops::add (Ops::mul (Ops::iota(), Ops::set1 (4.0f)), Ops::set1 ((float) p));
            for (int i = 0; i < count; i += w)
            {
                const V K = span == 0.0f ? k0 : Ops::add (k0, Ops::div (Ops::mul (m, spanV), length));
                Ops::store (d[p] + i, shapedDifference<Ops> (Ops::load (job.in[p] + i), K));
                m = Ops::add (m, step);
            }
        }
    }
    else
    {
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < count; ++i)
                d[p][i] = 0.0f;
    }

    const V bv = Ops::set1 (b), Gv = Ops::set1 (G);
    const V e1v = Ops::set1 (e1), e2v = Ops::set1 (e2), e3v = Ops::set1 (e3);
    for (int i = 0; i < count; i += w)
    {
        const V d0 = Ops::load (d[0] + i), d1 = Ops::load (d[1] + i), d2 = Ops::load (d[2] + i), d3 = Ops::load (d[3] + i);
        const V sum = Ops::add (Ops::add (d0, d1), Ops::add (d2, d3));
        const V decay = Ops::madd (e3v, d0, Ops::madd (e2v, d1, Ops::mul (e1v, d2)));
        Ops::store (folded + i, Ops::mul (bv, Ops::sub (sum, decay)));
    }

    for (int i = 0; i < n; ++i)
    {
        start[i] = s;
        s += folded[i] - e4 * s;
    }
    for (int i = n; i < count; ++i)
        start[i] = 0.0f;
    *job.dcState = s;

    for (int i = 0; i < count; i += w)
    {
        V state = Ops::load (start + i);
        for (int p = 0; p < 4; ++p)
        {
            const V dp = Ops::load (d[p] + i);
            const V lp = Ops::madd (Gv, Ops::sub (dp, state), state);
            Ops::store (job.out[p] + i, Ops::add (Ops::load (job.in[p] + i), Ops::sub (dp, lp)));
            state = Ops::madd (bv, Ops::sub (dp, state), state);
        }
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

} // namespace kernelbodies
