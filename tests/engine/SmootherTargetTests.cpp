/*
 * Checks the rule that decides whether a parameter update restarts a ramp: targetsMatch treats
 * floats that differ only by rounding as equal, and setSmootherTarget starts a new ramp only for a
 * real change. The ramp tests count single steps, because the number of steps left shows whether a
 * ramp was restarted.
 */
#include "engine/SmootherTarget.h"

#include <gtest/gtest.h>

#include <limits>

TEST (SmootherTarget, ApproximateEquality)
{
    struct Case { float a; float b; bool match; };
    const float tiny = std::numeric_limits<float>::min();
    const Case cases[] = {
        { 0.3f, 30.0f * 0.01f, true },          // 0.29999998 against 0.3
        { 1.0f, 1.0f, true },
        { 0.0f, 0.0f, true },
        { 0.0f, tiny * 0.5f, true },            // closer than the smallest normal float
        { 0.0f, tiny * 2.0f, false },
        { 3.981072f, std::nextafter (3.981072f, 5.0f), true },
        { 0.3f, 0.301f, false },
        { 1.0f, 1.0f + 4.0f * std::numeric_limits<float>::epsilon(), false },
        { -0.5f, 0.5f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (targetsMatch (c.a, c.b), c.match) << c.a << " vs " << c.b;
        // The result must not depend on which value is the old target and which the new one.
        EXPECT_EQ (targetsMatch (c.b, c.a), c.match) << c.b << " vs " << c.a;
    }
}

TEST (SmootherTarget, NearlyEqualTargetLeavesARunningRampAlone)
{
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother (0.0f);
    smoother.reset (100);
    setSmootherTarget (smoother, 0.3f);
    for (int i = 0; i < 40; ++i)
        smoother.getNextValue();

    const float midway = smoother.getCurrentValue();
    setSmootherTarget (smoother, 30.0f * 0.01f);

    // The ramp keeps its course: 60 more steps reach the target.
    for (int i = 0; i < 59; ++i)
        smoother.getNextValue();
    // 40 and 59 steps make 99 of 100, so one is left. A restart at step 40 would leave 41.
    EXPECT_TRUE (smoother.isSmoothing());
    EXPECT_FLOAT_EQ (smoother.getNextValue(), 0.3f);
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_GT (midway, 0.0f);

    // The framework's own call restarts the ramp for the same value.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> plain (0.0f);
    plain.reset (100);
    plain.setTargetValue (0.3f);
    plain.skip (40);
    plain.setTargetValue (30.0f * 0.01f);
    plain.skip (60);
    // The second call began a fresh 100 steps, of which 60 are used.
    EXPECT_TRUE (plain.isSmoothing());
}

TEST (SmootherTarget, RealChangeStartsANewRamp)
{
    // A multiplicative ramp moves by a constant ratio and therefore cannot start from 0.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> smoother (1.0f);
    smoother.reset (10);
    setSmootherTarget (smoother, 2.0f);
    EXPECT_TRUE (smoother.isSmoothing());
    EXPECT_FLOAT_EQ (smoother.getTargetValue(), 2.0f);
    smoother.skip (5);
    setSmootherTarget (smoother, 4.0f);
    EXPECT_FLOAT_EQ (smoother.getTargetValue(), 4.0f);
    // The new target gets a full 10 steps from wherever the first ramp stood after 5, so 9 steps
    // are not enough.
    smoother.skip (9);
    EXPECT_TRUE (smoother.isSmoothing());
    smoother.skip (1);
    EXPECT_FLOAT_EQ (smoother.getCurrentValue(), 4.0f);
}
