/*
 * Feeds one signal to SornEngine and to PlainEngine block by block, in place, then compares the
 * two outputs sample by sample and, in the main test, the meters after each block. The function
 * automated turns the time at a block's start into a full set of controls, and both sides get them
 * before they process that block, so a change lands on the same sample in both. The engine takes
 * its settings through setParameters, the plain one through its fields and smoothers. The second
 * test sets two smoothers directly instead, without a ramp. Vector paths the processor lacks are
 * passed over.
 */
#include "EngineTestSupport.h"
#include "PlainEngine.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace enginetest;

namespace
{
struct Scenario
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    int channels;
    std::vector<int> blocks; // cycled through
    double sampleRate;
    int character;
    float warmth;
};

// Every control moves at some point, most of them while others still ramp.
EngineParams automated (const Scenario& sc, double seconds)
{
    EngineParams p;
    p.character = sc.character;
    p.warmth = sc.warmth;
    // Stages of a quarter second: 0.8 s gives stage 3. As p starts afresh on every call, a control
    // that the current case doesn't set goes back to its default or to the scenario's value, which
    // is a move as well.
    const int phase = (int) (seconds / 0.25);

    switch (phase % 8)
    {
        case 1: p.press = 0.9f; p.makeupDb = 12.0f; p.tone = 5.0f; break;
        case 2: p.mix = 0.3f; p.outputDb = -9.0f; p.hpfOn = false; p.warmth = 1.0f; break;
        case 3: p.character = (sc.character + 1) % 3; p.tone = -5.0f; p.warmth = 0.0f; break;
        case 4: p.press = 0.1f; p.outputDb = 6.0f; p.warmth = 0.0f; break;
        case 5: p.character = 2; p.press = 1.0f; p.warmth = 0.7f; p.mix = 0.8f; break;
        case 6: p.hpfOn = false; p.makeupDb = -3.0f; p.warmth = 0.0004f; break;
        default: break;
    }
    return p;
}

class EngineAgainstPlain : public ::testing::TestWithParam<std::tuple<Scenario, VectorPath>>
{
};

TEST_P (EngineAgainstPlain, SameOutputWithinRounding)
{
    const auto& [sc, path] = GetParam();
    if (! vectorPathAvailable (path))
        GTEST_SKIP() << "not supported by this processor";

    // 2.2 s reaches stage 8, which wraps to 0, so the run passes through all the cases and returns
    // to the initial settings.
    const int length = (int) (sc.sampleRate * 2.2);
    const int maxBlock = *std::max_element (sc.blocks.begin(), sc.blocks.end());
    const EngineParams initial = automated (sc, 0.0);

    SornEngine engine;
    engine.limitVectorPath (path);
    prepareWith (engine, initial, sc.sampleRate, sc.channels, maxBlock);
    PlainEngine plain;
    plain.params = initial;
    plain.prepare (sc.sampleRate, sc.channels, maxBlock);

    Signal input = vocalLike (length, sc.sampleRate, 11);
    // vocalLike returns two channels; a mono scenario keeps the left one.
    input.resize ((size_t) sc.channels);
    for (auto& channel : input)
        for (auto& v : channel)
            v *= 1.6f; // into the saturation's bend
    Signal ours = input, theirs = input;

    float worst = 0.0f, peak = 0.0f, worstGr = 0.0f;
    size_t next = 0;

    for (int start = 0; start < length;)
    {
        // The last block is cut to what is left, so start ends exactly on length and the pointers
        // stay inside the data.
        const int n = std::min (sc.blocks[next++ % sc.blocks.size()], length - start);
        const auto p = automated (sc, start / sc.sampleRate);
        applyParams (engine, p);
        plain.params = p;
        // The engine derives its targets from the record; here the plain smoothers get them by
        // hand, with dB turned into gain: 12 dB becomes about 3.98.
        setSmootherTarget (plain.makeupGain, fromDb (p.makeupDb));
        setSmootherTarget (plain.outputGain, fromDb (p.outputDb));
        setSmootherTarget (plain.mixAmount, p.mix);
        setSmootherTarget (plain.warmthAmount, p.warmth);
        // Copied from the engine, not worked out again: this test compares how the tone gains are
        // applied, not how they are derived.
        plain.toneHighGainMinusOne = engine.toneHighGainMinusOne;
        plain.toneLowGainMinusOne = engine.toneLowGainMinusOne;

        float* e[2] = { ours[0].data() + start, sc.channels > 1 ? ours[1].data() + start : nullptr };
        float* r[2] = { theirs[0].data() + start, sc.channels > 1 ? theirs[1].data() + start : nullptr };
        engine.process (e, sc.channels, n);
        plain.process (r, sc.channels, n);

        // The input peak must match to the bit, while the output peak may differ by rounding.
        EXPECT_EQ (engine.inputPeak.load(), plain.inputPeak.load());
        EXPECT_NEAR (engine.outputPeak.load(), plain.outputPeak.load(), 1e-5f);
        // exchange reads and clears both meters, so a large reduction in one block can't hide a
        // difference in a later one.
        worstGr = std::max (worstGr, std::abs (engine.grPeakDb.exchange (0.0f) - plain.grPeakDb.exchange (0.0f)));
        start += n;
    }

    for (int c = 0; c < sc.channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            worst = std::max (worst, std::abs (ours[(size_t) c][(size_t) i] - theirs[(size_t) c][(size_t) i]));
            peak = std::max (peak, std::abs (theirs[(size_t) c][(size_t) i]));
        }

    // Two silent outputs would agree perfectly; this makes sure there was a signal to compare.
    EXPECT_GT (peak, 0.5f);
    EXPECT_LE (worst, 1e-5f) << sc.name << " on " << vectorPathName (path) << ": largest difference " << worst;
    EXPECT_LE (worstGr, 1e-3f);
    std::ostringstream largest;
    largest << worst;
    RecordProperty ("largest_difference", largest.str());
}

