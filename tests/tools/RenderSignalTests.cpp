/*
 * Runs the renderer on generated signals and measures the audio it writes: pass-through accuracy,
 * static gain reduction, delay, independence from block size and channel separation. Each test
 * writes a WAV file, has render() run the renderer on it and read the result back, then compares
 * that with the signal it started from or with another render. Filters and gain reduction need
 * time to settle, so several measurements skip the start of the signal.
 */
#if defined(ZEM_RENDER_EXE)

#include "RenderTestSupport.h"

#include <cmath>

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;
// In samples at 48 kHz, about 0.8 ms. It must follow the processor's latency, since one test both
// expects this lag and shifts by it.
constexpr int latency = 38;

float gainDb (float out, float in) { return 20.0f * std::log10 (out / in); }

class RenderSignal : public RenderFixture
{
protected:
    // --force lets one test render to out.wav again and again. The exit code uses EXPECT because
    // an ASSERT needs a function returning void; after a failure the file is still read.
    Audio render (const juce::File& input, const juce::StringArray& extra, const juce::String& outName = "out.wav")
    {
        juce::StringArray arguments { "-q", "--force", "-o", file (outName).getFullPathName() };
        arguments.addArray (extra);
        arguments.add (input.getFullPathName());

        const auto result = runRenderer (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAudio (file (outName));
    }
};

// Best-matching delay of `out` against `in`, in samples.
int bestLag (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int maxLag)
{
    int best = -1;
    double bestScore = -1.0;

    // Each lag is scored by the correlation of channel 0, without normalising, and a tie keeps the
    // smaller lag. The input must be at least as long as the output, as its index is bounded only
    // by the output's length.
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double score = 0.0;
        for (int i = 0; i + lag < out.getNumSamples(); ++i)
            score += static_cast<double> (in.getSample (0, i)) * out.getSample (0, i + lag);

        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }

    return best;
}
} // namespace

TEST_F (RenderSignal, UnityPathReturnsTheInput)
{
    auto input = sine (2, rate, 1.0, 0.25f, 997.0);
    // Different content per channel, to catch swapped or mixed channels.
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.addSample (1, i, 0.1f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 5003.0 * i / rate)));

    writeWav (file ("in.wav"), input, rate);
    const auto out = render (file ("in.wav"), unityArguments());

    ASSERT_EQ (out.buffer.getNumChannels(), 2);
    ASSERT_EQ (out.buffer.getNumSamples(), input.getNumSamples());
    EXPECT_TRUE (out.isFloat);

    // Past the filters' start-up, only the oversampler's passband ripple remains.
    const int settled = 256;
    const int count = input.getNumSamples() - settled;
    EXPECT_LT (maxAbsDifference (input, out.buffer, settled, count), 0.003f);

    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (gainDb (rms (out.buffer, c, settled, count), rms (input, c, settled, count)), 0.0f, 0.05f);
}

TEST_F (RenderSignal, SteadyToneIsReducedByTheStaticCurve)
{
    // SMOOTH: threshold -42 * press dB, knee 10 dB, ratio 3.
    struct Case
    {
        float press, peakDb, expectedReductionDb;
    };

    // The third case traced: press 20 puts the threshold at -8.4 dB, so a -6 dB peak is 2.4 dB
    // over. Adding half the knee, 5 dB, gives 7.4, and 2/3 * 54.76 / 20 is 1.825 dB.
    const Case cases[] = {
        { 50.0f, -6.0f, 10.0f },   // 15 dB over: (1 - 1/3) * 15
        { 100.0f, -12.0f, 20.0f }, // 30 dB over
        { 20.0f, -6.0f, 1.825f },  // 2.4 dB over, inside the knee: (2/3) * 7.4^2 / 20
        { 10.0f, -12.0f, 0.0f },   // 7.8 dB under the threshold
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.press) + "% at " + juce::String (c.peakDb) + " dBFS");
        const auto input = sine (1, rate, 2.5, juce::Decibels::decibelsToGain (c.peakDb), 1000.0);
        writeWav (file ("tone.wav"), input, rate);

        auto arguments = unityArguments();
        arguments.addArray ({ "--set", "press=" + juce::String (c.press), "--set", "character=0" });
        const auto out = render (file ("tone.wav"), arguments);
        ASSERT_EQ (out.buffer.getNumSamples(), input.getNumSamples());

        // Only the last half second of 2.5 is measured, to give the gain reduction time to settle.
        const int start = static_cast<int> (rate * 2.0);
        const int count = input.getNumSamples() - start;
        EXPECT_NEAR (gainDb (rms (out.buffer, 0, start, count), rms (input, 0, start, count)),
                     -c.expectedReductionDb, 0.4f);
    }
}

