#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

// Every host configuration the processor may meet: sample rates from 8 kHz to
// 384 kHz, block sizes from 1 to 8192 changing from block to block, mono and
// stereo, automation on every block (including values that are not numbers)
// and prepareToPlay again between any two blocks.
namespace
{
constexpr int maxHostBlock = 8192;

// Input peaks at 0.5; the largest gains are 24 dB make-up, 12 dB output and
// 3 dB tone, about 89 times. Anything far above means the path ran away.
constexpr float outputBound = 200.0f;

const char* const automatedIds[] = { "press", "makeup", "character", "warmth", "tone", "mix", "output", "hpf" };

bool isDenormal (float x) noexcept
{
    return x != 0.0f && std::abs (x) < std::numeric_limits<float>::min();
}

// The engine field an identifier drives, as the audio path last saw it.
float engineValue (const EngineParams& p, const juce::String& id)
{
    if (id == "press")     return p.press;
    if (id == "makeup")    return p.makeupDb;
    if (id == "character") return static_cast<float> (p.character);
    if (id == "warmth")    return p.warmth;
    if (id == "tone")      return p.tone;
    if (id == "mix")       return p.mix;
    if (id == "output")    return p.outputDb;
    return p.hpfOn ? 1.0f : 0.0f;
}

#if JUCE_INTEL
// The host's floating-point mode, before and after the callback.
unsigned int denormalModeBits() { return _mm_getcsr() & 0x8040u; }
#else
unsigned int denormalModeBits() { return 0; }
#endif

class HostSweep : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
#if JUCE_INTEL
        // Denormals as a host without flushing would have them.
        savedCsr = _mm_getcsr();
        _mm_setcsr (savedCsr & ~0x8040u);
#endif
    }

    void TearDown() override
    {
#if JUCE_INTEL
        _mm_setcsr (savedCsr);
#endif
    }

    static void useChannels (SornProcessor& processor, int channels)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }

    // Host block lengths: mostly ordinary, some single samples, some huge.
    int nextLength()
    {
        switch (rng.nextInt (6))
        {
            case 0:  return 1 + rng.nextInt (3);
            case 1:  return 1 + rng.nextInt (maxHostBlock);
            case 2:  return maxHostBlock;
            default: return 16 + rng.nextInt (1024);
        }
    }

    // A voice-like burst pattern with a low rumble, peaking at 0.5.
    void fill (juce::AudioBuffer<float>& buffer, double rate, bool silent)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            const double t = static_cast<double> (position) / rate;
            const double burst = std::max (0.0, std::sin (juce::MathConstants<double>::twoPi * 4.0 * t));
            const double x = silent ? 0.0
                                    : 0.4 * burst * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t)
                                          + 0.08 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * t)
                                          + 0.02 * (rng.nextDouble() - 0.5);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, static_cast<float> (c == 0 ? x : -0.7 * x));
        }
    }

    struct Outcome
    {
        int nonFinite = 0, outOfBound = 0, denormals = 0, modeChanges = 0;
    };

    void processOne (SornProcessor& processor, juce::AudioBuffer<float>& buffer, Outcome& outcome)
    {
        juce::MidiBuffer midi;
        const auto mode = denormalModeBits();
        processor.processBlock (buffer, midi);
        outcome.modeChanges += denormalModeBits() != mode ? 1 : 0;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float y = buffer.getSample (c, i);
                outcome.nonFinite += std::isfinite (y) ? 0 : 1;
                outcome.outOfBound += std::abs (y) <= outputBound ? 0 : 1;
                outcome.denormals += isDenormal (y) ? 1 : 0;
            }
        }
    }

    juce::Random rng { 1234 };
    juce::int64 position = 0;

private:
    unsigned int savedCsr = 0;
};

