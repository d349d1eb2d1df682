/*
 * Drives SornEngine through its public calls and checks the samples, smoothers and meters that
 * result. The usual order is setParameters and prepare, then blocks rendered in place, then a look
 * at the output or at getMeters. Many tests start from transparentParams and switch on one stage
 * at a time, so that the expected figure can be worked out by hand from a steady sine, a constant
 * level or a single impulse. The reduction reading is a peak that holds until it is taken, so
 * tests after a steady or releasing value take it once to empty it before they measure.
 */
#include "EngineTestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace enginetest;

namespace
{
constexpr double rate = 48000.0;

// Largest gain reduction over the samples from `from` to the end of the signal.
float grPeakFrom (SornEngine& engine, Signal& signal, int from, int blockLength = 480)
{
    const int channels = (int) signal.size();
    const int length = (int) signal[0].size();

    for (int start = 0; start < length; start += blockLength)
    {
        // Taking the peak empties it, so the attack before `from` does not count. `from` must be a
        // multiple of blockLength: 72000 is block 150 of 480 samples, but a value between two
        // block starts would never match and the whole signal would be measured.
        if (start == from)
            engine.getMeters().takeGainReductionDb();
        float* ptrs[2] = { signal[0].data() + start, channels > 1 ? signal[1].data() + start : nullptr };
        engine.process (ptrs, channels, std::min (blockLength, length - start));
    }

    return engine.getMeters().takeGainReductionDb();
}

Signal steadyDc (float value, int length, int channels = 2)
{
    return Signal ((size_t) channels, std::vector<float> ((size_t) length, value));
}
} // namespace

TEST (SornEngine, StartsAtTheDefaults)
{
    SornEngine engine;
    EXPECT_EQ (engine.getSampleRate(), 48000.0);
    const auto& p = engine.getParameters();
    EXPECT_FLOAT_EQ (p.press, 0.45f);
    EXPECT_FLOAT_EQ (p.makeupDb, 6.0f);
    EXPECT_EQ (p.character, 0);
    EXPECT_FLOAT_EQ (p.warmth, 0.3f);
    EXPECT_FLOAT_EQ (p.mix, 1.0f);
    EXPECT_TRUE (p.hpfOn);
    // Until prepare runs, the smoothers sit at neutral values and not at those of the record:
    // makeup is a gain of 1 although the record asks for 6 dB, and warmth is 0 although it asks
    // for 0.3.
    EXPECT_EQ (engine.getMakeupGain().getCurrentValue(), 1.0f);
    EXPECT_EQ (engine.getOutputGain().getCurrentValue(), 1.0f);
    EXPECT_EQ (engine.getMixAmount().getCurrentValue(), 0.0f);
    EXPECT_EQ (engine.getWarmthAmount().getCurrentValue(), 0.0f);
    EXPECT_EQ (engine.getMeters().getInputPeak(), 0.0f);
    EXPECT_EQ (engine.getMeters().getOutputPeak(), 0.0f);
    EXPECT_EQ (engine.getMeters().getGainReductionDb(), 0.0f);
}

TEST (SornEngine, PrepareCorrectsChannelsAndBlockSize)
{
    struct Case { double rate; int channels; int block; int expectedChannels; int expectedBlock; };
    const Case cases[] = {
        { 44100.0, 1, 8, 1, 16 },
        { 96000.0, 6, 1024, 2, 1024 },
        { 48000.0, 0, 0, 1, 16 },
        { 48000.0, -3, -5, 1, 16 },
        { 8000.0, 2, 16, 2, 16 },
    };

    for (const auto& c : cases)
    {
        SornEngine engine;
        engine.prepare (c.rate, c.channels, c.block);
        EXPECT_EQ (engine.getSampleRate(), c.rate);
        // The channel count is held within 1 to 2 and the block size is at least 16, so 6 channels
        // become 2, -3 become 1, and a block of 8 becomes 16.
        EXPECT_EQ (engine.getNumChannels(), c.expectedChannels) << c.channels;
        EXPECT_EQ (engine.getMaxBlockSize(), c.expectedBlock) << c.block;
    }
}

