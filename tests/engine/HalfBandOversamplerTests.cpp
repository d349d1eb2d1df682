/*
 * Compares the engine's own 4x half-band oversampler with juce::dsp::Oversampling on the scalar,
 * SSE2 and AVX2 paths. compareWithJuce feeds both the same blocks, bends both oversampled signals
 * by the same function and keeps the largest difference on the way up and on the way down, which
 * the parameterised test holds against a tolerance. Other tests pin the latency, the result after
 * reset, and the agreement of the fixed-shape branches with the general kernel. A path the
 * processor lacks is skipped.
 */
#include "engine/HalfBandOversampler.h"
#include "engine/kernels/KernelDispatch.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Something non-linear between up and down, so the down stages see a signal
// the up stages could not have produced.
float bend (float x, int m) { return x + 0.3f * x * x - 0.01f * (float) (m % 5); }

struct Input
{
    const char* name;
    std::vector<std::vector<float>> signal;
};

Input noise (int length)
{
    Input in { "noise", std::vector<std::vector<float>> (2, std::vector<float> ((size_t) length)) };
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random rng (17);
    for (auto& channel : in.signal)
        for (auto& v : channel)
            v = rng.nextFloat() * 2.0f - 1.0f;
    return in;
}

Input impulses (int length)
{
    Input in { "impulses", std::vector<std::vector<float>> (2, std::vector<float> ((size_t) length, 0.0f)) };
    // Channel 0 gets its impulses at 3, 100, 197 and so on; channel 1 gets them mirrored from the
    // end, at 5996, 5899 and so on for a length of 6000. The channels differ in position, sign and
    // size, so swapped channels would show up as differences.
    for (int i = 3; i < length; i += 97)
    {
        in.signal[0][(size_t) i] = 1.0f;
        in.signal[1][(size_t) (length - 1 - i)] = -0.5f;
    }
    return in;
}

// Largest difference of ours from juce::dsp::Oversampling, up and down, over the whole signal.
struct Differences
{
    // The peak is that of JUCE's output. It scales the tolerance on the way down and shows that
    // the comparison was not made on silence.
    float up = 0.0f, down = 0.0f, peak = 0.0f;
};

// Takes one or two channels, since the work buffers and pointers are two. The block sizes are used
// in turn and must be positive, or the loop would not advance.
Differences compareWithJuce (const Input& in, int channels, int maxBlock, const std::vector<int>& blocks, VectorPath path)
{
    juce::dsp::Oversampling<float> juceOversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    juceOversampler.initProcessing ((size_t) maxBlock);

    HalfBandOversampler ours;
    ours.prepare (maxBlock);
    useVectorPath (ours, path);

    Differences d;
    const int length = (int) in.signal[0].size();
    std::vector<std::vector<float>> work (2, std::vector<float> ((size_t) maxBlock));
    size_t nextBlock = 0;

    for (int start = 0; start < length;)
    {
        // The last block is whatever remains. With sizes 16 and 5 over 30000 samples, 1428 rounds
        // cover 29988 and the final block has 12.
        const int n = std::min ({ blocks[nextBlock++ % blocks.size()], maxBlock, length - start });

        for (int c = 0; c < channels; ++c)
        {
            std::copy_n (in.signal[(size_t) c].begin() + start, n, work[(size_t) c].begin());
            std::copy_n (in.signal[(size_t) c].begin() + start, n, ours.input (c));
        }

        float* ptrs[2] = { work[0].data(), work[1].data() };
        juce::dsp::AudioBlock<float> block (ptrs, (size_t) channels, (size_t) n);
        auto up = juceOversampler.processSamplesUp (block);
        ours.up (channels, n);

        for (int c = 0; c < channels; ++c)
        {
            float* theirs = up.getChannelPointer ((size_t) c);
            for (int m = 0; m < 4 * n; ++m)
            {
                // JUCE interleaves the oversampled samples while ours keeps four separate phases:
                // m = 6 is phase 2, index 1.
                const float mine = ours.upPhase (c, m % 4)[m / 4];
                d.up = std::max (d.up, std::abs (mine - theirs[m]));
                // JUCE's samples are changed in place because processSamplesDown reads them back
                // from the same memory. Each side bends its own values, so a difference on the way
                // up also carries into the way down.
                theirs[m] = bend (theirs[m], m);
                ours.targetPhase (c, m % 4)[m / 4] = bend (mine, m);
            }
        }

        juceOversampler.processSamplesDown (block);
        ours.down (channels, n);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                d.down = std::max (d.down, std::abs (ours.output (c)[i] - work[(size_t) c][(size_t) i]));
                d.peak = std::max (d.peak, std::abs (work[(size_t) c][(size_t) i]));
            }

        start += n;
    }

    return d;
}

class HalfBandOversamplerPaths : public ::testing::TestWithParam<VectorPath>
{
};
} // namespace

