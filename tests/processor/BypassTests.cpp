/*
 * Pins down how bypass crossfades between the processed signal and a dry copy delayed by the
 * latency. The first group drives the fader alone: for each section the input is pushed into the
 * dry line before processing overwrites it, and mixed back afterwards. The fader keeps its delay
 * line and fade position between calls, so split runs continue one stream. The second group sends
 * whole signals through the processor in host-sized blocks and compares the outputs, mostly sample
 * for sample.
 */
#include "processor/BypassFader.h"
#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int reportedLatency = 38;

std::vector<float> sine (int length, double hz, float amplitude)
{
    std::vector<float> s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
    return s;
}

// The fixed seed gives the same samples on every run. Noise suits the delay checks because a shift
// by even one sample shows, which a slow or constant signal could hide.
std::vector<float> noise (int length, float amplitude)
{
    juce::Random random (1234);
    std::vector<float> s ((size_t) length);
    for (auto& x : s)
        x = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return s;
}

// Measures the largest jump between neighbouring samples with an index in [from, to). The step
// into from itself counts, so a range starting at 0 begins at 1, where a previous sample exists.
float largestStep (const std::vector<float>& s, int from, int to)
{
    float largest = 0.0f;
    for (int i = std::max (1, from); i < to; ++i)
        largest = std::max (largest, std::abs (s[(size_t) i] - s[(size_t) i - 1]));
    return largest;
}

// Runs the fader alone over a signal in sections of the given size; the
// "processed" signal is silence, so the output is exactly the dry share.
std::vector<float> runFader (BypassFader& fader, const std::vector<float>& in, int section, int channels)
{
    std::vector<float> out (in.size());
    std::vector<float> left (in.size()), right (in.size());

    for (size_t start = 0; start < in.size(); start += (size_t) section)
    {
        // The last section may be shorter: 2000 samples in sections of 256 end with one of 208.
        const int n = (int) std::min ((size_t) section, in.size() - start);
        std::copy (in.begin() + (long) start, in.begin() + (long) start + n, left.begin() + (long) start);
        std::copy (in.begin() + (long) start, in.begin() + (long) start + n, right.begin() + (long) start);
        float* data[2] = { left.data() + start, right.data() + start };

        // The dry copy has to be taken before the buffer is cleared, because mix writes its result
        // into the same memory.
        fader.pushDry (data, channels, n);
        for (int c = 0; c < channels; ++c)
            std::fill (data[c], data[c] + n, 0.0f);
        fader.mix (data, channels, n);

        for (int c = 1; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                EXPECT_EQ (data[c][i], data[0][i]) << "channels must match at " << start + (size_t) i;
    }

    std::copy (left.begin(), left.end(), out.begin());
    return out;
}

// Feeds a processor in host-sized blocks, switching bypass per block as a
// plug-in wrapper does; returns the left channel.
struct HostRun
{
    explicit HostRun (int blockSize, int channels = 2) : block (blockSize)
    {
        // The bus layout has to be settled before prepareToPlay, which prepares for the channel
        // count in force at that moment.
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            // A constructor cannot use ASSERT, which returns a value-less return from the
            // function, so a refused layout is only recorded here.
            EXPECT_TRUE (processor.setBusesLayout (mono));
        }
        processor.prepareToPlay (rate, block);
    }

    // Every channel gets the same input. The callback receives the block's first sample index, so
    // bypass changes only on block edges.
    std::vector<float> run (const std::vector<float>& in, const std::function<bool (int)>& bypassedAt)
    {
        const int channels = processor.getTotalNumOutputChannels();
        std::vector<float> out (in.size());
        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;

        for (int start = 0; start < (int) in.size(); start += block)
        {
            const int n = std::min (block, (int) in.size() - start);
            // Shrinks the buffer for a short last block without allocating again; old content need
            // not be kept, since every channel is overwritten next.
            buffer.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, in.data() + start, n);

            if (bypassedAt (start))
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, out.begin() + start);
        }
        return out;
    }

    SornProcessor processor;
    int block;
};
} // namespace

TEST (BypassFader, DelaysTheDrySignalByTheLatencyWhateverTheSectionSizes)
{
    // The sections are longer than, equal to and shorter than the latency, so the delay line must
    // also carry samples over several calls: 100 samples of latency in sections of 33 span more
    // than three.
    struct Case { int latency; int section; int channels; };
    for (auto c : { Case { 38, 256, 2 }, Case { 38, 7, 1 }, Case { 38, 38, 2 }, Case { 1, 64, 2 }, Case { 0, 64, 2 }, Case { 100, 33, 2 } })
    {
        SCOPED_TRACE (testing::Message() << "latency " << c.latency << ", section " << c.section << ", channels " << c.channels);
        BypassFader fader;
        // Set before the first section, so the output is fully dry from the start and can be
        // compared exactly: with latency 38, sample 40 must be input sample 2.
        fader.setBypassed (true);
        fader.prepare (rate, c.channels, std::max (c.section, 64), c.latency);

        const auto in = noise (2000, 0.5f);
        const auto out = runFader (fader, in, c.section, c.channels);

        for (int i = 0; i < (int) in.size(); ++i)
            ASSERT_EQ (out[(size_t) i], i < c.latency ? 0.0f : in[(size_t) (i - c.latency)]) << "at " << i;
    }
}

