#pragma once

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
};

using BranchRunner = void (*) (const HalfBandBranch&, std::ptrdiff_t offset, float* out, int count) noexcept;

// Computes out[i] for i in [0, count), where count is rounded up to a whole
// number of chunks, from the branch's taps moved on by `offset` samples; Ops
// supplies the vector type, its width and arithmetic.
template <typename Ops>
inline void runHalfBandBranch (const HalfBandBranch& branch, std::ptrdiff_t offset, float* out, int count) noexcept
{
    using V = typename Ops::V;
    constexpr int w = Ops::width;

    for (int i = 0; i < count; i += 4 * w)
    {
        V acc0 = Ops::zero(), acc1 = Ops::zero(), acc2 = Ops::zero(), acc3 = Ops::zero();

        for (int t = 0; t < branch.taps; ++t)
        {
            const V c = Ops::set1 (branch.coefficient[t]);
            const float* a = branch.older[t] + offset + i;
            const float* b = branch.newer[t] + offset + i;
            acc0 = Ops::madd (Ops::add (Ops::load (a), Ops::load (b)), c, acc0);
            acc1 = Ops::madd (Ops::add (Ops::load (a + w), Ops::load (b + w)), c, acc1);
            acc2 = Ops::madd (Ops::add (Ops::load (a + 2 * w), Ops::load (b + 2 * w)), c, acc2);
            acc3 = Ops::madd (Ops::add (Ops::load (a + 3 * w), Ops::load (b + 3 * w)), c, acc3);
        }

        if (branch.centre != nullptr)
        {
            const V c = Ops::set1 (branch.centreCoefficient);
            const float* m = branch.centre + offset + i;
            acc0 = Ops::madd (Ops::load (m), c, acc0);
            acc1 = Ops::madd (Ops::load (m + w), c, acc1);
            acc2 = Ops::madd (Ops::load (m + 2 * w), c, acc2);
            acc3 = Ops::madd (Ops::load (m + 3 * w), c, acc3);
        }

        Ops::store (out + i, acc0);
        Ops::store (out + i + w, acc1);
        Ops::store (out + i + 2 * w, acc2);
        Ops::store (out + i + 3 * w, acc3);
    }
}

// Plain per-sample arithmetic: a multiply, then an add.
struct ScalarOps
{
    using V = float;
    static constexpr int width = 1;
    static V zero() noexcept { return 0.0f; }
    static V set1 (float x) noexcept { return x; }
    static V load (const float* p) noexcept { return *p; }
    static void store (float* p, V x) noexcept { *p = x; }
    static V add (V a, V b) noexcept { return a + b; }
    static V madd (V a, V b, V c) noexcept
    {
        const V product = a * b;
        return product + c;
    }
};
