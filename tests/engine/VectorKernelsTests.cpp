/*
 * Holds the sse2 and avx2 kernels for warmth, gain curves, side chain, envelopes, tone and output
 * against a reference: the scalar kernels, the library curve, or the same path called once per
 * channel. The fixture takes its path from the test parameter and skips where the processor lacks
 * it. Long signals are cut into blocks while filter, detector and envelope states pass from call
 * to call by pointer, so a state lost at a block boundary shows up as a difference. Results that
 * must not depend on the path or the grouping are compared exactly, the others within a small
 * tolerance.
 */
#include "engine/GainCell.h"
#include "engine/kernels/KernelDispatch.h"
#include "engine/Warmth.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
class KernelPaths : public ::testing::TestWithParam<VectorPath>
{
protected:
    // A skip raised in SetUp keeps googletest from entering the test body, so no instruction the
    // processor lacks is ever executed through kernels().
    void SetUp() override
    {
        if (! vectorPathAvailable (GetParam()))
            GTEST_SKIP() << "not supported by this processor";
    }

    const ::VectorKernels& kernels() const { return kernelsFor (GetParam()); }
};

// Four phases of a 4x signal with some history in front, as the oversampler keeps them.
struct Phases
{
    // Each phase gets 64 zeros more than asked for. operator[] returns the start of the row, so
    // they lie behind the samples and leave room for whole vectors at the end of a block.
    explicit Phases (int samples) : data (4, std::vector<float> ((size_t) samples + 64, 0.0f)) {}
    float* operator[] (int p) { return data[(size_t) p].data(); }
    std::vector<std::vector<float>> data;
};

// The output is interleaved again at the 4x rate; state is the DC filter's value after the last
// block.
struct WarmthRun
{
    std::vector<float> out;
    float state;
};

// Runs a 4x signal through one warmth kernel in blocks of at most blockLength steps, a step being
// four samples, one for each phase. The size of x must be a multiple of four: samples of an
// incomplete last step would stay zero in the output.
WarmthRun runWarmth (const ::VectorKernels& k, const std::vector<float>& x, int blockLength, float from, float to, float state)
{
    const int length = (int) x.size() / 4;
    Phases in (blockLength), out (blockLength);
    std::vector<float> scratch ((size_t) warmthScratchLength (blockLength));
    // Only the coefficient G of this filter is used. Its running value lives in run.state, which
    // each job points to, so it carries on from block to block.
    OnePoleLowPass dc;
    dc.design (8.0, 192000.0);
    WarmthRun run { std::vector<float> (x.size()), state };

    for (int start = 0; start < length; start += blockLength)
    {
        // The last block may be shorter: 9000 steps in blocks of 512 leave 296. The rows and the
        // scratch are sized for a full block and serve it too.
        const int n = std::min (blockLength, length - start);
        // Splits the interleaved signal into its phases: step 513 (start 512, i 1) of phase 2
        // comes from x[2054].
        for (int i = 0; i < n; ++i)
            for (int p = 0; p < 4; ++p)
                in[p][i] = x[(size_t) (4 * (start + i) + p)];

        // The amount glides from `from` to `to` over the whole signal, block by block.
        const float k0 = from + (to - from) * (float) start / (float) length;
        // The end of one block is the start of the next, computed by the same expression, so the
        // glide has no jumps. From 0 to 1 in blocks of 64, the first block ends at 64 / 9000 =
        // 0.0071 and the second starts there.
        const float k1 = from + (to - from) * (float) (start + n) / (float) length;
        WarmthJob job { { in[0], in[1], in[2], in[3] }, { out[0], out[1], out[2], out[3] }, n, k0, k1, makeWarmthFold (dc.G), &run.state, scratch.data() };
        k.warmth (&job, 1);

        for (int i = 0; i < n; ++i)
            for (int p = 0; p < 4; ++p)
                run.out[(size_t) (4 * (start + i) + p)] = out[p][i];
    }
    return run;
}
} // namespace

