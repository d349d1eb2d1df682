/*
 * Checks the two filter sections in two ways: their coefficients against formulas written out
 * again here, and their response by running sines through them. gainDb takes its section by value,
 * so a measurement works on its own copy and leaves no state behind for the next. The remaining
 * tests cover the high-pass's cutoff limit, its reset and the low-pass at DC.
 */
#include "engine/FilterSections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Steady-state gain in dB of a section for a sine, measured after two seconds of settling.
template <typename Section>
double gainDb (Section section, double hz, double rate)
{
    // The first second lets the start-up transient die away, and the next one is summed. For the
    // whole-number frequencies and rates used here that second holds complete cycles, so the sums
    // don't depend on the phase.
    const int settle = (int) (rate * 1.0);
    const int measure = (int) (rate * 1.0);
    double in = 0.0, out = 0.0;

    for (int i = 0; i < settle + measure; ++i)
    {
        const float x = (float) std::sin (2.0 * pi * hz * i / rate);
        const float y = section.process (x);
        if (i >= settle)
        {
            in += (double) x * x;
            out += (double) y * y;
        }
    }

    // The sums are of squares, so the factor is 10, not 20: half the power gives -3.01 dB.
    return 10.0 * std::log10 (out / in);
}

SvfHighPass highPassAt (double hz, double rate)
{
    SvfHighPass f;
    f.design (hz, rate);
    return f;
}

OnePoleLowPass lowPassAt (double hz, double rate)
{
    OnePoleLowPass f;
    f.design (hz, rate);
    return f;
}
} // namespace

TEST (SvfHighPass, DesignFollowsTheTrapezoidalFormulas)
{
    const auto f = highPassAt (80.0, 48000.0);
    // Computed in double and then narrowed to float; here g is about 0.00524, which makes a1 about
    // 0.9926.
    const float g = (float) std::tan (pi * 80.0 / 48000.0);

    EXPECT_FLOAT_EQ (f.g, g);
    EXPECT_FLOAT_EQ (f.k, 1.4142271f);
    EXPECT_FLOAT_EQ (f.a1, 1.0f / (1.0f + g * (g + 1.4142271f)));
    EXPECT_FLOAT_EQ (f.a2, g * f.a1);
    EXPECT_FLOAT_EQ (f.a3, g * f.a2);
}

TEST (SvfHighPass, CutoffIsLimitedToFortyFivePercentOfTheRate)
{
    // 45 percent of a rate of 100 is 45 Hz. Without the limit, 80 Hz would give tan (0.8 pi),
    // about -0.73, a negative g.
    const auto limited = highPassAt (80.0, 100.0);
    EXPECT_FLOAT_EQ (limited.g, (float) std::tan (pi * 45.0 / 100.0));

    // At real audio rates the limit never binds.
    for (double rate : { 8000.0, 44100.0, 384000.0 })
        EXPECT_FLOAT_EQ (highPassAt (80.0, rate).g, (float) std::tan (pi * 80.0 / rate)) << rate;
}

TEST (SvfHighPass, ResponseAtSeveralRates)
{
    struct Case { double hz; double expectedDb; double tolerance; };
    // The -12.3 dB follows from the second-order Butterworth response: (80 / 40)^4 is 16, and 10
    // log10 (1 / 17) is -12.3.
    const Case cases[] = {
        { 40.0, -12.3, 0.3 },   // one octave below: second order, Butterworth-like
        { 80.0, -3.0, 0.1 },    // the cutoff
        { 1000.0, 0.0, 0.05 },
        { 3000.0, 0.0, 0.05 },
    };

    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 384000.0 })
        for (const auto& c : cases)
            EXPECT_NEAR (gainDb (highPassAt (80.0, rate), c.hz, rate), c.expectedDb, c.tolerance)
                << c.hz << " Hz at " << rate;
}

TEST (SvfHighPass, SixtyHertzSideChainSectionFallsTwelveDbPerOctave)
{
    const double at30 = gainDb (highPassAt (60.0, 48000.0), 30.0, 48000.0);
    // Two octaves down the same formula gives 10 log10 (1 / 257), about -24.1 dB. The step between
    // the octaves is then 11.8 dB, inside the 0.5 dB allowed around 12.
    const double at15 = gainDb (highPassAt (60.0, 48000.0), 15.0, 48000.0);
    EXPECT_NEAR (at30, -12.3, 0.3);
    EXPECT_NEAR (at30 - at15, 12.0, 0.5);
}

TEST (SvfHighPass, ResetClearsTheState)
{
    // A run of ones first fills the state, so that reset has something to clear; afterwards the
    // section has to answer like a newly designed one.
    auto f = highPassAt (80.0, 48000.0);
    for (int i = 0; i < 100; ++i)
        f.process (1.0f);
    f.reset();
    EXPECT_EQ (f.ic1, 0.0f);
    EXPECT_EQ (f.ic2, 0.0f);
    EXPECT_FLOAT_EQ (f.process (0.5f), highPassAt (80.0, 48000.0).process (0.5f));
}

TEST (OnePoleLowPass, DesignAndResponse)
{
    const auto f = lowPassAt (1400.0, 48000.0);
    const float g = (float) std::tan (pi * 1400.0 / 48000.0);
    EXPECT_FLOAT_EQ (f.G, g / (1.0f + g));

    EXPECT_NEAR (gainDb (lowPassAt (1400.0, 48000.0), 1400.0, 48000.0), -3.01, 0.05);
    EXPECT_NEAR (gainDb (lowPassAt (1400.0, 48000.0), 100.0, 48000.0), 0.0, 0.05);
    // A decade above the cutoff an analogue one-pole is about 20 dB down, so the bound leaves some
    // room.
    EXPECT_LT (gainDb (lowPassAt (1400.0, 48000.0), 14000.0, 48000.0), -18.0);
}

TEST (OnePoleLowPass, HasNoCutoffLimitAndPassesDc)
{
    // The 8 Hz DC filter runs at four times the rate; no 0.45 limit applies.
    const auto dc = lowPassAt (8.0, 4 * 48000.0);
    EXPECT_FLOAT_EQ (dc.G, (float) std::tan (pi * 8.0 / 192000.0) / (1.0f + (float) std::tan (pi * 8.0 / 192000.0)));

    // A limit of 45 percent would stop at 21600 Hz and give a different G.
    const auto high = lowPassAt (30000.0, 48000.0);
    EXPECT_FLOAT_EQ (high.G, (float) std::tan (pi * 30000.0 / 48000.0) / (1.0f + (float) std::tan (pi * 30000.0 / 48000.0)));

    auto f = lowPassAt (1400.0, 48000.0);
    float y = 0.0f;
    // 2000 samples are about 42 ms, ample for a 1400 Hz low-pass to settle on the constant input.
    for (int i = 0; i < 2000; ++i)
        y = f.process (0.25f);
    EXPECT_NEAR (y, 0.25f, 1e-6f);
}
