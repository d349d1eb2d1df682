#pragma once

// The half-band FIR's polyphase branches and their kernel, written once over an instruction-set wrapper.

#include <cstddef>

// One polyphase branch of a half-band FIR: every output is a sum of
// symmetric pairs times their coefficient, in tap order, plus an optional
// centre tap added last (the order juce::dsp::Oversampling sums in).
struct HalfBandBranch
{
    static constexpr int maxTaps = 20;

    int taps = 0;
    float coefficient[maxTaps] {};
    const float* older[maxTaps] {};
    const float* newer[maxTaps] {};
    const float* centre = nullptr;
    float centreCoefficient = 0.0f;

    // The signal the branch filters, as the planes it is split into: sample
    // o lies at base[o mod planes][floor (o / planes)]. The fixed-shape
    // kernels address their taps from these at offsets known when compiled.
    static constexpr int maxPlanes = 4;
    const float* base[maxPlanes] {};
};

// A branch of the oversampler's standard filters, whose taps are at offsets
// known when compiled. Pair j reads samples at - step (2 pairs - 1 - j) and
// at - step j of the branch's signal, the centre at - (2 pairs - 1): the up
// stages (step 1) interpolate, the down stages (step 2) decimate.
struct FixedBranchShape
{
    int planes, pairs, step, at;
    bool centre;

    constexpr int older (int j) const noexcept { return at - step * (2 * pairs - 1 - j); }
    constexpr int newer (int j) const noexcept { return at - step * j; }
    constexpr int middle() const noexcept { return at - (2 * pairs - 1); }
    constexpr int planeOf (int o) const noexcept { return ((o % planes) + planes) % planes; }
    constexpr int shiftOf (int o) const noexcept { return (o - planeOf (o)) / planes; }
};

// The designs juce::dsp::Oversampling makes for its standard equiripple
// setting at 4x: the up stages' 75 and 35 taps, the down stages' 23 and 51.
enum class PassShape
{
    any,
    standardUp,
    standardDown,
};

inline constexpr FixedBranchShape standardUpShapes[3] = { { 1, 19, 1, 0, false }, { 2, 9, 1, 0, false }, { 2, 9, 1, 1, false } };
inline constexpr FixedBranchShape standardDownShapes[3] = { { 4, 6, 2, 0, true }, { 4, 6, 2, 2, true }, { 2, 13, 2, 0, true } };

// Branches run in order, each over every channel before the next; the
// second channel's pointers, taps and output alike, are the first's moved
// on by channelStride. One call per stage of a block, not one per branch.
struct BranchPass
{
    static constexpr int maxBranches = 3;

    const HalfBandBranch* branch[maxBranches] {};
    float* out[maxBranches] {};
    int branches = 0;
    int channels = 1;
    std::ptrdiff_t channelStride = 0;
    PassShape shape = PassShape::any;
};

using BranchRunner = void (*) (const BranchPass&, std::ptrdiff_t offset, int count) noexcept;

// One symmetric pair of taps onto a sum. Without fused multiply-adds the
// pair is folded first, one product instead of two (the order
// juce::dsp::Oversampling sums in). With them, two multiply-adds that read
// their inputs straight from memory are one instruction fewer than a load,
// an add and a multiply-add, and round no worse.
template <typename Ops>
inline typename Ops::V tap (const float* p, const float* q, typename Ops::V c, typename Ops::V sum) noexcept
{
    if constexpr (Ops::fused)
        return Ops::madd (Ops::load (q), c, Ops::madd (Ops::load (p), c, sum));
    else
        return Ops::madd (Ops::add (Ops::load (p), Ops::load (q)), c, sum);
}

// The centre tap onto a chunk's four sums and, with `pair`, onto the second
// channel's, `stride` further on.
template <typename Ops, bool pair>
inline void addCentreTap (const float* m, float coefficient, std::ptrdiff_t stride,
                          typename Ops::V& a0, typename Ops::V& a1, typename Ops::V& a2, typename Ops::V& a3,
                          typename Ops::V& b0, typename Ops::V& b1, typename Ops::V& b2, typename Ops::V& b3) noexcept
{
    constexpr int w = Ops::width;
    const typename Ops::V c = Ops::set1 (coefficient);
    a0 = Ops::madd (Ops::load (m), c, a0);
    a1 = Ops::madd (Ops::load (m + w), c, a1);
    a2 = Ops::madd (Ops::load (m + 2 * w), c, a2);
    a3 = Ops::madd (Ops::load (m + 3 * w), c, a3);
    if constexpr (pair)
    {
        m += stride;
        b0 = Ops::madd (Ops::load (m), c, b0);
        b1 = Ops::madd (Ops::load (m + w), c, b1);
        b2 = Ops::madd (Ops::load (m + 2 * w), c, b2);
        b3 = Ops::madd (Ops::load (m + 3 * w), c, b3);
    }
}

