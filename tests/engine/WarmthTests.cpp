/*
 * Checks the warmth curve by itself and then saturate, which shapes a run of samples in place
 * while its amount glides and a DC filter takes out the offset. The filter's state s outlives the
 * call. Tests that need the bare curve pass a filter without a design, which removes nothing.
 */
#include "KernelSteps.h"

#include "engine/Warmth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kernelsteps::saturate;

TEST (Warmth, ShapingCurveValues)
{
    struct Case { float K; float x; float shaped; };
    const Case cases[] = {
        { 0.3f, 1.0f, 0.900f }, { 0.3f, -1.0f, -0.962f },
        { 1.0f, 0.5f, 0.357f }, { 1.0f, 1.0f, 0.470f }, { 1.0f, -1.0f, -0.744f },
        { 0.3f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (warmthCurve (c.x, c.K), c.shaped, 5e-4f) << "K " << c.K << " x " << c.x;
}

TEST (Warmth, CurvePassesZeroWithSlopeOneAndIsAsymmetric)
{
    // Close to zero the curve is nearly its tangent, so output over input at 0.001 approximates
    // the slope.
    for (float K : { 0.05f, 0.3f, 1.0f })
    {
        EXPECT_NEAR (warmthCurve (1e-3f, K) / 1e-3f, 1.0f, 2e-3f) << K;
        // Positive half-waves flatten sooner than negative ones.
        EXPECT_LT (std::abs (warmthCurve (0.8f, K)), std::abs (warmthCurve (-0.8f, K))) << K;
    }
}

TEST (Warmth, BelowTheThresholdTheSignalPassesUnchanged)
{
    OnePoleLowPass dc;
    dc.design (8.0, 192000.0);
    std::vector<float> samples { 0.9f, -0.7f, 0.3f, 1.2f };
    const auto original = samples;

    // Compared exactly, and with the filter at rest: at this amount the samples must not even be
    // rounded.
    saturate (samples.data(), (int) samples.size(), 0.0005f, 0.0005f, dc);
    EXPECT_EQ (samples, original);
}

TEST (Warmth, DcFilterKeepsRunningWhileWarmthIsOff)
{
    OnePoleLowPass dc;
    dc.design (8.0, 192000.0);
    // A state left over from earlier sound; silence at zero warmth must still let it run out.
    dc.s = 0.5f;

    std::vector<float> samples (4, 0.0f);
    saturate (samples.data(), 4, 0.0f, 0.0f, dc);

    // The remainder leaves through d - lp with d = 0, decaying instead of stopping.
    EXPECT_LT (samples[0], 0.0f);
    EXPECT_LT (dc.s, 0.5f);
}

TEST (Warmth, AmountGlidesLinearlyAcrossTheBlock)
{
    // With a DC filter that passes nothing, each sample shows the curve at its own K.
    OnePoleLowPass open;
    const int M = 8;
    std::vector<float> samples (M, 0.8f);

    saturate (samples.data(), M, 0.2f, 1.0f, open);

    for (int m = 0; m < M; ++m)
    {
        // The glide includes its start but not its end: sample 7 has K = 0.2 + 7 * 0.1 = 0.9, and
        // 1.0 is left to the next block.
        const float K = 0.2f + (float) m * 0.8f / (float) M;
        EXPECT_FLOAT_EQ (samples[(size_t) m], warmthCurve (0.8f, K)) << m;
    }
}

TEST (Warmth, DcOffsetOfTheShapedPartIsRemoved)
{
    OnePoleLowPass dc;
    dc.design (8.0, 192000.0);
    const int length = 192000 * 2;
    std::vector<float> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = 0.9f * (float) std::sin (2.0 * 3.14159265358979 * 400.0 * i / 192000.0);

    saturate (samples.data(), length, 1.0f, 1.0f, dc);

    // The first second lets the filter settle. The second one holds 400 whole periods of 480
    // samples, so the sine itself adds nothing to the mean.
    double mean = 0.0;
    for (int i = length / 2; i < length; ++i)
        mean += samples[(size_t) i];
    mean /= length / 2;
    EXPECT_NEAR (mean, 0.0, 1e-4);

    // Without the DC filter the biased curve leaves a clear offset.
    OnePoleLowPass open;
    // Exactly one period, so the mean is the curve's own offset, negative because positive
    // half-waves are flattened more.
    std::vector<float> raw (480);
    for (int i = 0; i < 480; ++i)
        raw[(size_t) i] = 0.9f * (float) std::sin (2.0 * 3.14159265358979 * 400.0 * i / 192000.0);
    saturate (raw.data(), 480, 1.0f, 1.0f, open);
    double rawMean = 0.0;
    for (float v : raw)
        rawMean += v;
    EXPECT_LT (rawMean / 480.0, -0.02);
}