TEST (SornEngine, UnusableSampleRateKeepsThePreviousOne)
{
    for (double bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SornEngine engine;
        engine.prepare (44100.0, 2, 64);
        engine.prepare (bad, 2, 64);
        EXPECT_EQ (engine.getSampleRate(), 44100.0);

        // Rendering after the rejected call shows that the engine is still usable and not merely
        // reporting the old rate.
        Signal s { sine (1000.0, 0.5f, 4096, 44100.0), sine (500.0, 0.5f, 4096, 44100.0) };
        run (engine, s, 64);
        EXPECT_TRUE (std::isfinite (s[0].back()));
        // Only the second half is measured, well past the latency and the filters' start.
        EXPECT_GT (peakOf (s[0], 2048, 4096), 0.1f);
    }
}

TEST (SornEngine, LatencyIsThirtyEightSamplesAtEveryRate)
{
    for (double r : { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 })
    {
        SornEngine engine;
        engine.prepare (r, 2, 512);
        // The delay is a fixed number of samples, so its duration changes with the rate: 38
        // samples last 4.75 ms at 8 kHz and about 0.2 ms at 192 kHz.
        EXPECT_FLOAT_EQ (engine.getLatencyInSamples(), 38.0f) << r;
    }
}

TEST (SornEngine, PrepareStartsSmoothersAtTheRecordWithoutARamp)
{
    SornEngine engine;
    EngineParams p;
    p.makeupDb = 12.0f;
    p.outputDb = -6.0f;
    p.mix = 0.5f;
    p.warmth = 0.7f;
    // The record is set before prepare, which then puts each smoother straight on its target. Set
    // afterwards, the same values would be reached through ramps.
    engine.setParameters (p);
    engine.prepare (44100.0, 2, 256);

    EXPECT_FLOAT_EQ (engine.getMakeupGain().getCurrentValue(), std::pow (10.0f, 0.6f));
    EXPECT_FLOAT_EQ (engine.getOutputGain().getCurrentValue(), std::pow (10.0f, -0.3f));
    EXPECT_FLOAT_EQ (engine.getMixAmount().getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ (engine.getWarmthAmount().getCurrentValue(), 0.7f);
    EXPECT_FALSE (engine.getMakeupGain().isSmoothing() || engine.getOutputGain().isSmoothing()
                  || engine.getMixAmount().isSmoothing() || engine.getWarmthAmount().isSmoothing());

    // 30 ms ramps: floor(44100 x 0.03) = 1323 steps.
    p.mix = 1.0f;
    engine.setParameters (p);
    // The ramp counts samples, not blocks. These 1322 samples leave exactly one step, which the
    // single sample of the next signal uses up.
    Signal most = steadyDc (0.1f, 1322);
    run (engine, most, 256);
    EXPECT_TRUE (engine.getMixAmount().isSmoothing());
    Signal last = steadyDc (0.1f, 1);
    run (engine, last, 256);
    EXPECT_FALSE (engine.getMixAmount().isSmoothing());
}

// The record is the engine's one way in: it forms the ramps' targets and the
// tone bands' gains itself.
TEST (SornEngine, SetParametersFormsTheTargetsAndToneGains)
{
    struct Case { float makeupDb, outputDb, mix, warmth, tone, highDb, lowDb; };
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 12.0f, -6.0f, 0.4f, 0.55f, 5.0f, 3.0f, -3.0f },   // 1.2 dB of tilt per step, split between the bands
        { -3.5f, 6.0f, 0.0f, 1.0f, -2.5f, -1.5f, 1.5f },
        { 6.0f, 0.0f, 0.3f, 0.3f, 9.0f, 3.0f, -3.0f },      // the tilt stops at 5 steps
    };

    for (const auto& c : cases)
    {
        SornEngine engine;
        engine.prepare (48000.0, 2, 256);
        EngineParams p;
        p.makeupDb = c.makeupDb;
        p.outputDb = c.outputDb;
        p.mix = c.mix;
        p.warmth = c.warmth;
        p.tone = c.tone;
        engine.setParameters (p);

        // No block has been processed yet, so the targets have to be in place as soon as
        // setParameters returns.
        EXPECT_FLOAT_EQ (engine.getMakeupGain().getTargetValue(), std::pow (10.0f, c.makeupDb / 20.0f)) << c.makeupDb;
        EXPECT_FLOAT_EQ (engine.getOutputGain().getTargetValue(), std::pow (10.0f, c.outputDb / 20.0f)) << c.outputDb;
        EXPECT_FLOAT_EQ (engine.getMixAmount().getTargetValue(), c.mix);
        EXPECT_FLOAT_EQ (engine.getWarmthAmount().getTargetValue(), c.warmth);
        // The band gains are kept as gain minus one, so 0 means no change. Tone 5 gives 5 x 0.6 =
        // 3 dB, stored as about 0.4125 for the high band and -0.2921 for the low one. Adding 1
        // restores the factor before the conversion to dB.
        EXPECT_NEAR (20.0 * std::log10 (1.0 + engine.getToneHighGainMinusOne()), c.highDb, 1e-4) << c.tone;
        EXPECT_NEAR (20.0 * std::log10 (1.0 + engine.getToneLowGainMinusOne()), c.lowDb, 1e-4) << c.tone;
    }
}

