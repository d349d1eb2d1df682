#pragma once

// tanh, log and exp over an instruction-set wrapper `Ops`, for the vector kernels.
// The kernels are written once over `Ops` and compiled once per instruction set
// (Sse2Kernels.cpp, Avx2Kernels.cpp). Include only from those files, after
// their Ops type; nothing here or in a stage's kernel may depend on a library
// template, so no code built for one instruction set can be shared with
// another through the linker.

namespace vectorkernels
{
// Rational approximation of tanh: u p(u^2) / q(u^2), odd degree 13 over
// even degree 6, within a few units in the last place; exact at 0 and
// saturating to +-1 beyond +-limit. Coefficients from the highest power down.
struct TanhRational
{
    static constexpr float limit = 7.90531110763549805f;
    static constexpr float p[7] = { -2.76076847742355e-16f, 2.00018790482477e-13f, -8.60467152213735e-11f,
                                    5.12229709037114e-08f, 1.48572235717979e-05f, 6.37261928875436e-04f,
                                    4.89352455891786e-03f };
    static constexpr float q[4] = { 1.19825839466702e-06f, 1.18534705686654e-04f, 2.26843463243900e-03f,
                                    4.89352518554385e-03f };

    // p's coefficient k divided by its leading one: p made monic saves its first multiply.
    static constexpr float monic (int k) noexcept { return (float) ((double) p[k] / (double) p[0]); }
};

template <typename Ops>
inline typename Ops::V tanh (typename Ops::V xIn) noexcept
{
    using V = typename Ops::V;
    using R = TanhRational;
    const V limit = Ops::set1 (R::limit);
    const V x = Ops::max (Ops::min (xIn, limit), Ops::sub (Ops::zero(), limit));
    const V x2 = Ops::mul (x, x);

    V p = Ops::madd (x2, Ops::set1 (R::p[0]), Ops::set1 (R::p[1]));
    p = Ops::madd (x2, p, Ops::set1 (R::p[2]));
    p = Ops::madd (x2, p, Ops::set1 (R::p[3]));
    p = Ops::madd (x2, p, Ops::set1 (R::p[4]));
    p = Ops::madd (x2, p, Ops::set1 (R::p[5]));
    p = Ops::madd (x2, p, Ops::set1 (R::p[6]));
    p = Ops::mul (x, p);

    V q = Ops::madd (x2, Ops::set1 (R::q[0]), Ops::set1 (R::q[1]));
    q = Ops::madd (x2, q, Ops::set1 (R::q[2]));
    q = Ops::madd (x2, q, Ops::set1 (R::q[3]));

    // Near zero the quotient is x times 1 - 1.3e-7: within the same few units, no select needed.
    return Ops::div (p, q);
}

// tanh (u) / scale for one scale, u already within +-limit: p monic, and
// q carries the scale and p's leading coefficient, so the quotient needs no
// multiply of its own.
template <typename Ops>
struct ScaledTanh
{
    using V = typename Ops::V;
    V q[4];

    static ScaledTanh over (V scale) noexcept
    {
        const V toQ = Ops::mul (scale, Ops::set1 ((float) (1.0 / (double) TanhRational::p[0])));
        return { { Ops::mul (Ops::set1 (TanhRational::q[0]), toQ), Ops::mul (Ops::set1 (TanhRational::q[1]), toQ),
                   Ops::mul (Ops::set1 (TanhRational::q[2]), toQ), Ops::mul (Ops::set1 (TanhRational::q[3]), toQ) } };
    }

    V operator() (V u) const noexcept
    {
        using R = TanhRational;
        const V u2 = Ops::mul (u, u);
        V p = Ops::add (u2, Ops::set1 (R::monic (1)));
        p = Ops::madd (u2, p, Ops::set1 (R::monic (2)));
        p = Ops::madd (u2, p, Ops::set1 (R::monic (3)));
        p = Ops::madd (u2, p, Ops::set1 (R::monic (4)));
        p = Ops::madd (u2, p, Ops::set1 (R::monic (5)));
        p = Ops::madd (u2, p, Ops::set1 (R::monic (6)));
        V d = Ops::madd (u2, q[0], q[1]);
        d = Ops::madd (u2, d, q[2]);
        d = Ops::madd (u2, d, q[3]);
        return Ops::div (Ops::mul (u, p), d);
    }
};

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
} // namespace vectorkernels
