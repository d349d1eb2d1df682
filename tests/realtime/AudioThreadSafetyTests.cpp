/*
 * Checks that the processor's audio callbacks neither touch the heap nor take a lock. The first
 * test proves that the probe counts at all; the parameterised ones then run normal and bypassed
 * blocks for every combination of character, warmth, filter and channel count. Parameters and
 * input are set up outside the probe scope, so only the callback itself is measured. Each test
 * ends by expecting all counters to be zero.
 */
#include "AudioThreadProbe.h"

#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <tuple>
#include <vector>

namespace
{
void setPlain (SornProcessor& processor, const char* id, float plain)
{
    // setValueNotifyingHost expects 0 to 1, hence the conversion from plain units. The id must
    // exist, as the pointer is used unchecked.
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

void useChannels (SornProcessor& processor, int channels)
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

void fillSignal (juce::AudioBuffer<float>& buffer, int& phase)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++phase)
    {
        // Switches level every 4000 samples: peaks of 0.8 up to phase 3999, then 0.04 from 4000 to
        // 7999. The phase runs on across blocks, so even short blocks reach both levels over time.
        const float x = 0.8f * std::sin (0.031f * static_cast<float> (phase)) * ((phase / 4000) % 2 == 0 ? 1.0f : 0.05f);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, x);
    }
}

// The harness must see what it is meant to catch, or a zero proves nothing.
TEST (AudioThreadProbe, CountsAllocationsAndLocksOnlyInsideTheScope)
{
    probe::resetCounts();
    {
        std::vector<int> outside (16, 1);
        std::mutex m;
        const std::lock_guard<std::mutex> lock (m);
    }
    EXPECT_EQ (probe::counts().total(), 0u);

    {
        const probe::AudioThreadScope audio;
        // The volatile pointers keep the compiler from removing the paired allocation and release.
        auto* volatile block = new std::vector<float> (64);
        delete block;
        void* volatile raw = std::malloc (32);
        std::free (raw);
        std::mutex m;
        { const std::lock_guard<std::mutex> lock (m); }
        juce::CriticalSection cs;
        { const juce::ScopedLock lock (cs); }
        juce::String text ("a string long enough to need the heap ");
        text << 42;
    }

    const auto c = probe::counts();
    // Four at least: the vector object, its 64 floats, the malloc block and the text. These are
    // lower bounds because appending to the text may allocate again. The scope is declared first
    // and so destroyed last, which lets the text's release count.
    EXPECT_GE (c.allocations, 4u);
    EXPECT_GE (c.deallocations, 4u);
    EXPECT_GE (c.locks, 2u);
}

struct Case
{
    int character;
    float warmth;
    bool hpf;
    int channels;
};

// A processor set up for the case's path, and the host side of its blocks.
class AudioThread : public ::testing::TestWithParam<std::tuple<int, float, bool, int>>
{
protected:
    Case current() const
    {
        // The order must match the tuple and the Combine list below.
        const auto& [character, warmth, hpf, channels] = GetParam();
        return { character, warmth, hpf, channels };
    }

    void prepare (double sampleRate)
    {
        const auto c = current();
        // The layout has to be settled before prepareToPlay, which prepares for the channels in
        // use.
        useChannels (processor, c.channels);
        setPlain (processor, "character", static_cast<float> (c.character));
        setPlain (processor, "warmth", c.warmth);
        setPlain (processor, "hpf", c.hpf ? 1.0f : 0.0f);
        processor.prepareToPlay (sampleRate, 64);
        // 1000 is the longest entry in blockLengths, so later blocks fit into this storage.
        buffer.setSize (c.channels, 1000);
        // The counters are process-wide; this drops whatever an earlier test left.
        probe::resetCounts();
    }