TEST (SornEngine, WarmthZeroLeavesOnlyTheOversampler)
{
    SornEngine engine;
    prepareWith (engine, transparentParams(), rate, 2, 512);

    // The second argument is the number of doubling stages, so 2 means 4x. The last argument keeps
    // juce from adding a delay that would round the latency to whole samples, which would shift
    // this signal against the engine's.
    juce::dsp::Oversampling<float> alone (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    alone.initProcessing (512);

    const int length = 4096;
    Signal s { sine (1000.0, 0.4f, length, rate), sine (2500.0, 0.3f, length, rate) };
    Signal expected = s;
    // The jump at a single sample adds high frequencies, so the filters are compared on more than
    // two low sines. It must go into both copies.
    s[0][100] = expected[0][100] = 0.4f;

    for (int start = 0; start < length; start += 512)
    {
        float* ptrs[2] = { expected[0].data() + start, expected[1].data() + start };
        juce::dsp::AudioBlock<float> block (ptrs, 2, 512);
        alone.processSamplesUp (block);
        alone.processSamplesDown (block);
    }

    run (engine, s, 512);

    // Our half-band stages use juce's coefficients; fused multiply-adds round differently.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (s[(size_t) c][(size_t) i], expected[(size_t) c][(size_t) i], 1e-6f) << c << " " << i;
}

TEST (SornEngine, ProcessedSignalIsDelayedByTheLatency)
{
    SornEngine engine;
    prepareWith (engine, transparentParams(), rate, 1, 512);
    Signal s { std::vector<float> (1024, 0.0f) };
    s[0][100] = 0.4f;
    run (engine, s, 512);

    // The comparison is by magnitude because the filters ring on both sides of zero. The impulse
    // at sample 100 must peak 38 samples later, at 138.
    const auto peak = std::max_element (s[0].begin(), s[0].end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (peak - s[0].begin(), 138);
}

TEST (SornEngine, MixZeroPassesTheDrySignalWhateverTheReduction)
{
    auto render = [] (float press, float mix)
    {
        SornEngine engine;
        auto p = transparentParams();
        p.press = press;
        p.mix = mix;
        p.makeupDb = 9.0f;
        p.hpfOn = true;
        p.tone = 3.0f;
        prepareWith (engine, p, rate, 2, 256);
        Signal s = vocalLike (24000, rate);
        run (engine, s, 256);
        return s;
    };

    // Within each pair only press differs. At mix 0 the strongest and the weakest setting must
    // give identical samples, and the second pair shows that the same change does alter the output
    // at mix 1, so the first equality is not just a lack of compression.
    EXPECT_EQ (render (1.0f, 0.0f), render (0.0f, 0.0f));
    EXPECT_NE (render (1.0f, 1.0f), render (0.0f, 1.0f));
}

TEST (SornEngine, OutputGainFollowsAGeometricRampOfThirtyMilliseconds)
{
    SornEngine engine;
    prepareWith (engine, transparentParams(), rate, 2, 512);
    // 4096 samples let the filters settle, so the last one is a steady level that the ramp can be
    // measured against.
    Signal warmUp = steadyDc (0.25f, 4096);
    run (engine, warmUp, 512);
    const float steady = warmUp[0].back();

    auto p = transparentParams();
    p.outputDb = 12.0f;
    engine.setParameters (p);
    Signal s = steadyDc (0.25f, 2048);
    run (engine, s, 512);

    // 12 dB is a factor of 10^0.6, divided into 48000 x 0.03 = 1440 equal ratios of about 1.00096
    // each.
    const double ratio = std::pow (10.0, 0.6 / 1440.0);
    // The first sample already carries one step, so the full gain is reached at index 1439 and
    // index 1438 is one ratio short of it. The step shows without delay because this gain acts
    // after the oversampler.
    EXPECT_NEAR (s[0][0] / steady, ratio, 1e-5);
    for (int i = 1; i < 1440; ++i)
        ASSERT_NEAR (s[0][(size_t) i] / s[0][(size_t) i - 1], ratio, 1e-5) << i;

    EXPECT_NEAR (s[0][1439] / steady, std::pow (10.0, 0.6), 1e-4);
    EXPECT_NEAR (s[0][1438] / steady, std::pow (10.0, 0.6) / ratio, 1e-4);
    // Once the ramp is over the gain is constant, so the samples are exactly equal and not just
    // close.
    EXPECT_EQ (s[0][1440], s[0][2000]);
    EXPECT_EQ (s[0], s[1]); // every channel sees the same ramp
}

TEST (SornEngine, MixFollowsAStraightRampOfThirtyMilliseconds)
{
    SornEngine engine;
    auto p = transparentParams();
    // 12 dB of makeup sets the wet level at about 3.98 times the dry one, so the mix position can
    // be read directly from a constant signal.
    p.makeupDb = 12.0f;
    p.mix = 0.0f;
    prepareWith (engine, p, rate, 2, 512);
    Signal warmUp = steadyDc (0.25f, 4096);
    run (engine, warmUp, 512);
    const float dry = warmUp[0].back();

    p.mix = 1.0f;
    engine.setParameters (p);
    Signal s = steadyDc (0.25f, 2048);
    run (engine, s, 512);

    // The mix acts before the oversampler: the straight ramp appears 38 samples later.
    const float wet = dry * std::pow (10.0f, 0.6f);
    const float step = (wet - dry) / 1440.0f;
    // The loop leaves out about 20 samples at each end of the ramp, where the oversampler's
    // filters round off the corners. Index i shows step i + 1 - 38, so index 60 shows step 23.
    for (int i = 60; i < 1440 + 38 - 20; ++i)
        ASSERT_NEAR (s[0][(size_t) i], dry + step * (float) (i + 1 - 38), 1e-5f) << i;
    EXPECT_NEAR (s[0][2047], wet, 1e-5f);
}

TEST (SornEngine, StereoChannelsShareOneGainReduction)
{
    // Each channel takes a turn as the loud one, so a detector that listened to one side only
    // would fail.
    for (int loud : { 0, 1 })
    {
        SornEngine engine;
        auto p = transparentParams();
        p.press = 0.8f;
        p.hpfOn = true;
        p.character = 2;
        prepareWith (engine, p, rate, 2, 256);

        const auto tone = sine (700.0, 0.7f, 24000, rate);
        Signal s (2, tone);
        for (auto& v : s[(size_t) (1 - loud)])
            v *= 0.01f;
        run (engine, s, 256);

        // Both channels carry the same waveform 40 dB apart. One shared gain keeps that ratio of
        // 0.01 in every sample, while separate gains would reduce the loud side alone and bring
        // the two closer together.
        for (size_t i = 0; i < tone.size(); ++i)
            ASSERT_NEAR (s[(size_t) (1 - loud)][i], 0.01f * s[(size_t) loud][i], 2e-6f) << i;

        // The quiet channel alone would pass unreduced.
        EXPECT_LT (rmsOf (s[(size_t) loud], 12000, 24000), 0.2 * rmsOf (tone, 12000, 24000));
    }
}

TEST (SornEngine, SideChainHighPassIgnoresRumble)
{
    auto steadyGr = [] (double hz)
    {
        SornEngine engine;
        auto p = transparentParams();
        p.press = 0.45f;
        prepareWith (engine, p, rate, 1, 480);
        Signal s { sine (hz, 0.5f, 96000, rate) };
        return grPeakFrom (engine, s, 72000);
    };

    const float at1k = steadyGr (1000.0);
    const float at30 = steadyGr (30.0);
    // An amplitude of 0.5 is -6.02 dBFS, which is 12.88 dB above the threshold of -18.9 that
    // belongs to press 0.45. Two thirds of that is a reduction of 8.59 dB.
    EXPECT_NEAR (at1k, (-6.02f + 18.9f) * 2.0f / 3.0f, 0.2f);
    EXPECT_LT (at30, at1k - 6.0f);
}

TEST (SornEngine, SteadyReductionOfEachCharacter)
{
    struct Case { int character; float overDb; float expectedGr; };
    // Above the knee the reduction is the overshoot times the slope: 10 dB gives 6.667 at 2/3 and
    // 7.5 at 3/4, and 6 dB gives 5.5 at 11/12. Right at the threshold, character 0 with its 10 dB
    // knee gives 2/3 x 5 x 5 / 20 = 0.833, and 5 dB below it the knee starts from 0. Character 7
    // lies outside the range and behaves like 0.
    const Case cases[] = { { 0, 10.0f, 6.667f }, { 0, 0.0f, 0.833f }, { 0, -5.0f, 0.0f },
                           { 1, 10.0f, 7.5f }, { 2, 6.0f, 5.5f }, { 7, 10.0f, 6.667f } };

    for (const auto& c : cases)
    {
        SornEngine engine;
        auto p = transparentParams();
        p.press = 0.45f;
        p.character = c.character;
        prepareWith (engine, p, rate, 2, 480);
        // The level is placed relative to the threshold for press 0.45: 10 dB over is -8.9 dBFS,
        // an amplitude of about 0.359.
        const float amplitude = std::pow (10.0f, (-18.9f + c.overDb) / 20.0f);
        // The signal lasts 4 s and only the last second is measured, when the envelopes have
        // settled.
        Signal s (2, sine (1000.0, amplitude, 192000, rate));
        EXPECT_NEAR (grPeakFrom (engine, s, 144000), c.expectedGr, 0.12f) << c.character << " " << c.overDb;
    }
}

TEST (SornEngine, SmoothReleasesInTwoStagesAfterSustainedCompression)
{
    SornEngine engine;
    auto p = transparentParams();
    p.press = 0.45f;
    // Blocks of 48 samples last 1 ms at this rate, so one take per block gives a release curve
    // with a point for every millisecond.
    prepareWith (engine, p, rate, 1, 48);
    // 2 s at 10 dB over the threshold charge the slow envelope, without which there would be no
    // second stage to see.
    Signal loud { sine (1000.0, std::pow (10.0f, -8.9f / 20.0f), 96000, rate) };
    run (engine, loud, 48);

    std::vector<float> gr;
    Signal block { std::vector<float> (48, 0.0f) };
    // Empties the peak held since the loud part, which would otherwise end up in the first entry.
    engine.getMeters().takeGainReductionDb();
    for (int i = 0; i < 2000; ++i)
    {
        // The previous run wrote its output into the block, so it has to be silenced again before
        // it serves as input.
        std::fill (block[0].begin(), block[0].end(), 0.0f);
        run (engine, block, 48);
        gr.push_back (engine.getMeters().takeGainReductionDb());
    }

    // 1 ms per entry. Fast stage: within 100 ms more than half of the reduction is gone...
    EXPECT_GT (gr[0], 6.0f);
    EXPECT_LT (gr[100], 0.6f * 6.7f);
    // ...then 0.6 x the slow envelope decays with 1.8 s.
    EXPECT_NEAR (gr[1500] / gr[500], std::exp (-1.0f / 1.8f), 0.01f);
    // The slow share starts at about 0.6 x 6.6 = 3.96 dB, and after 0.5 s a factor of 0.757 leaves
    // about 3.0 dB.
    EXPECT_NEAR (gr[500], 0.6f * 6.6f * std::exp (-0.5f / 1.8f), 0.15f);
}

TEST (SornEngine, VocalHighPassAndToneResponses)
{
    // At 1400 Hz each band passes 1/sqrt(2) of its gain, at right angles to the other. With gains
    // of 1.4125 and 0.7079 the sum has the length sqrt((1.995 + 0.501) / 2) = 1.117, or 0.963 dB,
    // and swapping the bands by the sign of tone changes nothing.
    struct Case { bool hpf; float tone; double hz; double expectedDb; double tolerance; };
    const Case cases[] = {
        { true, 0.0f, 40.0, -12.3, 0.3 },
        { true, 0.0f, 1000.0, 0.0, 0.05 },
        { false, 0.0f, 40.0, 0.0, 0.05 },
        { false, 5.0f, 100.0, -2.935, 0.03 },  // almost -3 dB
        { false, 5.0f, 10000.0, 2.954, 0.03 }, // almost +3 dB
        { false, -5.0f, 100.0, 2.984, 0.03 },
        { false, -5.0f, 10000.0, -2.821, 0.03 },
        { false, 5.0f, 1400.0, 0.963, 0.03 },  // both bands at -3 dB, 90 degrees apart
        { false, -5.0f, 1400.0, 0.963, 0.03 },
        { false, 1.0f, 100.0, -0.593, 0.03 },  // 0.6 dB per step on each side
        { false, 1.0f, 10000.0, 0.585, 0.03 },
        { false, 0.0f, 10000.0, 0.0, 0.05 },
    };

    for (const auto& c : cases)
    {
        SornEngine engine;
        auto p = transparentParams();
        p.hpfOn = c.hpf;
        p.tone = c.tone;
        prepareWith (engine, p, rate, 1, 512);
        EXPECT_NEAR (sineGainDb (engine, c.hz, 0.1f, rate), c.expectedDb, c.tolerance)
            << "hpf " << c.hpf << " tone " << c.tone << " at " << c.hz << " Hz";
    }
}

TEST (SornEngine, ProcessesOnlyThePreparedChannelsAndBlockLength)
{
    SornEngine engine;
    prepareWith (engine, transparentParams(), rate, 1, 64);

    Signal s { std::vector<float> (100, 0.3f), std::vector<float> (100, 0.3f) };
    float* ptrs[2] = { s[0].data(), s[1].data() };
    // The call offers more than was prepared, 2 channels and 100 samples against 1 and 64. The
    // surplus must be neither processed nor cleared.
    engine.process (ptrs, 2, 100);

    EXPECT_EQ (s[1], std::vector<float> (100, 0.3f)); // second channel untouched
    for (int i = 64; i < 100; ++i)
        EXPECT_EQ (s[0][(size_t) i], 0.3f) << i;      // beyond the prepared length untouched
    // The first sample must change, because with the latency the input level has not yet come
    // through.
    EXPECT_NE (s[0][0], 0.3f);

    engine.process (ptrs, 0, 100);
    engine.process (ptrs, 1, 0);
    EXPECT_EQ (s[0][64], 0.3f);
}

TEST (SornEngine, MetersPublishBlockMaximaAndTheReductionPeak)
{
    SornEngine engine;
    auto p = transparentParams();
    p.press = 0.45f;
    prepareWith (engine, p, rate, 2, 256);

    // Above full scale is reported as it is.
    Signal s (2, std::vector<float> (256, 0.0f));
    // The peak is negative and on the second channel only, so the meter has to use magnitudes and
    // look at both channels.
    s[1][10] = -1.5f;
    run (engine, s, 256);
    EXPECT_FLOAT_EQ (engine.getMeters().getInputPeak(), 1.5f);
    EXPECT_FLOAT_EQ (engine.getMeters().getOutputPeak(), std::max (peakOf (s[0], 0, 256), peakOf (s[1], 0, 256)));

    const float firstPeak = engine.getMeters().getGainReductionDb();
    EXPECT_GT (firstPeak, 1.0f);

    // Without a reader the peak holds across blocks; a quieter block does not lower it.
    for (int i = 0; i < 50; ++i)
    {
        // The signal is built anew each time because run overwrites it.
        Signal quiet (2, sine (1000.0, 0.05f, 256, rate));
        run (engine, quiet, 256);
        EXPECT_GE (engine.getMeters().getGainReductionDb(), firstPeak);
    }
    // Unlike the reduction, the input peak is not held: the last block's 0.05 has replaced the
    // 1.5.
    EXPECT_FLOAT_EQ (engine.getMeters().getInputPeak(), 0.05f);

    // A reader taking it twice gets the peak, then 0.
    EXPECT_GE (engine.getMeters().takeGainReductionDb(), firstPeak);
    EXPECT_EQ (engine.getMeters().takeGainReductionDb(), 0.0f);

    // The next block folds in only its own (releasing) reduction.
    Signal silence (2, std::vector<float> (256, 0.0f));
    run (engine, silence, 256);
    EXPECT_EQ (engine.getMeters().getInputPeak(), 0.0f);
    EXPECT_GE (engine.getMeters().getGainReductionDb(), 0.0f);
    EXPECT_LT (engine.getMeters().getGainReductionDb(), firstPeak);

    // Silence long enough for every tail gives an output peak of 0.
    for (int i = 0; i < 400; ++i)
    {
        Signal more (2, std::vector<float> (256, 0.0f));
        run (engine, more, 256);
    }
    EXPECT_EQ (engine.getMeters().getOutputPeak(), 0.0f);

    // Preparing leaves the published values alone.
    engine.getMeters().takeGainReductionDb();
    // The take above emptied the reduction peak. Otherwise a larger value already held there could
    // hide the 3 dB published here.
    engine.getMeters().publish (0.7f, 0.0f, 3.0f);
    engine.prepare (44100.0, 2, 128);
    EXPECT_EQ (engine.getMeters().getGainReductionDb(), 3.0f);
    EXPECT_EQ (engine.getMeters().getInputPeak(), 0.7f);
}

TEST (SornEngine, NonFiniteInputDoesNotPoisonTheEngine)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };

    for (float value : bad)
    {
        SornEngine poisoned, clean;
        prepareWith (poisoned, EngineParams(), rate, 2, 256);
        prepareWith (clean, EngineParams(), rate, 2, 256);

        Signal a = vocalLike (4096, rate);
        Signal b = a;
        a[0][300] = value;
        a[1][301] = value;
        a[1][302] = value;
        // The second engine gets zeros where the first gets bad samples, and the outputs must then
        // be identical. That comparison also fails if a NaN stays in the output, since NaN is not
        // equal even to itself.
        b[0][300] = b[1][301] = b[1][302] = 0.0f;

        run (poisoned, a, 256);
        run (clean, b, 256);

        // Bad samples count as silence: everything else is processed as usual.
        EXPECT_EQ (a, b) << value;
        EXPECT_TRUE (std::isfinite (poisoned.getMeters().getInputPeak()));
        EXPECT_TRUE (std::isfinite (poisoned.getMeters().getOutputPeak()));
        EXPECT_TRUE (std::isfinite (poisoned.getMeters().getGainReductionDb()));
    }
}

