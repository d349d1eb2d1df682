#include "editor/MeterBallistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Ticks the ballistics with the same reading n times.
void ticks (MeterBallistics& b, int n, float input, float output, float reductionDb)
{
    for (int i = 0; i < n; ++i)
        b.tick (input, output, reductionDb);
}

TEST (MeterBallistics, StartsSilent)
{
    const MeterBallistics b;
    EXPECT_EQ (b.inputLevel(), 0.0f);
    EXPECT_EQ (b.inputPeak(), 0.0f);
    EXPECT_EQ (b.outputLevel(), 0.0f);
    EXPECT_EQ (b.outputPeak(), 0.0f);
    EXPECT_EQ (b.reductionDb(), 0.0f);
}

TEST (MeterBallistics, RisesAtOnce)
{
    MeterBallistics b;
    ticks (b, 10, 0.1f, 0.05f, 1.0f);

    b.tick (0.8f, 0.6f, 9.0f);
    EXPECT_EQ (b.inputLevel(), 0.8f);
    EXPECT_EQ (b.inputPeak(), 0.8f);
    EXPECT_EQ (b.outputLevel(), 0.6f);
    EXPECT_EQ (b.outputPeak(), 0.6f);
    EXPECT_EQ (b.reductionDb(), 9.0f);
}

// After one loud tick, silence: the levels fall by 0.86 per tick from the
// first silent tick on, the peaks hold for 45 ticks and then fall by 0.9 per
// tick. Rows are cumulative silent ticks.
TEST (MeterBallistics, SilenceDecaysLevelsAndHoldsPeaksFor45Ticks)
{
    MeterBallistics b;
    b.tick (1.0f, 0.5f, 0.0f);

    struct Row
    {
        int silentTicks;
        float peak;
    };
    const Row rows[] { { 1, 1.0f }, { 44, 1.0f }, { 45, 0.9f }, { 46, 0.81f }, { 50, std::pow (0.9f, 6.0f) } };

    int done = 0;
    for (const auto& row : rows)
    {
        ticks (b, row.silentTicks - done, 0.0f, 0.0f, 0.0f);
        done = row.silentTicks;

        const float level = std::pow (0.86f, static_cast<float> (row.silentTicks));
        EXPECT_NEAR (b.inputLevel(), level, 1e-5f) << row.silentTicks;
        EXPECT_NEAR (b.outputLevel(), 0.5f * level, 1e-5f) << row.silentTicks;
        EXPECT_NEAR (b.inputPeak(), row.peak, 1e-5f) << row.silentTicks;
        EXPECT_NEAR (b.outputPeak(), 0.5f * row.peak, 1e-5f) << row.silentTicks;
    }
}

TEST (MeterBallistics, LevelDecaysByExactlyOneFactorPerTick)
{
    MeterBallistics b;
    b.tick (0.7f, 0.7f, 0.0f);
    float expected = 0.7f;
    for (int i = 0; i < 30; ++i)
    {
        b.tick (0.0f, 0.0f, 0.0f);
        expected *= 0.86f;
        ASSERT_EQ (b.inputLevel(), expected) << "tick " << i;
    }
}

TEST (MeterBallistics, NewPeakRestartsTheHold)
{
    MeterBallistics b;
    b.tick (0.5f, 0.0f, 0.0f);
    ticks (b, 44, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (b.inputPeak(), 0.5f) << "still held";

    b.tick (0.6f, 0.0f, 0.0f);
    ticks (b, 44, 0.1f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (b.inputPeak(), 0.6f);
    b.tick (0.1f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (b.inputPeak(), 0.54f);

    // A reading equal to the falling peak holds it again.
    ticks (b, 3, 0.0f, 0.0f, 0.0f);
    const float peak = b.inputPeak();
    b.tick (peak, 0.0f, 0.0f);
    ticks (b, 44, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (b.inputPeak(), peak);
}

TEST (MeterBallistics, GainReductionReleasesSmoothlyToZero)
{
    MeterBallistics b;
    b.tick (0.0f, 0.0f, 15.0f);
    b.tick (0.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ (b.reductionDb(), 0.12f * 2.0f + 0.88f * 15.0f);

    // Down to the 0.05 dB point where the dial's number reads 0.0, in about
    // 45 ticks (1.5 s at the frame's 33 ms).
    int n = 0;
    while (b.reductionDb() > 0.05f && n < 1000)
    {
        b.tick (0.0f, 0.0f, 0.0f);
        ++n;
    }
    EXPECT_GT (n, 30);
    EXPECT_LT (n, 60);
}

// A reading that is not finite counts as silence: the state after it is the
// state after a silent tick, and the display recovers as from silence.
TEST (MeterBallistics, NonFiniteReadingsCountAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (const float bad : { nan, inf, -inf })
    {
        MeterBallistics b, silent;
        for (auto* m : { &b, &silent })
            m->tick (0.5f, 0.4f, 6.0f);

        b.tick (bad, bad, bad);
        silent.tick (0.0f, 0.0f, 0.0f);
        EXPECT_EQ (b.inputLevel(), silent.inputLevel()) << bad;
        EXPECT_EQ (b.inputPeak(), silent.inputPeak()) << bad;
        EXPECT_EQ (b.outputLevel(), silent.outputLevel()) << bad;
        EXPECT_EQ (b.outputPeak(), silent.outputPeak()) << bad;
        EXPECT_EQ (b.reductionDb(), silent.reductionDb()) << bad;

        ticks (b, 200, 0.0f, 0.0f, 0.0f);
        EXPECT_LT (b.inputLevel(), 1e-6f) << bad;
        EXPECT_LT (b.inputPeak(), 1e-3f) << bad;
        EXPECT_LT (b.reductionDb(), 0.05f) << bad;
    }
}
} // namespace
