#if defined(ZEM_RENDER_EXE)

#include "render/Loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace render;

namespace
{
struct Segment
{
    double dbfs;
    double seconds;
};

// 1 kHz sine in both channels, in segments of the given peak levels, as the
// EBU Tech 3341 and 3342 minimum requirement signals are built.
juce::AudioBuffer<float> steppedSine (const std::vector<Segment>& segments, double rate, int channels = 2)
{
    int total = 0;
    for (const auto& s : segments)
        total += juce::roundToInt (s.seconds * rate);

    juce::AudioBuffer<float> audio (channels, total);
    int position = 0;

    for (const auto& s : segments)
    {
        const auto amplitude = std::pow (10.0, s.dbfs / 20.0);
        const int n = juce::roundToInt (s.seconds * rate);

        for (int i = position; i < position + n; ++i)
            for (int c = 0; c < channels; ++c)
                audio.setSample (c, i, static_cast<float> (amplitude * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)));

        position += n;
    }

    return audio;
}

// Fed in uneven blocks, as the renderer's host block size makes them.
LoudnessFigures measure (const juce::AudioBuffer<float>& audio, double rate, float gain = 1.0f)
{
    LoudnessMeter meter (audio.getNumChannels(), rate);
    EXPECT_TRUE (meter.isReady());

    for (int start = 0, block = 700; start < audio.getNumSamples(); start += block, block = block == 700 ? 333 : 700)
        meter.add (audio, start, std::min (block, audio.getNumSamples() - start), gain);

    return meter.figures();
}
} // namespace

// EBU Tech 3341, minimum requirements: integrated loudness within ±0.1 LU.
TEST (LoudnessMeter, ReadsTheEbuTech3341ReferenceSignals)
{
    struct Case
    {
        const char* name;
        std::vector<Segment> segments;
        double lufs;
    };

    const Case cases[] = {
        { "test 1: -23 dBFS", { { -23.0, 20.0 } }, -23.0 },
        { "test 2: -33 dBFS", { { -33.0, 20.0 } }, -33.0 },
        { "test 3: relative gate", { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }, -23.0 },
        { "test 4: absolute and relative gate",
          { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } }, -23.0 },
        { "test 5: gating block boundaries", { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } }, -23.0 },
    };

    for (double rate : { 48000.0, 44100.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (rate));
            const auto figures = measure (steppedSine (c.segments, rate), rate);
            ASSERT_TRUE (figures.measurable());
            EXPECT_NEAR (figures.integratedLufs, c.lufs, 0.1);
        }
}

// EBU Tech 3342: loudness range within ±1 LU.
TEST (LoudnessMeter, ReadsTheEbuTech3342RangeSignals)
{
    struct Case
    {
        std::vector<Segment> segments;
        double range;
    };

    const Case cases[] = {
        { { { -20.0, 20.0 }, { -30.0, 20.0 } }, 10.0 },
        { { { -20.0, 20.0 }, { -15.0, 20.0 } }, 5.0 },
        { { { -40.0, 20.0 }, { -20.0, 20.0 } }, 20.0 },
        { { { -50.0, 20.0 }, { -35.0, 20.0 }, { -20.0, 20.0 }, { -35.0, 20.0 }, { -50.0, 20.0 } }, 15.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        EXPECT_NEAR (measure (steppedSine (c.segments, 48000.0), 48000.0).rangeLu, c.range, 1.0);
    }
}

// EBU Tech 3341 true-peak cases: sines at fractions of the sample rate whose
// samples miss their crests (−6.0 dBTP, +0.2/−0.4), and one whose samples sit
// at full scale while its crests reach +3 dBTP. 20 ms fades keep the
// oversampling filter from ringing on a sudden start, which reads up to
// 0.7 dB high and is no part of a steady tone's peak.
TEST (LoudnessMeter, FindsTruePeaksBetweenTheSamples)
{
    struct Case
    {
        double rate, hz, amplitude, phase, dbtp;
    };

    const Case cases[] = {
        { 48000.0, 12000.0, 0.5, 0.0, -6.02 },
        { 48000.0, 12000.0, 0.5, juce::MathConstants<double>::pi / 4.0, -6.02 },
        { 48000.0, 8000.0, 0.5, juce::MathConstants<double>::pi / 3.0, -6.02 },
        { 48000.0, 6000.0, 0.5, 3.0 * juce::MathConstants<double>::pi / 8.0, -6.02 },
        { 48000.0, 12000.0, std::sqrt (2.0), juce::MathConstants<double>::pi / 4.0, 3.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz, phase " + juce::String (c.phase));
        const int n = static_cast<int> (c.rate);
        juce::AudioBuffer<float> audio (2, n);

        const int fade = static_cast<int> (0.02 * c.rate);

        for (int i = 0; i < n; ++i)
        {
            const int edge = std::min (i, n - 1 - i);
            const double shape = edge < fade ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * edge / fade) : 1.0;

            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, static_cast<float> (shape * c.amplitude
                                                            * std::sin (juce::MathConstants<double>::twoPi * c.hz * i / c.rate + c.phase)));
        }

        const auto peak = measure (audio, c.rate).truePeakDbtp;
        EXPECT_LE (peak, c.dbtp + 0.2);
        EXPECT_GE (peak, c.dbtp - 0.4);
    }
}

// A gain given to the meter measures the signal as it will be written.
TEST (LoudnessMeter, GainShiftsEveryFigureAndSilenceIsNotMeasurable)
{
    const auto audio = steppedSine ({ { -30.0, 5.0 }, { -20.0, 5.0 } }, 48000.0);
    const auto plain = measure (audio, 48000.0);
    const auto raised = measure (audio, 48000.0, std::pow (10.0f, 6.0f / 20.0f));

    EXPECT_NEAR (raised.integratedLufs - plain.integratedLufs, 6.0, 0.01);
    EXPECT_NEAR (raised.truePeakDbtp - plain.truePeakDbtp, 6.0, 0.01);
    EXPECT_NEAR (raised.rangeLu, plain.rangeLu, 0.01);

    // Without the true peak the other figures stay.
    LoudnessMeter withoutPeak (2, 48000.0, false);
    withoutPeak.add (audio, 0, audio.getNumSamples());
    EXPECT_EQ (withoutPeak.figures().integratedLufs, plain.integratedLufs);
    EXPECT_EQ (withoutPeak.figures().rangeLu, plain.rangeLu);
    EXPECT_FALSE (std::isfinite (withoutPeak.figures().truePeakDbtp));

    // Mono counts its one channel once, as BS.1770 weighs a single channel.
    const auto mono = measure (steppedSine ({ { -23.0, 10.0 } }, 48000.0, 1), 48000.0);
    EXPECT_NEAR (mono.integratedLufs, -26.0, 0.1);

    juce::AudioBuffer<float> silence (2, 48000 * 3);
    silence.clear();
    const auto silent = measure (silence, 48000.0);
    EXPECT_FALSE (silent.measurable());
    EXPECT_FALSE (measure (steppedSine ({ { -75.0, 3.0 } }, 48000.0), 48000.0).measurable()); // below the absolute gate
    EXPECT_FALSE (measure (steppedSine ({ { -20.0, 0.3 } }, 48000.0), 48000.0).measurable()); // shorter than one gating block
}

#endif