TEST (SornEngine, OverflowingInputIsDroppedAndTheEngineRecovers)
{
    // The float range ends near 3.4e38. 1e30 leaves ample room for gains and filter sums, but 3e38
    // overflows with any factor above about 1.13.
    for (float huge : { 1e30f, 3e38f, -3e38f })
    {
        SornEngine engine;
        prepareWith (engine, EngineParams(), rate, 2, 256);

        Signal s = vocalLike (256, rate);
        std::fill (s[0].begin() + 10, s[0].begin() + 200, huge);
        run (engine, s, 256);
        for (const auto& channel : s)
            for (float v : channel)
                ASSERT_TRUE (std::isfinite (v)) << huge;

        // The same engine goes on with an ordinary signal for one second, so anything non-finite
        // left in its state would show here.
        Signal next = vocalLike (48000, rate);
        run (engine, next, 256);
        for (const auto& channel : next)
            for (float v : channel)
                ASSERT_TRUE (std::isfinite (v)) << huge;

        // The level is checked only for the values that overflow. After 1e30 the state is kept,
        // and envelopes charged by that level may still hold the gain down.
        if (std::abs (huge) > 1e38f) // overflowed inside: the engine started clean
        {
            EXPECT_GT (peakOf (next[0], 24000, 48000), 0.05f);
        }
        EXPECT_TRUE (std::isfinite (engine.getMeters().getOutputPeak()));
        EXPECT_TRUE (std::isfinite (engine.getMeters().getGainReductionDb()));
    }
}