// The dry line keeps moving while only the processed signal is heard, so a
// later bypass fades to exactly the delayed input.
TEST (BypassFader, BypassEngagedLaterFadesToTheDelayedInput)
{
    struct Case { int latency; int section; };
    for (auto c : { Case { 38, 64 }, Case { 38, 7 }, Case { 38, 38 }, Case { 38, 512 }, Case { 0, 64 }, Case { 100, 33 } })
    {
        SCOPED_TRACE (testing::Message() << "latency " << c.latency << ", section " << c.section);
        BypassFader fader;
        fader.prepare (rate, 2, std::max (c.section, 64), c.latency);
        const int fade = fader.getFadeLength();

        const auto in = noise (4000, 0.5f);
        // For sections of 64 this is 31 * 64 + 64 = 2048, and for sections of 7 it is 285 * 7 + 7
        // = 2002. It always exceeds the latency, so the index into the input below cannot go
        // negative.
        const int engage = 2000 / c.section * c.section + c.section; // on a section's edge, past half-way
        const auto before = runFader (fader, std::vector<float> (in.begin(), in.begin() + engage), c.section, 2);
        fader.setBypassed (true);
        const auto after = runFader (fader, std::vector<float> (in.begin() + engage, in.end()), c.section, 2);

        EXPECT_EQ (*std::max_element (before.begin(), before.end()), 0.0f);
        for (int i = 0; i < (int) after.size(); ++i)
        {
            const float dry = in[(size_t) (engage + i - c.latency)];
            // The first faded sample already carries one step, 1/240 at 48 kHz, and sample 239
            // reaches the full share.
            const float share = std::min (1.0f, (float) (i + 1) / (float) fade);
            ASSERT_NEAR (after[(size_t) i], share * dry, 1.0e-6f) << "at " << i;
            if (i >= fade)
            {
                ASSERT_EQ (after[(size_t) i], dry) << "at " << i;
            }
        }
    }
}

TEST (BypassFader, CrossfadesOverFiveMillisecondsInBothDirections)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        BypassFader fader;
        fader.prepare (sampleRate, 1, 512, 0);
        const int fade = fader.getFadeLength();
        EXPECT_EQ (fade, juce::roundToInt (sampleRate * 0.005));

        // Constant input against silent processing: the output is the dry share.
        const std::vector<float> ones (512, 1.0f);
        // Uses up the first section after prepare, which would take a new state without fading.
        runFader (fader, ones, 16, 1);
        fader.setBypassed (true);
        // Sections of 100 split the ramp, which has to continue across their edges; the way down
        // runs in one piece.
        auto rising = runFader (fader, ones, 100, 1);
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (rising[(size_t) i], std::min (1.0f, (float) (i + 1) / (float) fade), 1.0e-6f) << "at " << i;
        EXPECT_EQ (fader.getDryAmount(), 1.0f);

        fader.setBypassed (false);
        auto falling = runFader (fader, ones, 512, 1);
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (falling[(size_t) i], std::max (0.0f, 1.0f - (float) (i + 1) / (float) fade), 1.0e-6f) << "at " << i;
        EXPECT_EQ (fader.getDryAmount(), 0.0f);
    }
}

TEST (BypassFader, TurningBackHalfwayStartsFromWhereTheFadeWas)
{
    BypassFader fader;
    fader.prepare (rate, 1, 512, 0);
    const std::vector<float> ones (100, 1.0f);
    runFader (fader, ones, 100, 1);

    fader.setBypassed (true);
    const auto up = runFader (fader, ones, 100, 1);
    fader.setBypassed (false);
    const auto down = runFader (fader, ones, 100, 1);

    // The fade is 240 samples long. After 100 steps up the share is 100/240, the first step down
    // gives 99/240, and the 100th arrives at zero.
    EXPECT_FLOAT_EQ (up.back(), 100.0f / 240.0f);
    EXPECT_FLOAT_EQ (down.front(), 99.0f / 240.0f);
    EXPECT_EQ (down.back(), 0.0f);
}

