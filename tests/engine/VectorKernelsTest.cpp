/*
 * Holds the SSE2 and AVX2 kernels to the results of the scalar ones for the warmth shaper, the
 * curve from level to reduction and the step from reduction to gain. The path is the test
 * parameter, so the same checks run for both. For warmth, runWarmth splits a 4x signal into four
 * phase buffers, passes them through a WarmthJob block by block and joins the results again. The
 * comparisons allow small tolerances because the paths may round differently.
 */
#include "engine/VectorPath.h"
#include "engine/Warmth.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class KernelPaths : public ::testing::TestWithParam<VectorPath>
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so instructions that the
        // processor lacks are not executed.
        if (! vectorPathAvailable (GetParam()))
            GTEST_SKIP() << "not supported by this processor";
    }

    const ::VectorKernels& kernels() const { return kernelsFor (GetParam()); }
};

// Four phases of a 4x signal with some history in front, as the oversampler keeps them.
struct Phases
{
    explicit Phases (int samples) : data (4, std::vector<float> ((size_t) samples + 64, 0.0f)) {}
    float* operator[] (int p) { return data[(size_t) p].data(); }
    std::vector<std::vector<float>> data;
};

struct WarmthRun
{
    std::vector<float> out;
    // The DC filter's state after the last block. It is compared as well, since an error here
    // would carry over into later blocks.
    float state;
};

WarmthRun runWarmth (const ::VectorKernels& k, const std::vector<float>& x, int blockLength, float from, float to, float state)
{
    const int length = (int) x.size() / 4;
    Phases in (blockLength), out (blockLength);
    std::vector<float> scratch ((size_t) warmthScratchLength (blockLength));
    OnePoleLowPass dc;
    dc.design (8.0, 192000.0);
    WarmthRun run { std::vector<float> (x.size()), state };

    for (int start = 0; start < length; start += blockLength)
    {
        const int n = std::min (blockLength, length - start);
        // Index 4 x i + p of the signal goes to sample i of phase p: in the first block x[9] lands
        // in in[1][2].
        for (int i = 0; i < n; ++i)
            for (int p = 0; p < 4; ++p)
                in[p][i] = x[(size_t) (4 * (start + i) + p)];

        // The amount glides from `from` to `to` over the whole signal, block by block.
        const float k0 = from + (to - from) * (float) start / (float) length;
        // The end amount of one block is the start amount of the next, so the glide has no jumps.
        // From 0 to 1 over 9000 samples in blocks of 512, the first block ends at 512 / 9000 =
        // 0.057 and the second begins there.
        const float k1 = from + (to - from) * (float) (start + n) / (float) length;
        // The job only points to the state and the scratch memory. Every block gets the same state
        // variable, which carries the filter across block borders.
        WarmthJob job { { in[0], in[1], in[2], in[3] }, { out[0], out[1], out[2], out[3] }, n, k0, k1, dc.G, &run.state, scratch.data() };
        k.warmth (job);

        for (int i = 0; i < n; ++i)
            for (int p = 0; p < 4; ++p)
                run.out[(size_t) (4 * (start + i) + p)] = out[p][i];
    }
    return run;
}
} // namespace

TEST_P (KernelPaths, WarmthMatchesThePlainLoop)
{
    juce::Random rng (3);
    std::vector<float> x (4 * 9000);
    // The signal reaches about 1.55, so the shaper is also compared beyond full scale.
    for (size_t m = 0; m < x.size(); ++m)
        x[m] = 1.4f * std::sin ((float) m * 0.003f) + 0.3f * (rng.nextFloat() - 0.5f);

    struct Case { float from, to, state; int block; };
    // Several block lengths are not multiples of a vector's width, so the leftover samples are
    // tested too: 9000 samples in blocks of 7 end with a block of 5. The cases without warmth
    // start once with a charged filter state and once with an empty one.
    const Case cases[] = {
        { 0.3f, 0.3f, 0.0f, 512 }, { 1.0f, 1.0f, 0.0f, 7 }, { 0.0f, 1.0f, 0.0f, 64 },
        { 1.0f, 0.0f, 0.02f, 100 }, { 0.0f, 0.0f, 0.05f, 33 }, { 0.0f, 0.0f, 0.0f, 512 },
        { 0.0004f, 0.0007f, 0.0f, 1 },
    };

    for (const auto& c : cases)
    {
        const auto expected = runWarmth (scalarKernels(), x, c.block, c.from, c.to, c.state);
        const auto actual = runWarmth (kernels(), x, c.block, c.from, c.to, c.state);
        float worst = 0.0f;
        for (size_t m = 0; m < x.size(); ++m)
            worst = std::max (worst, std::abs (actual.out[m] - expected.out[m]));
        EXPECT_LE (worst, 2e-6f) << c.from << " to " << c.to << " block " << c.block;
        EXPECT_NEAR (actual.state, expected.state, 5e-7f);
    }
}