// The last constructor argument leaves JUCE's latency unrounded, so the exact 38 comes from the
// filters themselves.
TEST (HalfBandOversampler, LatencyIsThatOfJucesStandardEquiripple)
{
    HalfBandOversampler ours;
    ours.prepare (512);
    juce::dsp::Oversampling<float> theirs (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    EXPECT_EQ (ours.getLatencyInSamples(), 38.0f);
    EXPECT_EQ (ours.getLatencyInSamples(), theirs.getLatencyInSamples());
}

TEST_P (HalfBandOversamplerPaths, MatchesJucesOversampler)
{
    if (! vectorPathAvailable (GetParam()))
        GTEST_SKIP() << "not supported by this processor";

    // Plain arithmetic: the same operations in the same order, so the same bits.
    // Fused multiply-adds round once per tap instead of twice.
    const bool exact = GetParam() != VectorPath::avx2;
    // With fused multiply-adds the way up may differ by 4e-6, and the way down by 2e-6 times the
    // peak. On the other paths both limits are zero.
    const float tolerance = exact ? 0.0f : 2e-6f;

    struct Case { int channels; int maxBlock; std::vector<int> blocks; };
    const Case cases[] = {
        { 2, 512, { 512 } },
        { 2, 512, { 7, 512, 1, 64, 333, 2 } },
        { 1, 64, { 64, 13, 1 } },
        { 2, 16, { 16, 5 } },
    };

    for (const auto& in : { noise (30000), impulses (6000) })
        for (const auto& c : cases)
        {
            const auto d = compareWithJuce (in, c.channels, c.maxBlock, c.blocks, GetParam());
            // Two silent outputs would agree perfectly, so a real signal is required first.
            EXPECT_GT (d.peak, 0.3f);
            EXPECT_LE (d.up, tolerance * 2.0f) << in.name << " max block " << c.maxBlock;
            EXPECT_LE (d.down, tolerance * d.peak) << in.name << " max block " << c.maxBlock;
        }
}

TEST_P (HalfBandOversamplerPaths, ResetClearsTheHistory)
{
    if (! vectorPathAvailable (GetParam()))
        GTEST_SKIP() << "not supported by this processor";

    HalfBandOversampler ours;
    ours.prepare (64);
    useVectorPath (ours, GetParam());

    // Sends a unit impulse through three blocks of 64 on channel 0 and returns all 192 output
    // samples. The phases are copied across unchanged, so only the up and down filters shape the
    // result.
    auto runImpulse = [&ours]
    {
        std::vector<float> out;
        for (int block = 0; block < 3; ++block)
        {
            std::fill_n (ours.input (0), 64, 0.0f);
            if (block == 0)
                ours.input (0)[0] = 1.0f;
            ours.up (1, 64);
            for (int p = 0; p < 4; ++p)
                std::copy_n (ours.upPhase (0, p), 64, ours.targetPhase (0, p));
            ours.down (1, 64);
            out.insert (out.end(), ours.output (0), ours.output (0) + 64);
        }
        return out;
    };

    const auto first = runImpulse();
    // The second run has to equal the first in each sample, with no tolerance, so anything left in
    // the filters that reached the output would fail the test.
    ours.reset();
    EXPECT_EQ (runImpulse(), first);
    // The impulse reappears, band-limited, after the latency.
    EXPECT_EQ (std::max_element (first.begin(), first.end()) - first.begin(), 38);
    EXPECT_GT (first[38], 0.9f);
}

// The fixed-shape branches stand in for the general kernel whenever the
// design allows: on any signal, both must give the same sums.
TEST_P (HalfBandOversamplerPaths, FixedBranchesMatchTheGeneralKernel)
{
    if (! vectorPathAvailable (GetParam()))
        GTEST_SKIP() << "not supported by this processor";

    const auto& kernels = kernelsFor (GetParam());
    constexpr int history = 64, count = 64, stride = 512;
    std::vector<float> signal ((size_t) (4 * stride));
    juce::Random rng (5);
    for (auto& v : signal)
        v = rng.nextFloat() * 2.0f - 1.0f;

    for (const auto* shapes : { standardUpShapes, standardDownShapes })
    {
        HalfBandBranch branches[3];
        for (int b = 0; b < 3; ++b)
        {
            const auto& s = shapes[b];
            auto& branch = branches[b];
            // Each plane starts 64 samples into its own stretch, so a negative shift still reads
            // valid signal. Plane 0 begins at 64 and plane 1 at 64 + 160 = 224.
            for (int k = 0; k < s.planes; ++k)
                branch.base[k] = signal.data() + history + k * (history + count + 32);
            auto at = [&] (int o) { return branch.base[s.planeOf (o)] + s.shiftOf (o); };
            branch.taps = s.pairs;
            for (int j = 0; j < s.pairs; ++j)
            {
                // One coefficient serves both taps of a pair. Random values make a mixed-up pair
                // change the sum.
                branch.coefficient[j] = rng.nextFloat() - 0.5f;
                branch.older[j] = at (s.older (j));
                branch.newer[j] = at (s.newer (j));
            }
            branch.centre = s.centre ? at (s.middle()) : nullptr;
            branch.centreCoefficient = 0.5f;
        }

        for (int channels = 1; channels <= 2; ++channels)
        {
            // Both buffers start at zero and are compared whole, so a stray write by only one of
            // the kernels is caught as well as a wrong sum.
            std::vector<float> general ((size_t) (3 * 2 * stride)), fixed (general.size());
            BranchPass pass { { &branches[0], &branches[1], &branches[2] }, {}, 3, channels, stride };
            for (int b = 0; b < 3; ++b)
                pass.out[b] = general.data() + 2 * b * stride;
            kernels.branch (pass, 3, count);

            // Only the shape and the output pointers change between the two calls; branches,
            // signal and count stay the same.
            pass.shape = shapes == standardUpShapes ? PassShape::standardUp : PassShape::standardDown;
            for (int b = 0; b < 3; ++b)
                pass.out[b] = fixed.data() + 2 * b * stride;
            kernels.branch (pass, 3, count);

            EXPECT_EQ (fixed, general) << (shapes == standardUpShapes ? "up" : "down") << ", channels " << channels;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, HalfBandOversamplerPaths, ::testing::Values (VectorPath::scalar, VectorPath::sse2, VectorPath::avx2),
                          [] (const ::testing::TestParamInfo<VectorPath>& p) { return std::string (vectorPathName (p.param)); });