TEST (BypassFader, TheFirstSectionAfterPreparingTakesTheStateWithoutAFade)
{
    const std::vector<float> ones (64, 1.0f);
    for (bool bypassed : { true, false })
    {
        BypassFader fader;
        fader.prepare (rate, 1, 64, 0);
        fader.setBypassed (bypassed);
        const auto out = runFader (fader, ones, 64, 1);
        EXPECT_EQ (out.front(), bypassed ? 1.0f : 0.0f);
        EXPECT_EQ (out.back(), bypassed ? 1.0f : 0.0f);

        // The same after a second prepare in the middle of a fade.
        fader.setBypassed (! bypassed);
        runFader (fader, std::vector<float> (10, 1.0f), 10, 1);
        fader.prepare (rate, 1, 64, 0);
        fader.setBypassed (bypassed);
        EXPECT_EQ (runFader (fader, ones, 64, 1).front(), bypassed ? 1.0f : 0.0f);
    }
}

TEST (ProcessorBypass, BypassedOutputIsTheInputDelayedByTheReportedLatency)
{
    struct Case { int block; int channels; };
    for (auto c : { Case { 256, 2 }, Case { 64, 1 }, Case { 1000, 2 } })
    {
        SCOPED_TRACE (testing::Message() << "block " << c.block << ", channels " << c.channels);
        HostRun host (c.block, c.channels);
        ASSERT_EQ (host.processor.getLatencySamples(), reportedLatency);

        const auto in = noise (8000, 0.5f);
        const auto out = host.run (in, [] (int) { return true; });

        for (int i = 0; i < (int) in.size(); ++i)
            ASSERT_EQ (out[(size_t) i], i < reportedLatency ? 0.0f : in[(size_t) (i - reportedLatency)]) << "at " << i;
    }
}

TEST (ProcessorBypass, LongerBlocksThanPreparedAreStillDelayedExactly)
{
    HostRun host (64);
    // Changed after the constructor has prepared the processor for 64, so each full block is more
    // than 15 times the announced size.
    host.block = 1000; // a host that sends more than it announced
    const auto in = noise (5000, 0.5f);
    const auto out = host.run (in, [] (int) { return true; });

    for (int i = reportedLatency; i < (int) in.size(); ++i)
        ASSERT_EQ (out[(size_t) i], in[(size_t) (i - reportedLatency)]) << "at " << i;
}

TEST (ProcessorBypass, TogglingOnASteadySineMakesNoStepBeyondTheSignalsOwn)
{
    const int block = 256;
    const auto in = sine (block * 300, 150.0, 0.5f);
    const int settled = block * 100, end = (int) in.size();

    // Each HostRun is a new processor, so all three runs start from the same state and their
    // samples can be compared by index.
    const auto wetOnly = HostRun (block).run (in, [] (int) { return false; });
    const auto dryOnly = HostRun (block).run (in, [] (int) { return true; });
    const float ownStep = std::max (largestStep (wetOnly, settled, end), largestStep (dryOnly, settled, end));

    // A hard switch would jump by up to the largest gap between the two; a
    // fade of a few milliseconds spreads that gap over its length.
    float gap = 0.0f;
    for (int i = settled; i < end; ++i)
        gap = std::max (gap, std::abs (wetOnly[(size_t) i] - dryOnly[(size_t) i]));
    // With the gap above ten times the signal's own step, the limit below stays under about 0.11
    // of the gap, so a switch without a fade can stand out.
    ASSERT_GT (gap, 10.0f * ownStep) << "the test needs a processed level unlike the input's";

    const auto toggled = HostRun (block).run (in, [&] (int start)
    {
        // The stretches last 7 * 256 = 1792 and 13 * 256 = 3328 samples, both longer than the
        // 240-sample fade, so each fade finishes before the next switch. Block 100 starts a
        // stretch of bypass.
        return start >= settled && (start / block) % 20 < 7; // on for 7 blocks, off for 13
    });

    const float shortestClickFreeFade = (float) (rate * 0.002);
    // A blend moves by at most the larger step of its two signals plus the gap times the change in
    // share. The limit allows a fade as short as 96 samples; 240 samples add only gap / 240.
    EXPECT_LE (largestStep (toggled, settled, end), ownStep + gap / shortestClickFreeFade);
}

TEST (ProcessorBypass, LeavingBypassMeetsTheSameEngineStateAsNeverBypassing)
{
    const int block = 128;
    const auto in = sine (block * 400, 220.0, 0.4f);
    const int bypassFrom = block * 100, bypassTo = block * 250;

    const auto never = HostRun (block).run (in, [] (int) { return false; });
    const auto once = HostRun (block).run (in, [&] (int start) { return start >= bypassFrom && start < bypassTo; });

    const int fade = juce::roundToInt (rate * BypassFader::fadeSeconds);
    // Comparison starts once the fade out of bypass is over, at 32000 + 240. Exact equality from
    // there needs the engine's state to have moved on during bypass as if it had been heard.
    for (int i = bypassTo + fade; i < (int) in.size(); ++i)
        ASSERT_EQ (once[(size_t) i], never[(size_t) i]) << "at " << i;
}