const Scenario scenarios[] = {
    { "StereoOddBlocks", 2, { 480, 7, 1, 333, 64, 512 }, 48000.0, 0, 0.3f },
    { "StereoPunch", 2, { 512 }, 48000.0, 1, 0.3f },
    { "StereoLimitFullWarmth", 2, { 64, 17 }, 44100.0, 2, 1.0f },
    { "MonoSmallBlocks", 1, { 16, 5, 3 }, 96000.0, 0, 0.5f },
    { "StereoNoWarmthLowRate", 2, { 100, 31 }, 22050.0, 1, 0.0f },
};

// Make-up and mix that jump between blocks without a ramp (a host setting
// the smoothers directly) are heard from the very next sample, as in the
// plain loops, whatever the block lengths.
TEST (EngineAgainstPlainJumps, MakeupAndMixJumpingWithoutARamp)
{
    const float makeups[] = { 1.0f, 3.5f, 0.5f, 3.5f };
    // Make-up jumps at every third block and mix at every fourth, while the lengths repeat after
    // five. So both kinds of jump meet each block length, the single sample included. The repeated
    // 0.25 sets a value that is already in place.
    const float mixes[] = { 1.0f, 0.25f, 0.25f, 0.0f };
    const int blocks[] = { 64, 13, 200, 1, 64 };
    const int length = 9000;

    for (auto path : { VectorPath::scalar, VectorPath::sse2, VectorPath::avx2 })
    {
        if (! vectorPathAvailable (path))
            continue;
        SCOPED_TRACE (vectorPathName (path));

        SornEngine engine;
        engine.limitVectorPath (path);
        prepareWith (engine, EngineParams {}, 48000.0, 2, 200);
        PlainEngine plain;
        plain.prepare (48000.0, 2, 200);

        Signal ours = vocalLike (length, 48000.0, 3), theirs = ours;
        int k = 0;
        for (int start = 0; start < length; ++k)
        {
            const int n = std::min (blocks[k % 5], length - start);
            // Block 6 takes makeups[2], 0.5. Setting current and target together leaves nothing to
            // ramp, and both engines get the value before the same block.
            if (k % 3 == 0)
                for (auto* smoothers : { &engine.makeupGain, &plain.makeupGain })
                    smoothers->setCurrentAndTargetValue (makeups[(k / 3) % 4]);
            if (k % 4 == 0)
                for (auto* smoothers : { &engine.mixAmount, &plain.mixAmount })
                    smoothers->setCurrentAndTargetValue (mixes[(k / 4) % 4]);

            float* e[2] = { ours[0].data() + start, ours[1].data() + start };
            float* r[2] = { theirs[0].data() + start, theirs[1].data() + start };
            engine.process (e, 2, n);
            plain.process (r, 2, n);
            start += n;
        }

        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (ours[(size_t) c][(size_t) i] - theirs[(size_t) c][(size_t) i]));
        EXPECT_LE (worst, 1e-5f);
    }
}

// Five scenarios on three paths give fifteen tests, named like MonoSmallBlocks followed by the
// path.
INSTANTIATE_TEST_SUITE_P (Paths, EngineAgainstPlain,
                          ::testing::Combine (::testing::ValuesIn (scenarios),
                                              ::testing::Values (VectorPath::scalar, VectorPath::sse2, VectorPath::avx2)),
                          [] (const auto& p)
                          {
                              return std::string (std::get<0> (p.param).name) + "_" + vectorPathName (std::get<1> (p.param));
                          });
} // namespace