TEST_F (RenderSignal, OutputIsAlignedUnlessLatencyCompensationIsOff)
{
    const auto input = toneBurst (1, rate, 24000, 4800, 9600, 0.5f, 440.0);
    writeWav (file ("burst.wav"), input, rate);

    const auto aligned = render (file ("burst.wav"), unityArguments(), "aligned.wav");
    auto raw = unityArguments();
    raw.add ("--no-latency-comp");
    const auto delayed = render (file ("burst.wav"), raw, "delayed.wav");

    ASSERT_EQ (aligned.buffer.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (delayed.buffer.getNumSamples(), input.getNumSamples());
    // A 440 Hz period is about 109 samples, longer than the 100 lags searched, so a match one
    // whole cycle away cannot be picked.
    EXPECT_EQ (bestLag (input, aligned.buffer, 100), 0);
    EXPECT_EQ (bestLag (input, delayed.buffer, 100), latency);

    // The delayed render is the aligned one shifted by the latency.
    juce::AudioBuffer<float> shifted (1, input.getNumSamples());
    // The buffer starts uninitialised, and the copy leaves its first 38 samples untouched.
    shifted.clear();
    shifted.copyFrom (0, latency, aligned.buffer, 0, 0, input.getNumSamples() - latency);
    EXPECT_LT (maxAbsDifference (shifted, delayed.buffer, 0, input.getNumSamples()), 1.0e-6f);

    // The tail of the burst is flushed out, not cut off.
    const int burstEnd = 4800 + 9600;
    EXPECT_NEAR (rms (aligned.buffer, 0, burstEnd - 480, 480), rms (input, 0, burstEnd - 480, 480), 0.01f);
}

TEST_F (RenderSignal, BlockSizeDoesNotChangeTheOutput)
{
    // Default settings: high-pass, compression, warmth and tone all running.
    const auto input = programme (2, rate, 3.0);
    writeWav (file ("prog.wav"), input, rate);

    const auto reference = render (file ("prog.wav"), { "--block", "512" }, "b512.wav");
    ASSERT_EQ (reference.buffer.getNumSamples(), input.getNumSamples());
    // Makes sure the processing is really at work; a plain copy would pass the comparisons below
    // for every block size.
    EXPECT_GT (maxAbsDifference (reference.buffer, input, 0, input.getNumSamples()), 0.05f);

    // At 144000 frames, 512 leaves a last block of 128 and 4096 one of 640, so partial blocks are
    // covered as well.
    for (const char* block : { "64", "4096", "1000", "1" })
    {
        const auto other = render (file ("prog.wav"), { "--block", block }, juce::String ("b") + block + ".wav");
        EXPECT_TRUE (identical (reference.buffer, other.buffer)) << "block " << block;
    }
}

TEST_F (RenderSignal, MonoRendersOneChannelAndStereoChannelsStayApart)
{
    const auto mono = sine (1, rate, 0.5, 0.3f, 220.0);
    writeWav (file ("mono.wav"), mono, rate, 24);
    const auto out = render (file ("mono.wav"), unityArguments());

    EXPECT_EQ (out.buffer.getNumChannels(), 1);
    EXPECT_EQ (out.bitsPerSample, 24);
    EXPECT_FALSE (out.isFloat);
    EXPECT_LT (maxAbsDifference (mono, out.buffer, 4000, mono.getNumSamples() - 4000), 0.003f);

    // Left silent, right loud: nothing leaks across.
    auto stereo = sine (2, rate, 0.5, 0.5f, 330.0);
    stereo.clear (0, 0, stereo.getNumSamples());
    writeWav (file ("stereo.wav"), stereo, rate);
    const auto both = render (file ("stereo.wav"), {}, "both.wav");
    // Exactly zero is expected, so even the faintest leak from the right channel fails.
    EXPECT_EQ (both.buffer.getMagnitude (0, 0, both.buffer.getNumSamples()), 0.0f);
    EXPECT_GT (both.buffer.getMagnitude (1, 0, both.buffer.getNumSamples()), 0.1f);
}

#endif