TEST_P (HostSweep, StaysFiniteBoundedAndFreeOfDenormals)
{
    const double rate = GetParam();

    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels == 1 ? "mono" : "stereo");
        SornProcessor processor;
        useChannels (processor, channels);
        processor.prepareToPlay (rate, 512);

        juce::AudioBuffer<float> buffer (channels, maxHostBlock);
        Outcome outcome;
        int nonFiniteKept = 0, nonFiniteSent = 0, reprepared = 0;

        // Programme automated on every block; every fourth block a host sends
        // NaN, and every fourth an infinity, for one parameter in turn.
        position = 0;

        for (int block = 0; block < 64; ++block)
        {
            for (const char* id : automatedIds)
                processor.parameters.getParameter (id)->setValueNotifyingHost (rng.nextFloat());

            juce::String badId;
            if (block % 2 == 1)
            {
                badId = automatedIds[(block / 4 + (block % 4 == 1 ? 0 : 3)) % juce::numElementsInArray (automatedIds)];
                const float bad = block % 4 == 1 ? std::numeric_limits<float>::quiet_NaN()
                                                 : (block % 8 == 3 ? 1.0f : -1.0f) * std::numeric_limits<float>::infinity();
                processor.parameters.getParameter (badId)->setValueNotifyingHost (bad);

                // An infinity clamps to a range end and a switch reads NaN as off:
                // only a raw value that is not a number must be held back.
                if (std::isfinite (processor.parameters.getRawParameterValue (badId)->load()))
                    badId = {};
            }

            const EngineParams before = processor.engine.getParameters();

            // Any block may be preceded by a new prepareToPlay, with any block size.
            if (block % 7 == 5)
            {
                processor.prepareToPlay (rate, nextLength());
                ++reprepared;
            }

            const int length = nextLength();
            buffer.setSize (channels, length, false, false, true);
            fill (buffer, rate, false);
            processOne (processor, buffer, outcome);

            if (badId.isNotEmpty())
            {
                ++nonFiniteSent;
                nonFiniteKept += engineValue (processor.engine.getParameters(), badId) == engineValue (before, badId) ? 1 : 0;
            }

            const auto& p = processor.engine.getParameters();
            ASSERT_TRUE (std::isfinite (p.press) && std::isfinite (p.makeupDb) && std::isfinite (p.warmth)
                         && std::isfinite (p.tone) && std::isfinite (p.mix) && std::isfinite (p.outputDb));
        }

        // Three seconds of silence: every filter and envelope decays through
        // the denormal range, where a path without flushing would show them.
        const auto silenceEnd = position + static_cast<juce::int64> (rate * 3.0);
        while (position < silenceEnd)
        {
            const int length = nextLength();
            buffer.setSize (channels, length, false, false, true);
            fill (buffer, rate, true);
            processOne (processor, buffer, outcome);
        }

        const float lastPeak = processor.getMeters().getOutputPeak();

        EXPECT_EQ (outcome.nonFinite, 0);
        EXPECT_EQ (outcome.outOfBound, 0);
        EXPECT_EQ (outcome.denormals, 0);
        EXPECT_EQ (outcome.modeChanges, 0) << "the host's floating-point mode must come back unchanged";
        EXPECT_FALSE (isDenormal (lastPeak));
        EXPECT_TRUE (std::isfinite (processor.getMeters().getInputPeak()));
        EXPECT_TRUE (std::isfinite (processor.getMeters().getGainReductionDb()));
        EXPECT_EQ (nonFiniteKept, nonFiniteSent) << "NaN automation reached the audio path";
        EXPECT_GT (nonFiniteSent, 0);
        EXPECT_GT (reprepared, 0);
    }
}

std::string rateName (const ::testing::TestParamInfo<double>& info)
{
    return std::to_string (static_cast<int> (info.param)) + "Hz";
}

INSTANTIATE_TEST_SUITE_P (SampleRates, HostSweep,
                          ::testing::Values (8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 37800.0, 44100.0, 48000.0,
                                             88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0),
                          rateName);

// The denormal check above has teeth: the same decay without flushing does
// leave denormals in the engine's output.
TEST (HostSweepCheck, WithoutFlushingTheDecayShowsDenormals)
{
#if JUCE_INTEL
    const auto savedCsr = _mm_getcsr();
    _mm_setcsr (savedCsr & ~0x8040u);

    SornEngine engine;
    EngineParams highPassOn;
    highPassOn.hpfOn = true;
    engine.setParameters (highPassOn);
    engine.prepare (48000.0, 1, 512);
    std::vector<float> block (512);
    int denormals = 0;

    for (int b = 0; b < 400; ++b)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = b < 20 ? 0.5f * std::sin (0.05f * static_cast<float> (i)) : 0.0f;

        float* channels[] = { block.data() };
        engine.process (channels, 1, static_cast<int> (block.size()));

        for (const float y : block)
            denormals += isDenormal (y) ? 1 : 0;
    }

    _mm_setcsr (savedCsr);
    EXPECT_GT (denormals, 0);
#else
    GTEST_SKIP() << "flush-to-zero is checked on x86 only";
#endif
}
} // namespace
