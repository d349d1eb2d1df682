/*
 * Compares SornEngine with ReferenceEngine over a table of scenarios, then checks that the
 * engine's output doesn't depend on how the signal is cut into blocks. A scenario yields its
 * controls through paramsAt and its signal through inputFor. Both engines get the same controls
 * before each block and process their own copy in place, while the meters are read once after the
 * block. The whole-signal comparison comes after the loop, because the tolerance is scaled by the
 * reference's peak, which isn't known earlier.
 */
#include "EngineTestSupport.h"
#include "ReferenceEngine.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

using namespace enginetest;

// The engine on each of its paths against the double-precision reference
// model: one row per scenario, every row on the scalar, SSE2 and AVX2 paths.
namespace
{
enum class Moves
{
    none,
    some, // a few controls at a time, the high-pass switch and the character too
    busy, // every control, most of them while others still ramp
};

enum class Source
{
    vocal,      // voiced bursts, gaps, clicks, rumble and noise
    loudVocal,  // the same 4 dB hotter, into the saturation's bend
    brokenVocal, // with an Inf and a NaN from the host
    sine,       // a steady 1 kHz tone
};

// Rows are filled by position, so a field inserted in the middle would shift the values of the
// existing rows. The defaults at the end let a row stop early: one that ends with warmth gets a
// flat tone, full mix, the high-pass on and a press of 0.45.
struct Scenario
{
    const char* name;
    int channels;
    std::vector<int> blocks; // cycled through
    double sampleRate;
    double seconds;
    Source source;
    Moves moves;
    int character;
    float warmth;
    float tone = 0.0f;
    float mix = 1.0f;
    bool hpfOn = true;
    float press = 0.45f;
};

// Controls without a field in the scenario, such as makeupDb and outputDb, keep the defaults of
// EngineParams.
EngineParams settled (const Scenario& sc)
{
    EngineParams p;
    p.character = sc.character;
    p.warmth = sc.warmth;
    p.tone = sc.tone;
    p.mix = sc.mix;
    p.hpfOn = sc.hpfOn;
    p.press = sc.press;
    return p;
}

// The stages add up: later ones overwrite some controls and leave the others where they were. At
// 1.35 s press is 0.2, make-up still 10 dB from the first stage, tone -5, mix 1, output 3 dB,
// warmth 0 and the high-pass on again.
EngineParams someMovesAt (const Scenario& sc, double seconds)
{
    EngineParams p = settled (sc);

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
        // Mirrors the scenario's warmth, so a row that starts with none gets full warmth here, and
        // 0.3 becomes 0.7.
        p.warmth = 1.0f - sc.warmth;
    }
    if (seconds >= 1.0)
    {
        p.hpfOn = true;
        // Steps to the next character and wraps within 0 to 2, so LIMIT goes to SMOOTH.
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

// Unlike someMovesAt, each stage starts again from the settled record. Going from stage 1 to 2 at
// 0.5 s thus moves mix, output, high-pass and warmth while press, make-up and tone travel back.
EngineParams busyMovesAt (const Scenario& sc, double seconds)
{
    EngineParams p = settled (sc);

    switch ((int) (seconds / 0.25) % 8)
    {
        case 1: p.press = 0.9f; p.makeupDb = 12.0f; p.tone = 5.0f; break;
        case 2: p.mix = 0.3f; p.outputDb = -9.0f; p.hpfOn = false; p.warmth = 1.0f; break;
        case 3: p.character = (sc.character + 1) % 3; p.tone = -5.0f; p.warmth = 0.0f; break;
        case 4: p.press = 0.1f; p.outputDb = 6.0f; p.warmth = 0.0f; break;
        case 5: p.character = 2; p.press = 1.0f; p.warmth = 0.7f; p.mix = 0.8f; break;
        case 6: p.hpfOn = false; p.makeupDb = -3.0f; p.warmth = 0.0004f; break; // just below the warmth threshold
        default: break;
    }
    return p;
}

EngineParams paramsAt (const Scenario& sc, double seconds)
{
    switch (sc.moves)
    {
        case Moves::some: return someMovesAt (sc, seconds);
        case Moves::busy: return busyMovesAt (sc, seconds);
        // Leaves the switch for the settled return below.
        case Moves::none: break;
    }
    return settled (sc);
}

// Builds two channels whatever the scenario asks for and cuts them to its count at the end.
Signal inputFor (const Scenario& sc, int length)
{
    Signal s;
    if (sc.source == Source::sine)
        s.assign (2, sine (1000.0, 0.5f, length, sc.sampleRate));
    else
        s = vocalLike (length, sc.sampleRate, sc.source == Source::loudVocal ? 11u : 7u);

    if (sc.source == Source::loudVocal)
        for (auto& channel : s)
            for (auto& v : channel)
                v *= 1.6f;

    if (sc.source == Source::brokenVocal)
    {
        // Both go into the left channel, which mono keeps too. In the 48 kHz row of 1.6 s they
        // fall on samples 25600 and 38400: with blocks of 300 the Inf comes 100 samples into a
        // block and the NaN on the first sample of one.
        s[0][(size_t) length / 3] = std::numeric_limits<float>::infinity();
        s[0][(size_t) length / 2] = std::numeric_limits<float>::quiet_NaN();
    }

    s.resize ((size_t) sc.channels);
    return s;
}

// The engine's meters, read as the editor reads them once per block.
struct Meters
{
    float input, output, reductionDb;
};

// Called once after each block, because the test takes each reading as covering that block alone.
Meters takeMeters (SornEngine& engine)
{
    auto& meters = engine.getMeters();
    return { meters.getInputPeak(), meters.getOutputPeak(), meters.takeGainReductionDb() };
}

// A path and the largest difference to the reference output it may show,
// relative to the output's peak. The slow envelopes' single-precision
// rounding over seconds dominates, below -60 dB on every path; the vector
// paths' own tanh, log and exp and their regrouped sums add little to it.
struct PathRow
{
    VectorPath path;
    double tolerance;
};

const PathRow paths[] = {
    { VectorPath::scalar, 1e-3 },
    { VectorPath::sse2, 1e-3 },
    { VectorPath::avx2, 1e-3 },
};

class EngineAgainstReference : public ::testing::TestWithParam<std::tuple<Scenario, PathRow>>
{
};

TEST_P (EngineAgainstReference, SameOutputAndMetersWithinTheTolerance)
{
    const auto& [sc, row] = GetParam();
    const VectorPath path = row.path;
    if (! vectorPathAvailable (path))
        GTEST_SKIP() << "not supported by this processor";

    const int length = (int) (sc.sampleRate * sc.seconds);
    const int maxBlock = *std::max_element (sc.blocks.begin(), sc.blocks.end());
    const EngineParams initial = paramsAt (sc, 0.0);

    // A new engine for each test, with the path chosen before prepare.
    SornEngine engine;
    engine.limitVectorPath (path);
    prepareWith (engine, initial, sc.sampleRate, sc.channels, maxBlock);
    // limitVectorPath sets a limit, so this confirms that the engine really runs on the path the
    // results are reported for.
    ASSERT_EQ (engine.getVectorPath(), path);
    ReferenceEngine reference (sc.sampleRate, sc.channels, maxBlock, initial);

    // Stays untouched while ours and theirs are overwritten in place; the input meter is checked
    // against it afterwards.
    const Signal input = inputFor (sc, length);
    Signal ours = input, theirs = input;

    double worst = 0.0, peak = 0.0, worstMeter = 0.0;
    float grMax = 0.0f;
    std::vector<std::pair<int, int>> blocks;
    std::vector<Meters> meters;
    size_t next = 0;

    for (int start = 0; start < length;)
    {
        const int n = std::min (sc.blocks[next++ % sc.blocks.size()], length - start);
        // The controls are taken at the block's first sample and hold for the whole block. Long
        // blocks therefore see a stage up to one block late, but both engines see it at the same
        // sample.
        const auto p = paramsAt (sc, start / sc.sampleRate);
        applyParams (engine, p);
        reference.setParams (p);

        float* e[2] = { ours[0].data() + start, sc.channels > 1 ? ours[1].data() + start : nullptr };
        float* r[2] = { theirs[0].data() + start, sc.channels > 1 ? theirs[1].data() + start : nullptr };
        engine.process (e, sc.channels, n);
        reference.process (r, sc.channels, n);

        // The reference gives a series of reductions for the block, and the engine's meter a
        // single figure, so the series is brought down to its largest value, or 0 without any
        // reduction.
        float blockGr = 0.0f;
        for (double gr : reference.gainReductionDb())
            blockGr = std::max (blockGr, (float) gr);
        grMax = std::max (grMax, blockGr);
        const auto m = takeMeters (engine);
        worstMeter = std::max (worstMeter, (double) std::abs (m.reductionDb - blockGr));
        // Start and length are kept with the readings, since the meter check runs after the loop,
        // when the tolerance is known.
        blocks.emplace_back (start, n);
        meters.push_back (m);
        start += n;
    }

    for (int c = 0; c < sc.channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            worst = std::max (worst, (double) std::abs (ours[(size_t) c][(size_t) i] - theirs[(size_t) c][(size_t) i]));
            peak = std::max (peak, (double) std::abs (theirs[(size_t) c][(size_t) i]));
        }

    // Relative to the output: at a peak of 0.8 a row tolerance of 1e-3 allows 0.0008.
    const double tolerance = row.tolerance * peak;
    // Without real gain reduction the two could agree while the compressor stood idle.
    EXPECT_GT (grMax, 3.0f) << "the signal must drive the gain cell";
    EXPECT_GT (peak, 0.1);
    EXPECT_LT (worst, tolerance) << sc.name << " on " << vectorPathName (path) << ": worst difference " << worst << " at peak " << peak;
    // One percent of the run's largest reduction: 0.1 dB when that is 10 dB.
    EXPECT_LT (worstMeter, 0.01f * grMax);

    // The input meter shows each block's largest finite input sample exactly, the output meter its largest output.
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        // One reading stands for both channels, so the expected peaks are taken across them. The
        // output is measured on the reference's samples, hence a tolerance there and equality for
        // the input.
        const auto [start, n] = blocks[b];
        float in = 0.0f, out = 0.0f;
        for (int c = 0; c < sc.channels; ++c)
        {
            for (int i = start; i < start + n; ++i)
            {
                // The Inf would otherwise be the expected peak of its block.
                if (std::isfinite (input[(size_t) c][(size_t) i]))
                    in = std::max (in, std::abs (input[(size_t) c][(size_t) i]));
            }
            out = std::max (out, peakOf (theirs[(size_t) c], start, start + n));
        }
        // An assertion stops at the first wrong block, which keeps one fault from filling the log
        // with a message per block.
        ASSERT_EQ (meters[b].input, in) << "block at " << start;
        ASSERT_NEAR (meters[b].output, out, tolerance) << "block at " << start;
    }

    std::ostringstream largest;
    // Divided by the peak so that it can be read directly against the row's tolerance.
    largest << worst / peak;
    RecordProperty ("largest_relative_difference", largest.str());
}

// The lengths fit the moves: 1.6 s goes past the last stage of someMovesAt at 1.3 s, and 2.2 s
// takes busyMovesAt through its eight stages and back to the first. Eighteen rows on three paths
// give 54 tests.
const Scenario scenarios[] = {
    { "SmoothDefault", 2, { 512 }, 48000.0, 1.6, Source::vocal, Moves::none, 0, 0.3f },
    { "PunchDefault", 2, { 512 }, 48000.0, 1.6, Source::vocal, Moves::none, 1, 0.3f },
    { "LimitDefault", 2, { 512 }, 48000.0, 1.6, Source::vocal, Moves::none, 2, 0.3f },
    { "SmoothNoWarmth", 2, { 256 }, 48000.0, 1.6, Source::vocal, Moves::none, 0, 0.0f },
    { "LimitFullWarmthLoud", 2, { 64, 17 }, 44100.0, 1.6, Source::loudVocal, Moves::none, 2, 1.0f },
    { "MonoSmallBlocks", 1, { 7 }, 44100.0, 1.6, Source::vocal, Moves::none, 0, 0.3f },
    { "MonoOddBlocksHighRate", 1, { 16, 5, 3 }, 96000.0, 1.6, Source::loudVocal, Moves::none, 0, 0.5f },
    { "ToneUpHalfMixNoHighPass", 2, { 480 }, 48000.0, 1.6, Source::vocal, Moves::none, 1, 0.3f, 5.0f, 0.5f, false },
    { "ToneDownDryishFullPress", 2, { 128 }, 48000.0, 1.6, Source::vocal, Moves::none, 2, 0.6f, -5.0f, 0.2f, true, 1.0f },
    { "SteadySine", 2, { 512 }, 48000.0, 1.0, Source::sine, Moves::none, 2, 0.3f },
    { "HostSendsInfAndNaN", 2, { 300 }, 48000.0, 1.6, Source::brokenVocal, Moves::none, 0, 0.3f },
    { "SomeMovesSmooth", 2, { 480 }, 48000.0, 1.6, Source::vocal, Moves::some, 0, 0.3f },
    { "SomeMovesPunchNoWarmth", 2, { 100 }, 96000.0, 1.6, Source::vocal, Moves::some, 1, 0.0f },
    { "SomeMovesLimitMono", 1, { 1024 }, 44100.0, 1.6, Source::vocal, Moves::some, 2, 0.6f },
    { "SomeMovesLowRate", 2, { 33 }, 8000.0, 1.6, Source::vocal, Moves::some, 0, 0.3f },
    { "BusyOddBlocks", 2, { 480, 7, 1, 333, 64, 512 }, 48000.0, 2.2, Source::loudVocal, Moves::busy, 0, 0.3f },
    { "BusyLimitFullWarmth", 2, { 64, 17 }, 44100.0, 2.2, Source::loudVocal, Moves::busy, 2, 1.0f },
    { "BusyNoWarmthLowRate", 2, { 100, 31 }, 22050.0, 2.2, Source::loudVocal, Moves::busy, 1, 0.0f },
};

INSTANTIATE_TEST_SUITE_P (Scenarios, EngineAgainstReference,
                          ::testing::Combine (::testing::ValuesIn (scenarios),
                                              ::testing::ValuesIn (paths)),
                          [] (const auto& p)
                          {
                              return std::string (std::get<0> (p.param).name) + "_" + vectorPathName (std::get<1> (p.param).path);
                          });

TEST (EngineAgainstReference, BlockLengthDoesNotChangeTheOutput)
{
    // Constant settings: any block division gives the same samples, on every path.
    for (const auto& row : paths)
    {
        const VectorPath path = row.path;
        if (! vectorPathAvailable (path))
            continue;

        for (int character : { 0, 1, 2 })
        {
            // Holds one output per division; the first, made of single-sample blocks, is what the
            // others are compared with.
            std::vector<Signal> results;
            for (int block : { 1, 7, 64, 512 })
            {
                EngineParams p;
                p.character = character;
                // A new engine for each division, so no filter or envelope state carries over from
                // the previous run.
                SornEngine engine;
                engine.limitVectorPath (path);
                // Prepared for 512 samples even when the blocks are shorter, so the division is
                // the one thing that differs. 24000 samples don't divide evenly by 7 or 512, which
                // leaves shorter last blocks of 4 and 448.
                prepareWith (engine, p, 48000.0, 2, 512);
                Signal s = vocalLike (24000, 48000.0);
                run (engine, s, block);
                results.push_back (s);
            }

            for (size_t k = 1; k < results.size(); ++k)
                EXPECT_EQ (results[k], results[0]) << vectorPathName (path) << " character " << character << " division " << k;
        }
    }
}
} // namespace