TEST_P (KernelPaths, WarmthCurveValuesHold)
{
    // The shaping values of the plain curve, through the kernel with the DC filter held open.
    struct Case { float K; float x; float shaped; };
    const Case cases[] = { { 0.3f, 1.0f, 0.900f }, { 0.3f, -1.0f, -0.962f }, { 1.0f, 0.5f, 0.357f },
                           { 1.0f, 1.0f, 0.470f }, { 1.0f, -1.0f, -0.744f }, { 1.0f, 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        Phases in (8), out (8);
        for (int p = 0; p < 4; ++p)
            in[p][0] = c.x;
        std::vector<float> scratch ((size_t) warmthScratchLength (1));
        float state = 0.0f;
        // A filter coefficient of 0 keeps the state at 0, so nothing is subtracted and the output
        // is the bare curve. Equal start and end amounts rule out a glide.
        WarmthJob job { { in[0], in[1], in[2], in[3] }, { out[0], out[1], out[2], out[3] }, 1, c.K, c.K, 0.0f, &state, scratch.data() };
        kernels().warmth (job);
        // The table has three decimals, hence the wide tolerance here. The next check compares
        // with warmthCurve much more tightly.
        EXPECT_NEAR (out[0][0], c.shaped, 5e-4f) << c.K << " " << c.x;
        EXPECT_NEAR (out[0][0], warmthCurve (c.x, c.K), 2e-7f) << c.K << " " << c.x;
    }
}

TEST_P (KernelPaths, GainCurvesMatchTheLibraryFunctions)
{
    const int n = 4000;
    // The 32 spare elements keep a kernel that works in whole vectors past n inside the
    // allocation.
    std::vector<float> detector ((size_t) n + 32), reduction ((size_t) n + 32);
    for (int i = 0; i < n; ++i)
        detector[(size_t) i] = std::pow (10.0f, -7.0f + 8.0f * (float) i / (float) n); // -140 to +20 dBFS
    // Zero has no finite logarithm and 1e-30 is -600 dB, so these two entries test the bottom end
    // of the level conversion. A NaN result would fail the comparison.
    detector[0] = 0.0f;
    detector[1] = 1e-30f;

    for (const CurveSettings curve : { CurveSettings { -18.9f, 2.0f / 3.0f, 10.0f }, CurveSettings { 0.0f, 11.0f / 12.0f, 3.0f } })
    {
        std::vector<float> expected ((size_t) n + 32), actual ((size_t) n + 32);
        scalarKernels().targetReduction (detector.data(), expected.data(), n, curve);
        kernels().targetReduction (detector.data(), actual.data(), n, curve);
        // The tolerance has a fixed part for reductions near 0 and a part that grows with the
        // value: at 25 dB it is 7e-5.
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (actual[(size_t) i], expected[(size_t) i], 2e-5f + 2e-6f * std::abs (expected[(size_t) i])) << i;
    }

    for (int i = 0; i < n; ++i)
        reduction[(size_t) i] = 60.0f * (float) i / (float) n;
    std::vector<float> expected ((size_t) n + 32), actual ((size_t) n + 32);
    scalarKernels().reductionGain (reduction.data(), expected.data(), n);
    kernels().reductionGain (reduction.data(), actual.data(), n);
    // This tolerance is purely relative, because the gain falls from 1 to about 0.001 at 60 dB and
    // a fixed one would be too loose for the small gains.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (actual[(size_t) i], expected[(size_t) i], 1e-6f * expected[(size_t) i]) << i;
}

INSTANTIATE_TEST_SUITE_P (Paths, KernelPaths, ::testing::Values (VectorPath::sse2, VectorPath::avx2),
                          [] (const ::testing::TestParamInfo<VectorPath>& p) { return std::string (vectorPathName (p.param)); });