TEST_P (KernelPaths, WarmthMatchesTheScalarKernel)
{
    // A fixed seed gives the same signal in each run, so a failure can be repeated.
    juce::Random rng (3);
    std::vector<float> x (4 * 9000);
    for (size_t m = 0; m < x.size(); ++m)
        x[m] = 1.4f * std::sin ((float) m * 0.003f) + 0.3f * (rng.nextFloat() - 0.5f);

    struct Case { float from, to, state; int block; };
    // The block lengths 7, 33 and 1 are no multiples of a vector's width, and 100 leaves a part of
    // eight. The amounts cover steady, rising and falling warmth, a remaining state at zero
    // warmth, plain passing through, and a tiny glide across 0.0005.
    const Case cases[] = {
        { 0.3f, 0.3f, 0.0f, 512 }, { 1.0f, 1.0f, 0.0f, 7 }, { 0.0f, 1.0f, 0.0f, 64 },
        { 1.0f, 0.0f, 0.02f, 100 }, { 0.0f, 0.0f, 0.05f, 33 }, { 0.0f, 0.0f, 0.0f, 512 },
        { 0.0004f, 0.0007f, 0.0f, 1 },
    };

    for (const auto& c : cases)
    {
        // Both runs start from the same state and see the same block cuts, so only the kernel
        // differs.
        const auto expected = runWarmth (scalarKernels(), x, c.block, c.from, c.to, c.state);
        const auto actual = runWarmth (kernels(), x, c.block, c.from, c.to, c.state);
        float worst = 0.0f;
        for (size_t m = 0; m < x.size(); ++m)
            worst = std::max (worst, std::abs (actual.out[m] - expected.out[m]));
        EXPECT_LE (worst, 2e-6f) << c.from << " to " << c.to << " block " << c.block;
        // The state has a tighter bound than the samples, because an error in it is carried into
        // the blocks that follow.
        EXPECT_NEAR (actual.state, expected.state, 5e-7f);
    }
}

// Loud input, far past the point where tanh saturates, at every amount: the
// curve with the DC filter held open, against the library curve.
TEST_P (KernelPaths, WarmthCurveHoldsForLoudInput)
{
    // The phase angle reaches 3999 * 0.0011 = 4.4 radians, so the input goes through +40 and down
    // to about -38: both sides of the asymmetric curve are driven hard.
    constexpr int n = 1000;
    Phases in (n), out (n);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < n; ++i)
            in[p][i] = 40.0f * std::sin ((float) (4 * i + p) * 0.0011f);
    std::vector<float> scratch ((size_t) warmthScratchLength (n));

    for (float K : { 0.001f, 0.3f, 1.0f })
    {
        // With a coefficient of zero this state does not move, so the output is the bare curve.
        // Equal start and end amounts keep K constant over the block.
        float state = 0.0f;
        WarmthJob job { { in[0], in[1], in[2], in[3] }, { out[0], out[1], out[2], out[3] }, n, K, K, makeWarmthFold (0.0f), &state, scratch.data() };
        kernels().warmth (&job, 1);
        // The error is relative above magnitude 1 and absolute below it: at an input of 40 a
        // difference of 4e-5 still passes, at 0.5 only 1e-6.
        float worst = 0.0f;
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < n; ++i)
                worst = std::max (worst, std::abs (out[p][i] - warmthCurve (in[p][i], K)) / std::max (1.0f, std::abs (in[p][i])));
        EXPECT_LE (worst, 1e-6f) << K;
    }
}

