/*
 * Runs one test signal through SornEngine and through a second implementation, ReferenceEngine,
 * and requires both outputs to agree within a small fraction of the signal's peak. A Scenario
 * fixes the layout and the base settings, paramsAt turns it and a time into the settings of one
 * block, and both engines receive these before they process that block. A separate test compares
 * the engine only with itself under different block divisions, where the samples must be
 * identical.
 */
#include "EngineTestSupport.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
struct Scenario
{
    const char* name;
    int channels;
    int blockLength;
    int character;
    float warmth;
    bool automate;
    double sampleRate;
};

// Parameters for the block starting at the given second; automation moves
// every control at some point, including the high-pass switch and the character.
EngineParams paramsAt (const Scenario& sc, double seconds)
{
    EngineParams p;
    p.character = sc.character;
    p.warmth = sc.warmth;

    if (! sc.automate)
        return p;

    // The steps add up instead of replacing each other: at 1.1 s the first three conditions hold,
    // so press 0.8 and mix 0.35 stay in force while tone has gone from 4 to -5.
    if (seconds >= 0.4)
    {
        p.press = 0.8f;
        p.makeupDb = 10.0f;
        p.tone = 4.0f;
    }
    if (seconds >= 0.7)
    {
        p.mix = 0.35f;
        p.outputDb = -7.5f;
        p.hpfOn = false;
        p.warmth = 1.0f - sc.warmth;
    }
    if (seconds >= 1.0)
    {
        p.hpfOn = true;
        // The remainder keeps the character within 0 to 2, so 2 moves on to 0.
        p.character = (sc.character + 1) % 3;
        p.tone = -5.0f;
    }
    if (seconds >= 1.3)
    {
        p.press = 0.2f;
        p.mix = 1.0f;
        p.warmth = 0.0f;
        p.outputDb = 3.0f;
    }
    return p;
}

class EngineAgainstReference : public ::testing::TestWithParam<Scenario>
{
};

TEST_P (EngineAgainstReference, SameOutputOverAMixedSignal)
{
    const auto& sc = GetParam();
    const int length = (int) (sc.sampleRate * 1.6);
    const EngineParams initial = paramsAt (sc, 0.0);

    SornEngine engine;
    prepareWith (engine, initial, sc.sampleRate, sc.channels, sc.blockLength);
    ReferenceEngine reference (sc.sampleRate, sc.channels, sc.blockLength, initial);

    Signal input = vocalLike (length, sc.sampleRate);
    input.resize ((size_t) sc.channels);
    // Both engines write over their buffers, so each needs its own copy.
    Signal fromEngine = input, fromReference = input;

    double worst = 0.0, peak = 0.0;
    float grMax = 0.0f;

    for (int start = 0; start < length; start += sc.blockLength)
    {
        const int n = std::min (sc.blockLength, length - start);
        // Settings change only at block starts. With 1024 samples at 44100 Hz the step at 0.4 s,
        // sample 17640, first acts in the block that starts at 18432.
        const auto p = paramsAt (sc, start / sc.sampleRate);
        applyParams (engine, p);
        reference.setParams (p);

        float* e[2] = { fromEngine[0].data() + start, sc.channels > 1 ? fromEngine[1].data() + start : nullptr };
        float* r[2] = { fromReference[0].data() + start, sc.channels > 1 ? fromReference[1].data() + start : nullptr };
        engine.process (e, sc.channels, n);
        reference.process (r, sc.channels, n);

        for (double gr : reference.gainReductionDb())
            grMax = std::max (grMax, (float) gr);
    }

    for (int c = 0; c < sc.channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            worst = std::max (worst, (double) std::abs (fromEngine[(size_t) c][(size_t) i] - fromReference[(size_t) c][(size_t) i]));
            peak = std::max (peak, (double) std::abs (fromReference[(size_t) c][(size_t) i]));
        }

    EXPECT_GT (grMax, 3.0f) << "the signal must drive the gain cell";
    EXPECT_GT (peak, 0.1);
    // Single against double precision: the slow envelopes' rounding over seconds stays below -60 dB.
    EXPECT_LT (worst, 1e-3 * peak) << sc.name << ": worst difference " << worst << " at peak " << peak;
    // The reduction peak is not taken during the loop, so the meter still holds the maximum of the
    // whole run and can be set against grMax.
    EXPECT_NEAR (engine.getMeters().getGainReductionDb(), grMax, 0.01f * grMax);
}

const Scenario scenarios[] = {
    { "SmoothDefault", 2, 512, 0, 0.3f, false, 48000.0 },
    { "PunchDefault", 2, 512, 1, 0.3f, false, 48000.0 },
    { "LimitDefault", 2, 512, 2, 0.3f, false, 48000.0 },
    { "SmoothNoWarmth", 2, 256, 0, 0.0f, false, 48000.0 },
    { "LimitFullWarmth", 2, 64, 2, 1.0f, false, 48000.0 },
    { "MonoSmallBlocks", 1, 7, 0, 0.3f, false, 44100.0 },
    { "AutomatedSmooth", 2, 480, 0, 0.3f, true, 48000.0 },
    { "AutomatedPunchNoWarmth", 2, 100, 1, 0.0f, true, 96000.0 },
    { "AutomatedLimitMono", 1, 1024, 2, 0.6f, true, 44100.0 },
    { "AutomatedLowRate", 2, 33, 0, 0.3f, true, 8000.0 },
};

// The scenario names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Scenarios, EngineAgainstReference, ::testing::ValuesIn (scenarios),
                          [] (const ::testing::TestParamInfo<Scenario>& scenario) { return std::string (scenario.param.name); });

TEST (EngineAgainstReference, BlockLengthDoesNotChangeTheOutput)
{
    // Constant settings: any block division gives the same samples.
    for (int character : { 0, 1, 2 })
    {
        std::vector<Signal> results;
        for (int block : { 1, 7, 64, 512 })
        {
            EngineParams p;
            p.character = character;
            SornEngine engine;
            // The engine is prepared for 512 samples every time, so the division passed to run is
            // the only thing that differs.
            prepareWith (engine, p, 48000.0, 2, 512);
            Signal s = vocalLike (24000, 48000.0);
            run (engine, s, block);
            results.push_back (s);
        }

        for (size_t k = 1; k < results.size(); ++k)
            EXPECT_EQ (results[k], results[0]) << "character " << character << " division " << k;
    }
}
} // namespace