// A chunk's sums stored; the second channel's are read only with `pair`.
template <typename Ops, bool pair>
inline void storeChunk (float* o, std::ptrdiff_t stride,
                        const typename Ops::V& a0, const typename Ops::V& a1, const typename Ops::V& a2, const typename Ops::V& a3,
                        const typename Ops::V& b0, const typename Ops::V& b1, const typename Ops::V& b2, const typename Ops::V& b3) noexcept
{
    constexpr int w = Ops::width;
    Ops::store (o, a0);
    Ops::store (o + w, a1);
    Ops::store (o + 2 * w, a2);
    Ops::store (o + 3 * w, a3);
    if constexpr (pair)
    {
        o += stride;
        Ops::store (o, b0);
        Ops::store (o + w, b1);
        Ops::store (o + 2 * w, b2);
        Ops::store (o + 3 * w, b3);
    }
}

// Computes out[i] for i in [0, count), where count is rounded up to a whole
// number of chunks, from the branch's taps moved on by `offset` samples; Ops
// supplies the vector type, its width and arithmetic. With `pair`, a second
// channel `stride` samples further on, inputs and output alike, shares each
// tap's coefficient and pointers; its sums (b) run as the first's (a).
template <typename Ops, bool pair>
inline void runHalfBandBranch (const HalfBandBranch& branch, std::ptrdiff_t offset, std::ptrdiff_t stride,
                               float* out, int count) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;

    for (int i = 0; i < count; i += 4 * w)
    {
        V a0 = Ops::zero(), a1 = Ops::zero(), a2 = Ops::zero(), a3 = Ops::zero();
        V b0 = Ops::zero(), b1 = Ops::zero(), b2 = Ops::zero(), b3 = Ops::zero();

        // Two taps per turn: the loop's own count and jump are a third of a tap's instructions.
#if defined(__clang__)
 #pragma clang loop unroll_count(2)
#elif defined(__GNUC__)
 #pragma GCC unroll 2
#endif
        for (int t = 0; t < branch.taps; ++t)
        {
            const V c = Ops::set1 (branch.coefficient[t]);
            const float* p = branch.older[t] + offset + i;
            const float* q = branch.newer[t] + offset + i;
            a0 = tap<Ops> (p, q, c, a0);
            a1 = tap<Ops> (p + w, q + w, c, a1);
            a2 = tap<Ops> (p + 2 * w, q + 2 * w, c, a2);
            a3 = tap<Ops> (p + 3 * w, q + 3 * w, c, a3);
            if constexpr (pair)
            {
                p += stride;
                q += stride;
                b0 = tap<Ops> (p, q, c, b0);
                b1 = tap<Ops> (p + w, q + w, c, b1);
                b2 = tap<Ops> (p + 2 * w, q + 2 * w, c, b2);
                b3 = tap<Ops> (p + 3 * w, q + 3 * w, c, b3);
            }
        }

        if (branch.centre != nullptr)
            addCentreTap<Ops, pair> (branch.centre + offset + i, branch.centreCoefficient, stride, a0, a1, a2, a3, b0, b1, b2, b3);
        storeChunk<Ops, pair> (out + i, stride, a0, a1, a2, a3, b0, b1, b2, b3);
    }
}

template <int J>
struct TapIndex
{
    static constexpr int value = J;
};

template <int J, int count, typename Body>
inline void forEachTap (Body& body) noexcept
{
    if constexpr (J < count)
    {
        body (TapIndex<J> {});
        forEachTap<J + 1, count> (body);
    }
}

// The first pair of a sum: a product where the others add a product on.
template <typename Ops>
inline typename Ops::V firstTap (const float* p, const float* q, typename Ops::V c) noexcept
{
    if constexpr (Ops::fused)
        return Ops::madd (Ops::load (q), c, Ops::mul (Ops::load (p), c));
    else
        return Ops::mul (Ops::add (Ops::load (p), Ops::load (q)), c);
}