// Two channels in one call, their serial chains interleaved, give each
// channel exactly what a call of its own gives: states of every kind, a
// channel that passes through, and a zero-warmth tail decaying.
TEST_P (KernelPaths, WarmthOfTwoChannelsAtOnceEqualsEachOnItsOwn)
{
    constexpr int n = 300;
    juce::Random rng (11);
    struct Channel
    {
        float k0, k1, state;
    };
    // Each pair gives the start amount, end amount and state of both channels. Pairs with unlike
    // amounts or states would show values leaking from one channel into the other.
    const std::pair<Channel, Channel> cases[] = {
        { { 0.3f, 0.3f, 0.0f }, { 0.3f, 0.3f, 0.01f } },
        { { 0.1f, 0.6f, 0.01f }, { 0.1f, 0.6f, -0.02f } },  // one gliding amount, as the engine runs them
        { { 0.0f, 0.0f, 0.04f }, { 0.0f, 0.0f, -0.02f } },  // both tails decaying at zero warmth
        { { 0.0f, 1.0f, 0.02f }, { 1.0f, 0.2f, -0.03f } },
        { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.5f, 0.0f } },   // the first passes through
        { { 0.0f, 0.0f, 0.04f }, { 0.0f, 0.0f, 0.0f } },  // the second passes through
    };

    for (const auto& pair : cases)
    {
        const Channel first = pair.first, second = pair.second;
        // The input is drawn once for each pair, outside the lambda, so the joint and the separate
        // run read the same samples.
        Phases in[2] { Phases (n), Phases (n) };
        for (auto& phases : in)
            for (int p = 0; p < 4; ++p)
                for (int i = 0; i < n; ++i)
                    phases[p][i] = 1.2f * (rng.nextFloat() - 0.5f);

        // Builds outputs, scratch and states afresh on each call, so the second run takes nothing
        // over from the first.
        auto run = [&] (bool together)
        {
            Phases out[2] { Phases (n), Phases (n) };
            // Each channel works in its own half of the scratch. The two jobs of a joint call are
            // in progress together and must not overwrite each other's rows.
            std::vector<float> scratch ((size_t) (2 * warmthScratchLength (n)));
            float states[2] = { first.state, second.state };
            WarmthJob jobs[2];
            const Channel channel[2] = { first, second };
            for (int c = 0; c < 2; ++c)
            {
                jobs[c] = WarmthJob { { in[c][0], in[c][1], in[c][2], in[c][3] }, { out[c][0], out[c][1], out[c][2], out[c][3] },
                                      n, channel[c].k0, channel[c].k1, makeWarmthFold (0.000131f), &states[c],
                                      scratch.data() + c * warmthScratchLength (n) };
            }
            if (together)
                kernels().warmth (jobs, 2);
            else
                for (auto& job : jobs)
                    kernels().warmth (&job, 1);

            // Gathers the n valid samples of each row and the final state into one vector, 2 * (4
            // * 300 + 1) = 2402 values. The spare room behind the rows is left out.
            std::vector<float> all;
            for (int c = 0; c < 2; ++c)
            {
                for (int p = 0; p < 4; ++p)
                    all.insert (all.end(), out[c][p], out[c][p] + n);
                all.push_back (states[c]);
            }
            return all;
        };

        // Compared without tolerance: both runs use the same path, so pairing the channels may not
        // change a single result.
        EXPECT_EQ (run (true), run (false)) << first.k0 << " / " << second.k0;
    }
}

