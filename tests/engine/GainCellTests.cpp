/*
 * Checks the gain cell from its parts up to its behaviour over time: the character table, the
 * smoothing coefficient, the static curve, then the detector and the envelopes. A GainCell holds
 * the settings and stays constant, while what changes from sample to sample lives in a
 * GainCellState. Because hold leaves that state where it ended, successive calls with one state
 * form a single timeline, such as a burst followed by silence. Levels are mostly set relative to
 * -18.9 dB, the threshold at a press of 0.45.
 */
#include "KernelSteps.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kernelsteps;

namespace
{
constexpr float rate = 48000.0f;

float dbToLinear (float db) { return std::pow (10.0f, db / 20.0f); }

// Feeds a constant side-chain peak for the given time and returns the last reduction.
float hold (const GainCell& cell, GainCellState& state, float peak, float seconds)
{
    // Takes one step per sample, so 0.5 s is 24000 steps; a time shorter than one sample takes
    // none and returns 0.
    float gr = 0.0f;
    for (int i = 0; i < (int) (seconds * rate); ++i)
        gr = step (cell, state, peak);
    return gr;
}
} // namespace

// The fallback is compared by address: an unknown index has to return the very entry of index 0,
// not an equal copy.
TEST (GainCell, CharacterTable)
{
    // SMOOTH, PUNCH, LIMIT in the order of the character parameter.
    EXPECT_FLOAT_EQ (characterFor (0).ratio, 3.0f);
    EXPECT_FLOAT_EQ (characterFor (1).ratio, 4.0f);
    EXPECT_FLOAT_EQ (characterFor (2).ratio, 12.0f);

    // Anything else behaves as SMOOTH.
    for (int index : { -1, 3, 7, 1000 })
        EXPECT_EQ (&characterFor (index), &characterFor (0)) << index;

    EXPECT_FLOAT_EQ (characterFor (1).kneeDb, 6.0f);
    EXPECT_FLOAT_EQ (characterFor (0).slowRelease, 1.8f);
}

TEST (GainCell, CoefficientIsOneMinusExponential)
{
    // 48000 x 0.08 is 3840 samples. Applied once per sample, the coefficient shrinks the distance
    // to the target to 1/e over that many samples.
    EXPECT_FLOAT_EQ (GainCell::coefficient (48000.0f, 0.08f), 1.0f - std::exp (-1.0f / (48000.0f * 0.08f)));
    EXPECT_FLOAT_EQ (GainCell::coefficient (44100.0f, 0.0008f), 1.0f - std::exp (-1.0f / (44100.0f * 0.0008f)));
}

TEST (GainCell, StaticCurveWithSoftKnee)
{
    struct Case { int character; float press; float levelDb; float expectedGr; };
    // The threshold is -42 dB x press. Above the knee the reduction is over x (1 - 1 / ratio), so
    // 10 dB over at 3:1 gives 6.67 dB. Inside it, with s = 1 - 1 / ratio, it is s x (over + knee /
    // 2)^2 / (2 x knee): at the threshold with SMOOTH's 10 dB knee, 2/3 x 25 / 20 = 5/6.
    const Case cases[] = {
        { 0, 0.45f, -8.9f, 10.0f * 2.0f / 3.0f },  // SMOOTH, 10 dB over
        { 0, 0.45f, -18.9f, 5.0f / 6.0f },         // knee midpoint
        { 0, 0.45f, -23.9f, 0.0f },                // knee start
        { 0, 0.45f, -40.0f, 0.0f },
        { 0, 0.45f, -13.9f, 5.0f * 2.0f / 3.0f },  // knee end meets the straight line
        { 0, 0.45f, -21.4f, (2.0f / 3.0f) * 2.5f * 2.5f / 20.0f },
        { 2, 0.45f, -12.9f, 6.0f * 11.0f / 12.0f }, // LIMIT 6 dB over: 5.5 dB
        { 2, 0.45f, -18.9f, (11.0f / 12.0f) * 1.5f * 1.5f / 6.0f },
        { 1, 0.45f, -15.9f, 3.0f * 0.75f },        // PUNCH at its knee end
        { 1, 0.45f, -18.9f, 0.75f * 9.0f / 12.0f },
        { 0, 0.0f, -5.0f, 0.0f },                  // press 0: threshold 0 dBFS
        { 0, 0.0f, -4.0f, (2.0f / 3.0f) * 1.0f / 20.0f },
        { 0, 0.0f, 6.0f, 4.0f },
        { 0, 1.0f, -30.0f, 8.0f },                 // press 1: threshold -42 dB
        { 7, 0.45f, -8.9f, 10.0f * 2.0f / 3.0f },  // unknown character: SMOOTH
    };

    for (const auto& c : cases)
    {
        const GainCell cell (c.character, c.press, rate);
        // Takes the level in dB and no state, so the curve is tested apart from the envelopes.
        EXPECT_NEAR (staticCurve (cell, c.levelDb), c.expectedGr, 1e-4f)
            << "character " << c.character << " press " << c.press << " level " << c.levelDb;
    }
}

TEST (GainCell, SteadyReductionOfEachCharacterSettlesOnTheCurve)
{
    struct Case { int character; float overDb; float expectedGr; };
    const Case cases[] = {
        { 0, 10.0f, 6.6667f }, { 0, 0.0f, 0.8333f }, { 0, -5.0f, 0.0f },
        { 1, 10.0f, 7.5f }, { 2, 6.0f, 5.5f }, { 2, 20.0f, 20.0f * 11.0f / 12.0f },
    };

    for (const auto& c : cases)
    {
        const GainCell cell (c.character, 0.45f, rate);
        // A new state for each case; otherwise the envelopes would start from the previous case's
        // reduction.
        GainCellState state;
        // Long enough for the slow envelope too.
        EXPECT_NEAR (hold (cell, state, dbToLinear (-18.9f + c.overDb), 6.0f), c.expectedGr, 2e-3f)
            << "character " << c.character << " over " << c.overDb;
    }
}