// runHalfBandBranch for a branch of the given shape, fully unrolled: every
// tap is read at a fixed distance from its plane's pointer, so a tap costs
// its arithmetic, with its coefficient broadcast once per chunk. The same
// operations in the same order as runHalfBandBranch.
template <typename Ops, bool pair, const FixedBranchShape (&shapes)[3], int which>
inline void runFixedBranch (const HalfBandBranch& branch, std::ptrdiff_t offset, std::ptrdiff_t stride,
                            float* out, int count) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;
    constexpr FixedBranchShape shape = shapes[which];

    const float* base[HalfBandBranch::maxPlanes] {};
    for (int k = 0; k < shape.planes; ++k)
        base[k] = branch.base[k] + offset;

    for (int i = 0; i < count; i += 4 * w)
    {
        // The second channel's sums are set by the first pair when there is one.
        V a0, a1, a2, a3, b0 = Ops::zero(), b1 = Ops::zero(), b2 = Ops::zero(), b3 = Ops::zero();

        auto sumPair = [&] (auto index)
        {
            constexpr int j = decltype (index)::value;
            constexpr int older = shape.older (j), newer = shape.newer (j);
            constexpr int olderPlane = shape.planeOf (older), olderShift = shape.shiftOf (older);
            constexpr int newerPlane = shape.planeOf (newer), newerShift = shape.shiftOf (newer);
            const float* p = base[olderPlane] + olderShift + i;
            const float* q = base[newerPlane] + newerShift + i;
            const V c = Ops::set1 (branch.coefficient[j]);

            if constexpr (j == 0)
            {
                a0 = firstTap<Ops> (p, q, c);
                a1 = firstTap<Ops> (p + w, q + w, c);
                a2 = firstTap<Ops> (p + 2 * w, q + 2 * w, c);
                a3 = firstTap<Ops> (p + 3 * w, q + 3 * w, c);
                if constexpr (pair)
                {
                    b0 = firstTap<Ops> (p + stride, q + stride, c);
                    b1 = firstTap<Ops> (p + stride + w, q + stride + w, c);
                    b2 = firstTap<Ops> (p + stride + 2 * w, q + stride + 2 * w, c);
                    b3 = firstTap<Ops> (p + stride + 3 * w, q + stride + 3 * w, c);
                }
            }
            else
            {
                a0 = tap<Ops> (p, q, c, a0);
                a1 = tap<Ops> (p + w, q + w, c, a1);
                a2 = tap<Ops> (p + 2 * w, q + 2 * w, c, a2);
                a3 = tap<Ops> (p + 3 * w, q + 3 * w, c, a3);
                if constexpr (pair)
                {
                    b0 = tap<Ops> (p + stride, q + stride, c, b0);
                    b1 = tap<Ops> (p + stride + w, q + stride + w, c, b1);
                    b2 = tap<Ops> (p + stride + 2 * w, q + stride + 2 * w, c, b2);
                    b3 = tap<Ops> (p + stride + 3 * w, q + stride + 3 * w, c, b3);
                }
            }
        };
        forEachTap<0, shape.pairs> (sumPair);

        if constexpr (shape.centre)
        {
            constexpr int middle = shape.middle();
            addCentreTap<Ops, pair> (base[shape.planeOf (middle)] + shape.shiftOf (middle) + i, branch.centreCoefficient,
                                     stride, a0, a1, a2, a3, b0, b1, b2, b3);
        }
        storeChunk<Ops, pair> (out + i, stride, a0, a1, a2, a3, b0, b1, b2, b3);
    }
}

// Branch by branch: each its own loop, as the three kept in registers at once would not fit.
template <typename Ops, bool pair, const FixedBranchShape (&shapes)[3]>
inline void runFixedPass (const BranchPass& pass, std::ptrdiff_t offset, int count) noexcept
{
    const std::ptrdiff_t stride = pass.channelStride;
    const HalfBandBranch* const branch[3] = { pass.branch[0], pass.branch[1], pass.branch[2] };
    float* const out[3] = { pass.out[0], pass.out[1], pass.out[2] };
    runFixedBranch<Ops, pair, shapes, 0> (*branch[0], offset, stride, out[0], count);
    runFixedBranch<Ops, pair, shapes, 1> (*branch[1], offset, stride, out[1], count);
    runFixedBranch<Ops, pair, shapes, 2> (*branch[2], offset, stride, out[2], count);
}

template <typename Ops>
inline void runBranchPass (const BranchPass& pass, std::ptrdiff_t offset, int count) noexcept
{
    if (pass.shape != PassShape::any)
    {
        const bool stereo = pass.channels > 1;
        if (pass.shape == PassShape::standardUp && stereo)
            runFixedPass<Ops, true, standardUpShapes> (pass, offset, count);
        else if (pass.shape == PassShape::standardUp)
            runFixedPass<Ops, false, standardUpShapes> (pass, offset, count);
        else if (stereo)
            runFixedPass<Ops, true, standardDownShapes> (pass, offset, count);
        else
            runFixedPass<Ops, false, standardDownShapes> (pass, offset, count);
        return;
    }

    // Locals: the stores could alias the pass.
    const int branches = pass.branches;
    const std::ptrdiff_t stride = pass.channelStride;
    const bool stereo = pass.channels > 1;
    const HalfBandBranch* branch[BranchPass::maxBranches];
    float* out[BranchPass::maxBranches];
    for (int b = 0; b < BranchPass::maxBranches; ++b)
    {
        branch[b] = pass.branch[b];
        out[b] = pass.out[b];
    }

    for (int b = 0; b < branches; ++b)
    {
        if (stereo)
            runHalfBandBranch<Ops, true> (*branch[b], offset, stride, out[b], count);
        else
            runHalfBandBranch<Ops, false> (*branch[b], offset, stride, out[b], count);
    }
}

// Per-sample arithmetic: a multiply, then an add.
struct ScalarOps
{
    using V = float;
    static constexpr int width = 1;
    static constexpr bool fused = false;
    static V zero() noexcept { return 0.0f; }
    static V set1 (float x) noexcept { return x; }
    static V load (const float* p) noexcept { return *p; }
    static void store (float* p, V x) noexcept { *p = x; }
    static V add (V a, V b) noexcept { return a + b; }
    static V mul (V a, V b) noexcept { return a * b; }
    static V madd (V a, V b, V c) noexcept
    {
        const V product = a * b;
        return product + c;
    }
};