TEST_P (KernelPaths, WarmthCurveValuesHold)
{
    // The shaping values of the library curve, through the kernel with the DC filter held open.
    struct Case { float K; float x; float shaped; };
    // The curve is asymmetric, so both signs are listed: at K 0.3 an input of 1 gives 0.900 but -1
    // gives -0.962.
    const Case cases[] = { { 0.3f, 1.0f, 0.900f }, { 0.3f, -1.0f, -0.962f }, { 1.0f, 0.5f, 0.357f },
                           { 1.0f, 1.0f, 0.470f }, { 1.0f, -1.0f, -0.744f }, { 1.0f, 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        Phases in (8), out (8);
        // One step with the same value in all four phases; the checks below read phase 0.
        for (int p = 0; p < 4; ++p)
            in[p][0] = c.x;
        std::vector<float> scratch ((size_t) warmthScratchLength (1));
        float state = 0.0f;
        WarmthJob job { { in[0], in[1], in[2], in[3] }, { out[0], out[1], out[2], out[3] }, 1, c.K, c.K, makeWarmthFold (0.0f), &state, scratch.data() };
        kernels().warmth (&job, 1);
        // The table is rounded to three decimals, hence the wide bound. The comparison with
        // warmthCurve below is the strict one.
        EXPECT_NEAR (out[0][0], c.shaped, 5e-4f) << c.K << " " << c.x;
        EXPECT_NEAR (out[0][0], warmthCurve (c.x, c.K), 2e-7f) << c.K << " " << c.x;
    }
}

TEST_P (KernelPaths, GainCurvesMatchTheLibraryFunctions)
{
    const int n = 4000;
    std::vector<float> detector ((size_t) n + 32), reduction ((size_t) n + 32);
    // The exponent runs from -7 to just under 1; at i = 3500 it is 0, which is a level of 1.0 or 0
    // dBFS.
    for (int i = 0; i < n; ++i)
        detector[(size_t) i] = std::pow (10.0f, -7.0f + 8.0f * (float) i / (float) n); // -140 to +20 dBFS
    // Zero has no finite logarithm and 1e-30 lies at -600 dB, far below the sweep. Both replace
    // its first two points, so the kernels must agree there too.
    detector[0] = 0.0f;
    detector[1] = 1e-30f;

    for (const CurveSettings curve : { CurveSettings { -18.9f, 2.0f / 3.0f, 10.0f }, CurveSettings { 0.0f, 11.0f / 12.0f, 3.0f } })
    {
        // The bound has a fixed part for results near zero and a part that grows with the result:
        // an expected value of 10 allows 4e-5.
        std::vector<float> expected ((size_t) n + 32), actual ((size_t) n + 32);
        scalarKernels().targetReduction (detector.data(), expected.data(), n, curve);
        kernels().targetReduction (detector.data(), actual.data(), n, curve);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (actual[(size_t) i], expected[(size_t) i], 2e-5f + 2e-6f * std::abs (expected[(size_t) i])) << i;
    }

    // Sweeps the reduction from 0 to just below 60. The tolerance that follows is purely relative,
    // so an expected gain of 0.001 must be met within 1e-9.
    for (int i = 0; i < n; ++i)
        reduction[(size_t) i] = 60.0f * (float) i / (float) n;
    std::vector<float> expected ((size_t) n + 32), actual ((size_t) n + 32);
    scalarKernels().reductionGain (reduction.data(), expected.data(), n);
    kernels().reductionGain (reduction.data(), actual.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (actual[(size_t) i], expected[(size_t) i], 1e-6f * expected[(size_t) i]) << i;
}

// The per-sample front of the gain cell: clean-up, high-pass, side chain and
// detector, against the scalar kernel, across block boundaries.
TEST_P (KernelPaths, SideChainMatchesTheScalarKernel)
{
    struct Case { int channels; bool hpfOn; int block; };
    // Blocks of 8, 10, 13 and 64 end on a part of the vectors' chunk of eight steps.
    const Case cases[] = { { 2, true, 512 }, { 2, false, 7 }, { 1, true, 33 }, { 2, true, 1 },
                           { 2, true, 8 }, { 2, false, 10 }, { 1, false, 13 }, { 2, true, 64 } };
    const int length = 6000;
    juce::Random rng (9);
    std::vector<float> in[2];
    for (auto& channel : in)
    {
        channel.resize ((size_t) length);
        for (int i = 0; i < length; ++i)
            channel[(size_t) i] = 0.8f * std::sin ((float) i * 0.01f) * std::sin ((float) i * 0.0007f) + 0.1f * (rng.nextFloat() - 0.5f);
    }
    // The two bad samples sit in different channels at different places, so each meets a finite
    // partner in the two-channel cases. The one-channel cases see only the NaN.
    in[1][100] = std::numeric_limits<float>::infinity();
    in[0][2000] = std::numeric_limits<float>::quiet_NaN();

    struct Run
    {
        std::vector<float> pre[2], detector;
        float inputMax = 0.0f;
    };

    auto run = [&] (const ::VectorKernels& k, const Case& c)
    {
        // The filters are made anew for each run but outlive its blocks, because their states must
        // carry on from one job to the next.
        SvfHighPass highPass[2], sideChain[2];
        for (auto& f : highPass)
            f.design (80.0, 48000.0);
        for (auto& f : sideChain)
            f.design (60.0, 48000.0);
        Run r;
        for (auto& row : r.pre)
            row.assign ((size_t) length + 32, 0.0f);
        r.detector.assign ((size_t) length + 32, 0.0f);
        // This is the detector's running value between blocks; r.detector is the row of its output
        // for each sample.
        float detector = 0.0f;
        // Made once, after the filters are designed, and shared by all blocks of the run.
        const SideChainLanes lanes = makeSideChainLanes (highPass, sideChain, c.hpfOn, c.channels > 1);
        for (int start = 0; start < length; start += c.block)
        {
            const int n = std::min (c.block, length - start);
            SideChainJob job { { in[0].data() + start, in[1].data() + start }, { r.pre[0].data() + start, r.pre[1].data() + start },
                               r.detector.data() + start, c.channels, n, highPass, sideChain, c.hpfOn, &lanes,
                               GainCell::coefficient (48000.0f, 0.03f), &detector, &r.inputMax };
            k.sideChain (job);
        }
        return r;
    };

    for (const auto& c : cases)
    {
        const Run expected = run (scalarKernels(), c), actual = run (kernels(), c);
        // Taking a maximum does not round, so the values must be equal. A NaN here would fail,
        // since it is not equal even to itself.
        EXPECT_EQ (actual.inputMax, expected.inputMax);
        float worst = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            // Only the channels in use are compared; with one channel the second row is skipped.
            for (int ch = 0; ch < c.channels; ++ch)
                worst = std::max (worst, std::abs (actual.pre[ch][(size_t) i] - expected.pre[ch][(size_t) i]));
            worst = std::max (worst, std::abs (actual.detector[(size_t) i] - expected.detector[(size_t) i]));
        }
        // The vector sections regroup their sums: a few units in the last place.
        EXPECT_LE (worst, 4e-6f) << c.channels << " channels, block " << c.block;
    }
}

// Two channels in one tone call give each exactly what a call of its own
// gives, also when one channel's four-sample group was cut at another point.
TEST_P (KernelPaths, ToneOfTwoChannelsAtOnceEqualsEachOnItsOwn)
{
    const int n = 600;
    std::vector<float> x[2] { std::vector<float> ((size_t) n + 32), std::vector<float> ((size_t) n + 32) };
    std::vector<float> gain ((size_t) n + 32);
    for (int i = 0; i < n; ++i)
    {
        x[0][(size_t) i] = 0.7f * std::sin ((float) i * 0.05f);
        x[1][(size_t) i] = 0.5f * std::cos ((float) i * 0.031f);
        gain[(size_t) i] = 0.5f + 0.4f * std::cos ((float) i * 0.002f);
    }

    for (const int lead : { 0, 1, 2, 3 })
    {
        auto run = [&] (bool together)
        {
            std::vector<float> out[2] { std::vector<float> ((size_t) n + 32), std::vector<float> ((size_t) n + 32) };
            // Filter states and carries persist over all calls of a run. Each channel has its own,
            // so a channel can be advanced alone.
            OnePoleLowPass filter[2];
            ToneCarry carry[2];
            for (auto& f : filter)
                f.design (1400.0, 48000.0);
            const ToneLanes lanes[2] { makeToneLanes (filter[0]), makeToneLanes (filter[1]) };
            auto call = [&] (int first, int channels, int start, int m)
            {
                const size_t at = (size_t) start;
                // Keeps the second index inside the arrays: first 0 gives channels 0 and 1, first
                // 1 gives 1 twice, where the count of one channel leaves the second pointer
                // unneeded.
                const size_t c0 = (size_t) first, c1 = (size_t) std::min (first + 1, 1);
                kernels().tone ({ { x[c0].data() + at, x[c1].data() + at }, { out[c0].data() + at, out[c1].data() + at }, channels, m,
                                  gain.data() + at, 1.5f * 0.6f, 0.4f, -0.2f, 0.3f,
                                  filter + first, lanes + first, carry + first });
            };

            // The first channel alone leads by `lead` samples, so its groups are cut elsewhere.
            if (lead > 0)
                call (0, 1, 0, lead);
            // Blocks of 37 are nine groups of four and one sample, so the cut moves with each
            // call. The second channel also starts at `lead`; its earlier output stays zero in
            // both runs.
            for (int start = lead; start < n; start += 37)
            {
                const int m = std::min (37, n - start);
                if (together)
                {
                    call (0, 2, start, m);
                }
                else
                {
                    call (0, 1, start, m);
                    call (1, 1, start, m);
                }
            }
            std::vector<float> all = out[0];
            all.insert (all.end(), out[1].begin(), out[1].end());
            // The filter states are part of the comparison, so a difference that has not yet
            // reached the output is found as well.
            all.push_back (filter[0].s);
            all.push_back (filter[1].s);
            return all;
        };

        EXPECT_EQ (run (true), run (false)) << "lead " << lead;
    }
}

// Envelopes, the mix with tone and the output stage against the scalar kernels.
TEST_P (KernelPaths, EnvelopesToneAndOutputMatchTheScalarKernels)
{
    const int n = 1000;
    std::vector<float> target ((size_t) n + 32), x ((size_t) n + 32), gain ((size_t) n + 32), makeup ((size_t) n + 32), mix ((size_t) n + 32);
    for (int i = 0; i < n; ++i)
    {
        // Only the positive half-waves remain, up to 12 with stretches of zero between them, so
        // the envelopes have to both rise and fall.
        target[(size_t) i] = std::max (0.0f, 12.0f * std::sin ((float) i * 0.013f));
        x[(size_t) i] = 0.7f * std::sin ((float) i * 0.05f);
        gain[(size_t) i] = 0.5f + 0.4f * std::cos ((float) i * 0.002f);
        makeup[(size_t) i] = 2.0f;
        mix[(size_t) i] = 1.0f - (float) i / (float) n;
    }

    const GainCell cell (2, 0.45f, 48000.0f);
    for (const int block : { 1000, 31 })
    {
        // Both sides start from zero and keep separate states and maxima. A block of 1000 is a
        // single call; blocks of 31 test that the three states are handed on.
        float expectedState[3] {}, actualState[3] {}, expectedMost = 0.0f, actualMost = 0.0f;
        std::vector<float> expected ((size_t) n + 32), actual ((size_t) n + 32);
        for (int start = 0; start < n; start += block)
        {
            const int m = std::min (block, n - start);
            scalarKernels().envelopes ({ target.data() + start, expected.data() + start, m, cell.envelopes(), expectedState, &expectedMost });
            kernels().envelopes ({ target.data() + start, actual.data() + start, m, cell.envelopes(), actualState, &actualMost });
        }
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (actual[(size_t) i], expected[(size_t) i], 1e-5f) << i;
        EXPECT_NEAR (actualMost, expectedMost, 1e-5f);
    }

    // The weight row as the gain with a settled make-up and mix, and as a gliding wet weight of its own.
    std::vector<float> wet ((size_t) n + 32);
    for (int i = 0; i < n; ++i)
        wet[(size_t) i] = 1.0f + (gain[(size_t) i] * makeup[(size_t) i] - 1.0f) * mix[(size_t) i];
    // A weight is row * scale + offset. With a make-up of 2 and a mix of 0.7, 1 + (2 * gain - 1) *
    // 0.7 becomes 1.4 * gain + 0.3, the first weighting below; a gain of 0.9 gives 1.56. The wet
    // row already contains its mix and needs no scaling.
    struct Weighting
    {
        // A reference, so the rows must outlive the loop over the weightings.
        const std::vector<float>& weight;
        float scale, offset;
    };
    for (const float tone : { 0.0f, 0.3f })
    for (const Weighting& weighting : { Weighting { gain, 2.0f * 0.7f, 0.3f }, Weighting { wet, 1.0f, 0.0f } })
    {
        const float* weight = weighting.weight.data();
        std::vector<float> expected ((size_t) n + 32), actual ((size_t) n + 32);
        OnePoleLowPass expectedFilter[2], actualFilter[2];
        ToneCarry expectedCarry[2], actualCarry[2];
        for (auto* f : { &expectedFilter[0], &actualFilter[0] })
            f->design (1400.0, 48000.0);
        // The scalar call receives these lanes too. That is valid because both first filters have
        // the same design.
        const ToneLanes lanes[2] { makeToneLanes (actualFilter[0]), makeToneLanes (actualFilter[1]) };
        for (int start = 0; start < n; start += 37)
        {
            const int m = std::min (37, n - start);
            const size_t at = (size_t) start;
            scalarKernels().tone ({ { x.data() + at }, { expected.data() + at }, 1, m, weight + at, weighting.scale, weighting.offset, -tone, tone, expectedFilter, lanes, expectedCarry });
            kernels().tone ({ { x.data() + at }, { actual.data() + at }, 1, m, weight + at, weighting.scale, weighting.offset, -tone, tone, actualFilter, lanes, actualCarry });
        }
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (actual[(size_t) i], expected[(size_t) i], 1e-6f) << "tone " << tone << " scale " << weighting.scale << " at " << i;
    }

    // Exact products, under a gain ramp and a constant gain, in one channel
    // and two; a non-finite sample anywhere (an infinity or a NaN, the largest
    // magnitude before or after it, also in the tail past the vectors, in
    // either channel) is reported.
    struct BadSample
    {
        // An index into both channels laid end to end: -1 means no bad sample, and n + 5 is sample
        // 5 of the second channel.
        int at;
        float value;
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const int channels : { 1, 2 })
    for (const bool ramp : { true, false })
        for (const BadSample bad : { BadSample { -1, 0.0f }, BadSample { 4, inf }, BadSample { 998, inf }, BadSample { 12, nan },
                                     BadSample { 13, -nan }, BadSample { 990, nan }, BadSample { 997, -inf }, BadSample { n + 5, nan },
                                     BadSample { n + 997, inf } })
        {
            // With one channel, the samples from n on are not part of the job and could not be
            // reported.
            if (bad.at >= n * channels)
                continue;
            // The second channel follows the first in src, reversed.
            std::vector<float> src = x;
            // The copy of x has n + 32 values. It grows to two full channels before the reversed
            // copy fills the second half; reversing makes the channels differ, so a mix-up shows.
            src.resize ((size_t) (2 * n));
            std::reverse_copy (x.begin(), x.begin() + n, src.begin() + n);
            if (bad.at >= 0)
                src[(size_t) bad.at] = bad.value;
            // All other finite samples stay within 0.7. A running maximum that drops a NaN when a
            // larger number follows would miss the ones at 12 and 13.
            src[20] = 5.0f; // the largest magnitude, after some of the bad ones
            std::vector<float> expected ((size_t) (2 * n)), actual ((size_t) (2 * n));
            float expectedMost = 0.0f, actualMost = 0.0f;
            const float* gainRamp = ramp ? gain.data() : nullptr;
            // 999 samples are 124 groups of eight and a tail of seven, so 997 and 998 lie in the
            // tail and 990 in the last full group. A null ramp selects the constant gain.
            const bool expectedFinite = scalarKernels().output ({ { src.data(), src.data() + n }, { expected.data(), expected.data() + n },
                                                                  channels, 999, gainRamp, 0.8f, &expectedMost });
            const bool actualFinite = kernels().output ({ { src.data(), src.data() + n }, { actual.data(), actual.data() + n },
                                                          channels, 999, gainRamp, 0.8f, &actualMost });
            const auto where = ::testing::Message() << bad.at << (ramp ? " ramp, " : " constant, ") << channels << " channels";
            EXPECT_EQ (actualFinite, bad.at < 0) << where;
            EXPECT_EQ (expectedFinite, bad.at < 0) << where;
            // Samples and maximum are compared only for finite input; otherwise the returned flag
            // alone is checked.
            if (bad.at < 0)
            {
                EXPECT_EQ (actual, expected) << where;
                EXPECT_EQ (actualMost, expectedMost) << where;
            }
        }
}

// Runs each test once for each vector path. The scalar kernels are the reference and are not
// listed; the path's name becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P (Paths, KernelPaths, ::testing::Values (VectorPath::sse2, VectorPath::avx2),
                          [] (const ::testing::TestParamInfo<VectorPath>& p) { return std::string (vectorPathName (p.param)); });