TEST (GainCell, DetectorAttacksInstantlyAndReleasesExponentially)
{
    const GainCell cell (0, 0.45f, rate);
    GainCellState state;

    step (cell, state, 0.5f);
    EXPECT_FLOAT_EQ (state.detector, 0.5f);

    // Silence shows the release alone: over 30 ms, or 1440 samples, a is about 0.00069, and one
    // step takes 0.5 to about 0.49965.
    step (cell, state, 0.0f);
    const float a = GainCell::coefficient (rate, 0.030f);
    EXPECT_FLOAT_EQ (state.detector, 0.5f - 0.5f * a);

    // A rise has to be taken over at once even while the detector is still releasing.
    step (cell, state, 0.8f);
    EXPECT_FLOAT_EQ (state.detector, 0.8f);
}

TEST (GainCell, SilenceGivesNoReductionAndEnvelopesRelease)
{
    const GainCell cell (0, 0.45f, rate);
    GainCellState silent;
    // A peak of 0 has no finite level in dB, and the result still has to be exactly 0.
    EXPECT_EQ (hold (cell, silent, 0.0f, 0.5f), 0.0f);

    GainCellState state;
    hold (cell, state, dbToLinear (-8.9f), 3.0f);
    // Ten seconds are more than five times the slow release of 1.8 s, which takes the roughly 4 dB
    // it holds down to about 0.02 dB.
    const float released = hold (cell, state, 0.0f, 10.0f);
    EXPECT_LT (released, 0.05f);
    EXPECT_GE (released, 0.0f);
}

TEST (GainCell, SmoothReleasesInTwoStages)
{
    const GainCell cell (0, 0.45f, rate);
    GainCellState state;
    const float steady = hold (cell, state, dbToLinear (-8.9f), 2.0f);
    ASSERT_NEAR (steady, 6.667f, 0.01f);

    // Copied now because the next hold changes state. After 2 s the slow envelope is at 1 - exp
    // (-5) of the target, about 6.62 dB.
    const float slowAtDrop = state.slow;
    EXPECT_GT (slowAtDrop, 6.0f); // 2 s of a 0.4 s attack: mostly built up

    // First stage: the fast envelope (80 ms) dominates while it is above 0.6 x the slow one.
    const float after20ms = hold (cell, state, 0.0f, 0.02f);
    EXPECT_FLOAT_EQ (after20ms, state.fast);
    EXPECT_GT (after20ms, 0.6f * state.slow);
    EXPECT_LT (after20ms, steady);

    // Second stage: 0.6 x the slow envelope, decaying with 1.8 s.
    const float at500ms = hold (cell, state, 0.0f, 0.48f);
    EXPECT_FLOAT_EQ (at500ms, 0.6f * state.slow);
    EXPECT_NEAR (at500ms, 0.6f * slowAtDrop * std::exp (-0.5f / 1.8f), 0.03f * at500ms);

    float previous = at500ms;
    // The counter hides the function step inside this loop; hold still calls the function. The
    // slow envelope alone is left by now, so each half second multiplies the reduction by the same
    // 0.757.
    for (int step = 0; step < 3; ++step)
    {
        const float gr = hold (cell, state, 0.0f, 0.5f);
        EXPECT_NEAR (gr / previous, std::exp (-0.5f / 1.8f), 1e-3f) << step;
        EXPECT_FLOAT_EQ (gr, 0.6f * state.slow);
        previous = gr;
    }
}

TEST (GainCell, ShortBurstReleasesFasterThanALongOne)
{
    // Both bursts reach the same level. After 50 ms the slow envelope, with its 0.4 s attack, has
    // built up about 12 percent, against 99 percent after 2 s, so there is little left to hold the
    // reduction.
    auto releaseAfter300ms = [] (float burstSeconds)
    {
        const GainCell cell (0, 0.45f, rate);
        GainCellState state;
        hold (cell, state, dbToLinear (-8.9f), burstSeconds);
        return hold (cell, state, 0.0f, 0.3f);
    };

    EXPECT_LT (releaseAfter300ms (0.05f), 0.2f * releaseAfter300ms (2.0f));
}

TEST (GainCell, PeakEnvelopeCatchesTransientsWithLimit)
{
    // 2 ms burst 12 dB over: the 0.8 ms peak envelope acts fully with LIMIT (weight 1).
    const GainCell limit (2, 0.45f, rate);
    GainCellState l;
    const float limitGr = hold (limit, l, dbToLinear (-6.9f), 0.002f);

    const GainCell smooth (0, 0.45f, rate);
    GainCellState s;
    const float smoothGr = hold (smooth, s, dbToLinear (-6.9f), 0.002f);

    // 12 dB over at 12:1 asks for 11 dB. In 2 ms an envelope of 0.8 ms covers 1 - exp (-2.5),
    // about 92 percent, so some 10.1 dB is expected.
    const float target = 12.0f * 11.0f / 12.0f;
    EXPECT_NEAR (limitGr, target * (1.0f - std::exp (-2.0f / 0.8f)), 0.3f);
    // The peak envelope itself is the result, so it outweighs the slower envelopes here and isn't
    // scaled down.
    EXPECT_FLOAT_EQ (limitGr, l.peak);
    EXPECT_LT (smoothGr, limitGr * 0.6f);
}