    // The next host block of the test signal, as long as asked.
    juce::AudioBuffer<float>& nextBlock (int length)
    {
        // The last argument keeps the existing storage when it is large enough. Old samples need
        // not survive, as fillSignal overwrites the whole block.
        buffer.setSize (current().channels, length, false, false, true);
        fillSignal (buffer, phase);
        return buffer;
    }

    static void expectNothingCounted()
    {
        // Checked one by one rather than as a total, so a failure shows which kind of call was
        // made.
        const auto counts = probe::counts();
        EXPECT_EQ (counts.allocations, 0u);
        EXPECT_EQ (counts.deallocations, 0u);
        EXPECT_EQ (counts.locks, 0u);
    }

    SornProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int phase = 0;
};

// Host block lengths around the prepared size of 64: single samples, odd
// sizes, exactly the prepared size and blocks cut into several sub-blocks.
constexpr int blockLengths[] = { 1, 17, 64, 63, 65, 200, 1000, 2, 512, 64, 3 };

TEST_P (AudioThread, ProcessBlockNeitherAllocatesNorLocks)
{
    prepare (44100.0);

    for (int round = 0; round < 6; ++round)
    {
        for (const int length : blockLengths)
        {
            // Automation between blocks restarts every smoother and changes the tone gains.
            setPlain (processor, "press", static_cast<float> ((round * 37 + length) % 101));
            // The remainders keep values in range yet changing: length 64 in round 2 gives makeup
            // 74 % 25 = 24, output 14 - 12 = 2 and tone 9 - 5 = 4. Round 3 then replaces makeup
            // with NaN.
            setPlain (processor, "makeup", static_cast<float> ((round * 5 + length) % 25));
            setPlain (processor, "mix", static_cast<float> ((length * 7) % 101));
            setPlain (processor, "output", static_cast<float> (length % 25 - 12));
            setPlain (processor, "tone", static_cast<float> (length % 11 - 5));
            if (round == 3)
                processor.parameters.getParameter ("makeup")->setValue (std::numeric_limits<float>::quiet_NaN());

            auto& block = nextBlock (length);
            // Opened after the block is filled and closed before the next parameter change, so
            // neither is counted.
            const probe::AudioThreadScope audio;
            processor.processBlock (block, midi);
        }
    }

    expectNothingCounted();
}

TEST_P (AudioThread, BypassedBlocksNeitherAllocateNorLock)
{
    prepare (96000.0);

    // In and out of bypass, so any cross-fade between the two paths runs too.
    for (int round = 0; round < 4; ++round)
    {
        for (const int length : blockLengths)
        {
            auto& block = nextBlock (length);
            const probe::AudioThreadScope audio;
            // Four rounds cover every remainder, so each length takes both paths: 64 runs normally
            // in round 2 and bypassed in 0, 1 and 3.
            if ((length + round) % 3 == 0)
                processor.processBlock (block, midi);
            else
                processor.processBlockBypassed (block, midi);
        }
    }

    expectNothingCounted();
}

std::string caseName (const ::testing::TestParamInfo<AudioThread::ParamType>& info)
{
    const auto& [character, warmth, hpf, channels] = info.param;
    static const char* names[] = { "Smooth", "Punch", "Limit" };
    // Warmth is cut to a whole number because test names allow no dot: (1, 30, true, 2) becomes
    // Punch_Warmth30_HpfOn_Stereo. The character indexes the names, so it must stay within 0 to 2.
    return std::string (names[character]) + "_Warmth" + std::to_string (static_cast<int> (warmth))
         + (hpf ? "_HpfOn" : "_HpfOff") + (channels == 1 ? "_Mono" : "_Stereo");
}

// 3 x 3 x 2 x 2 = 36 cases for each TEST_P.
INSTANTIATE_TEST_SUITE_P (EveryPath, AudioThread,
                          ::testing::Combine (::testing::Values (0, 1, 2),
                                              ::testing::Values (0.0f, 30.0f, 100.0f),
                                              ::testing::Bool(),
                                              ::testing::Values (1, 2)),
                          caseName);
} // namespace
