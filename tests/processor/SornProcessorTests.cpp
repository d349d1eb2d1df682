/*
 * Drives the whole processor as a host would: bus layouts, preparing, blocks of audio, parameter
 * changes and programs. A test sets parameters, prepares, sends a buffer through processBlock,
 * then reads the buffer, the meters or the engine's own values. The processor hands its settings
 * to the engine at prepareToPlay and again in processBlock, so a change made between two blocks is
 * visible only after the next one. Order therefore matters: settings made before prepareToPlay
 * apply at once, while later ones can start a ramp.
 */
#include "processor/SornProcessor.h"
#include "processor/SubBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Takes the value in the parameter's own unit, such as percent or dB, and converts it to the 0 to
// 1 form that hosts send. The id must exist, as the pointer is not checked.
void setPlain (SornProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// A vocal-like test signal with bursts, pauses and a low rumble.
juce::AudioBuffer<float> testSignal (int channels, int length, double rate = 48000.0)
{
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random rng (3);
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        // The negative half of a 3 Hz sine is cut to zero: a swell of a sixth of a second, then a
        // pause of the same length. At 48000 Hz that is 8000 samples each.
        const double burst = std::max (0.0, std::sin (twoPi * 3.0 * t));
        const double voice = burst * (0.6 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * 1760.0 * t));
        const float x = (float) (voice + 0.05 * std::sin (twoPi * 45.0 * t) + 0.01 * (rng.nextDouble() - 0.5));
        // The random value is drawn once per sample, so the channels carry the same noise. The
        // right channel and any further ones are 0.8 times the first, which lets a swap or a wrong
        // copy show up.
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, c == 0 ? x : 0.8f * x);
    }
    return buffer;
}

// Runs a copy of the signal through the processor in host blocks of the given length.
juce::AudioBuffer<float> processInBlocks (SornProcessor& processor, const juce::AudioBuffer<float>& input, int blockLength)
{
    juce::AudioBuffer<float> out (input);
    juce::MidiBuffer midi;
    // The last block may be shorter than the others. A blockLength of 0 would never advance, so
    // callers must pass at least 1.
    for (int start = 0; start < out.getNumSamples(); start += blockLength)
    {
        const int n = std::min (blockLength, out.getNumSamples() - start);
        // A view into out, not a copy: the processor writes straight into the result, and
        // consecutive calls continue the same stream.
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }
    return out;
}

// Exact equality without a tolerance. Buffers of different shape count as different, and so does a
// NaN, even against a NaN in the same place.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (SornProcessor, Identity)
{
    SornProcessor processor;
    EXPECT_EQ (processor.getName(), "ZEM-SORN");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // These two ids stay untouched when a program is chosen; the Programs test shows the effect.
    EXPECT_EQ (processor.presetManager.excludedIds, juce::StringArray ({ "view", "output" }));
    EXPECT_EQ (processor.presetManager.currentName.get(), "Default");
}

TEST (SornProcessor, BusesAndLayouts)
{
    SornProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    // Input and output must match, and only mono and stereo are accepted. The equal pairs with
    // more channels, and the pair of disabled buses, show that matching alone is not enough.
    const Case cases[] = {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::disabled(), stereo, false },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::disabled(), false },
    };

    // This call only asks about a layout and does not apply it, so the cases do not affect each
    // other.
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (SornProcessor, ConstructorPreparesTheEngineAndReportsLatency)
{
    SornProcessor processor;
    EXPECT_EQ (processor.engine.getSampleRate(), 48000.0);
    EXPECT_EQ (processor.engine.getNumChannels(), 2);
    EXPECT_EQ (processor.engine.getMaxBlockSize(), 512);
    EXPECT_EQ (processor.getLatencySamples(), 38);

    // Usable before prepareToPlay.
    auto buffer = testSignal (2, 2048);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
    // The swell starts from silence, so only the second half is measured: at sample 1024 it has
    // reached about 0.39 of its height. The buffer is four times the prepared 512, so a long first
    // block is covered as well.
    EXPECT_GT (buffer.getMagnitude (0, 1024, 1024), 0.05f);
}

TEST (SornProcessor, LatencyIsThirtyEightAtEveryRate)
{
    SornProcessor processor;
    // The latency is a fixed number of samples, so its duration changes with the rate: 38 samples
    // last 4.75 ms at 8000 Hz and about 0.1 ms at 384000 Hz.
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (processor.getLatencySamples(), 38) << rate;
        EXPECT_EQ (processor.engine.getSampleRate(), rate);

        auto buffer = testSignal (2, 4096, rate);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (allFinite (buffer)) << rate;
        // Measured from sample 2048 because time runs slowly at high rates: at 384000 Hz that is
        // only 5.3 ms into the swell, about a tenth of its height.
        EXPECT_GT (buffer.getMagnitude (0, 2048, 2048), 0.05f) << rate;
    }
}

TEST (SornProcessor, PrepareToPlayCorrectsSizes)
{
    SornProcessor processor;
    // Sizes below 16 are raised to 16, including 0; the 300 further down is taken as it is.
    processor.prepareToPlay (44100.0, 8);
    EXPECT_EQ (processor.engine.getMaxBlockSize(), 16);
    processor.prepareToPlay (44100.0, 0);
    EXPECT_EQ (processor.engine.getMaxBlockSize(), 16);

    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    // The engine's channel count is read after this call, which follows the layout change as it
    // would in a host.
    processor.prepareToPlay (44100.0, 300);
    EXPECT_EQ (processor.engine.getNumChannels(), 1);
    EXPECT_EQ (processor.engine.getMaxBlockSize(), 300);
}

TEST (SornProcessor, SubBlockDivision)
{
    struct Case { int samples; int maxLength; std::vector<int> lengths; };
    // 1000 by 256 gives three full pieces and a rest of 232. No samples, or a maximum of 0, must
    // give no call at all; with a maximum of 0 a loop could otherwise run forever.
    const Case cases[] = {
        { 1000, 256, { 256, 256, 256, 232 } },
        { 40, 16, { 16, 16, 8 } },
        { 512, 512, { 512 } },
        { 1, 512, { 1 } },
        { 0, 512, {} },
        { 10, 0, {} },
    };

    for (const auto& c : cases)
    {
        std::vector<int> lengths;
        int expectedStart = 0;
        forEachSubBlock (c.samples, c.maxLength, [&] (int start, int length) {
            // Each piece must begin where the previous one ended, so there are no gaps and no
            // overlaps. The lengths alone would not show that.
            EXPECT_EQ (start, expectedStart);
            expectedStart += length;
            lengths.push_back (length);
        });
        EXPECT_EQ (lengths, c.lengths) << c.samples << " / " << c.maxLength;
    }
}

TEST (SornProcessor, LongHostBlocksAreCutAtThePreparedSize)
{
    // The input peak describes the last sub-block; a falling ramp shows where it starts.
    struct Case { int prepared; int samples; int lastStart; };
    // A prepared size of 8 becomes 16, so 40 samples split into 16, 16 and 8, and the last piece
    // starts at 32. On the falling ramp its first sample is the loudest: 1 - 32/2000 = 0.984. For
    // 1000 samples at 256 the start is 768 and the peak 0.616.
    const Case cases[] = { { 256, 1000, 768 }, { 8, 40, 32 }, { 8, 44, 32 }, { 512, 300, 0 } };

    for (const auto& c : cases)
    {
        SornProcessor processor;
        processor.prepareToPlay (44100.0, c.prepared);
        juce::AudioBuffer<float> buffer (2, c.samples);
        for (int i = 0; i < c.samples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 1.0f - (float) i / 2000.0f);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (processor.getMeters().getInputPeak(), 1.0f - (float) c.lastStart / 2000.0f)
            << c.prepared << " / " << c.samples;
    }
}

TEST (SornProcessor, ParameterValuesReachTheEngineOncePerBlock)
{
    SornProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setPlain (processor, "press", 72.0f);
    setPlain (processor, "makeup", 12.0f);
    setPlain (processor, "character", 2.0f);
    setPlain (processor, "warmth", 55.0f);
    setPlain (processor, "tone", 5.0f);
    setPlain (processor, "mix", 40.0f);
    setPlain (processor, "output", -6.0f);
    setPlain (processor, "hpf", 0.0f);
    setPlain (processor, "view", 0.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    const auto& p = processor.engine.getParameters();
    // Percentages arrive as fractions, 72 as 0.72, while dB values and tone steps keep their unit.
    // The engine's fields are compared after a single block of silence.
    EXPECT_FLOAT_EQ (p.press, 0.72f);
    EXPECT_FLOAT_EQ (p.makeupDb, 12.0f);
    EXPECT_EQ (p.character, 2);
    EXPECT_FLOAT_EQ (p.warmth, 0.55f);
    EXPECT_FLOAT_EQ (p.tone, 5.0f);
    EXPECT_FLOAT_EQ (p.mix, 0.4f);
    EXPECT_FLOAT_EQ (p.outputDb, -6.0f);
    EXPECT_FALSE (p.hpfOn);

    // dB become a factor through 10^(dB/20): 12 dB gives 10^0.6, about 3.98, and -6 dB gives
    // 10^-0.3, about 0.50.
    EXPECT_FLOAT_EQ (processor.engine.getMakeupGain().getTargetValue(), std::pow (10.0f, 0.6f));
    EXPECT_FLOAT_EQ (processor.engine.getOutputGain().getTargetValue(), std::pow (10.0f, -0.3f));
    EXPECT_FLOAT_EQ (processor.engine.getMixAmount().getTargetValue(), 0.4f);
    EXPECT_FLOAT_EQ (processor.engine.getWarmthAmount().getTargetValue(), 0.55f);
    // Only 64 samples have run since the change, so the gain is still on its way. This is why the
    // lines above read the target and not the current value.
    EXPECT_TRUE (processor.engine.getOutputGain().isSmoothing());
}

TEST (SornProcessor, ToneGainsTiltByOnePointTwoDbPerStep)
{
    SornProcessor processor;
    juce::MidiBuffer midi;
    for (int t = -5; t <= 5; ++t)
    {
        setPlain (processor, "tone", (float) t);
        juce::AudioBuffer<float> buffer (2, 16);
        buffer.clear();
        processor.processBlock (buffer, midi);
        // Each step moves the high band up and the low band down by 0.6 dB, as 20 x 0.03 = 0.6, so
        // the two part by 1.2 dB. The engine holds gain minus one, which is 0 at tone 0.
        EXPECT_NEAR (processor.engine.getToneHighGainMinusOne(), std::pow (10.0f, 0.03f * (float) t) - 1.0f, 1e-6f) << t;
        EXPECT_NEAR (processor.engine.getToneLowGainMinusOne(), std::pow (10.0f, -0.03f * (float) t) - 1.0f, 1e-6f) << t;
    }

    // At 5 each band moves by 3 dB.
    EXPECT_NEAR (20.0 * std::log10 (1.0 + processor.engine.getToneHighGainMinusOne()), 3.0, 1e-4);
    // These last checks rely on the loop having ended at 5: 10^0.15 is about 1.413, which is 3 dB.
    EXPECT_NEAR (20.0 * std::log10 (1.0 + processor.engine.getToneLowGainMinusOne()), -3.0, 1e-4);
}

TEST (SornProcessor, DefaultWarmthDoesNotRestartItsRamp)
{
    // 30 x 0.01f is 0.29999998, not the record's 0.3f: that must not start a glide.
    SornProcessor processor;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.engine.getWarmthAmount().isSmoothing());
    EXPECT_FALSE (processor.engine.getMixAmount().isSmoothing());
    EXPECT_FALSE (processor.engine.getMakeupGain().isSmoothing());
    EXPECT_FALSE (processor.engine.getOutputGain().isSmoothing());

    // A ramp in progress is not restarted by the next block's identical settings.
    setPlain (processor, "warmth", 30.0f);
    // "warmth" is set to the value it already has, while "mix" really moves, from 1.0 to 0.3, and
    // starts the ramp observed below.
    setPlain (processor, "mix", 30.0f);
    processor.processBlock (buffer, midi);
    const float afterFirst = processor.engine.getMixAmount().getCurrentValue();
    for (int i = 0; i < 21; ++i)
        processor.processBlock (buffer, midi);
    EXPECT_TRUE (processor.engine.getMixAmount().isSmoothing()); // 22 x 64 < 1440
    // The 23rd block brings the total to 1472 samples, past the 1440 of the ramp. If identical
    // settings restarted it, it would still be running here.
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (processor.engine.getMixAmount().isSmoothing());
    EXPECT_LT (afterFirst, 1.0f);
    EXPECT_FLOAT_EQ (processor.engine.getMixAmount().getCurrentValue(), 0.3f);
}

TEST (SornProcessor, PrepareToPlayStartsAtTheCurrentSettings)
{
    SornProcessor processor;
    setPlain (processor, "makeup", 12.0f);
    setPlain (processor, "output", -6.0f);
    setPlain (processor, "mix", 50.0f);
    setPlain (processor, "warmth", 80.0f);
    processor.prepareToPlay (44100.0, 256);

    auto& e = processor.engine;
    // Current values are read, not targets, and before any block has run: prepareToPlay must jump
    // to the settings instead of gliding there from the defaults.
    EXPECT_FLOAT_EQ (e.getMakeupGain().getCurrentValue(), std::pow (10.0f, 0.6f));
    EXPECT_FLOAT_EQ (e.getOutputGain().getCurrentValue(), std::pow (10.0f, -0.3f));
    EXPECT_FLOAT_EQ (e.getMixAmount().getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ (e.getWarmthAmount().getCurrentValue(), 0.8f);

    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    // The first block reads the same settings again. If it derived even slightly different numbers
    // than prepareToPlay did, a ramp would start here.
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (e.getMakeupGain().isSmoothing() || e.getOutputGain().isSmoothing() || e.getMixAmount().isSmoothing()
                  || e.getWarmthAmount().isSmoothing());
}

TEST (SornProcessor, BlockDivisionDoesNotChangeTheOutput)
{
    struct Setting { const char* id; float value; };
    const std::vector<std::vector<Setting>> settings = {
        {},                                                         // defaults, warmth 30 %
        { { "character", 1.0f }, { "press", 70.0f }, { "tone", 2.0f } },
        { { "character", 2.0f }, { "warmth", 100.0f }, { "mix", 45.0f }, { "output", -3.3f } },
        { { "hpf", 0.0f }, { "warmth", 0.0f }, { "makeup", 24.0f } },
    };

    // 12000 samples are a quarter of a second: one whole swell and half of the pause after it, so
    // both rising and falling levels are covered.
    const auto input = testSignal (2, 12000);

    for (size_t s = 0; s < settings.size(); ++s)
    {
        std::vector<juce::AudioBuffer<float>> results;
        // The first entry is the reference. Its 4096-sample blocks exceed the prepared 512 and are
        // cut inside the processor; the others arrive already cut, down to single samples.
        for (int block : { 4096, 1, 7, 64, 512 })
        {
            SornProcessor processor;
            for (const auto& setting : settings[s])
                setPlain (processor, setting.id, setting.value);
            // Settings come before this call so that the runs start without a ramp, and a new
            // processor for each length keeps earlier audio out of the result.
            processor.prepareToPlay (48000.0, 512);
            results.push_back (processInBlocks (processor, input, block));
        }

        for (size_t k = 1; k < results.size(); ++k)
            EXPECT_TRUE (sameSamples (results[k], results[0])) << "setting " << s << " division " << k;
        EXPECT_TRUE (allFinite (results[0]));
    }
}

TEST (SornProcessor, ChannelsBeyondTheInputsAreCleared)
{
    // Stereo processor, host buffers of 1 to 6 channels.
    for (int channels = 1; channels <= 6; ++channels)
    {
        SornProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        auto buffer = testSignal (channels, 2048);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        EXPECT_TRUE (allFinite (buffer)) << channels;
        // The extra channels came in filled with signal, so silence there means they were actively
        // cleared; otherwise unprocessed input would reach the output.
        for (int c = 2; c < channels; ++c)
            EXPECT_EQ (buffer.getMagnitude (c, 0, 2048), 0.0f) << c << " of " << channels;
        // With a one-channel buffer the stereo processor has just one channel to work on, so the
        // bound is the smaller of the two counts.
        for (int c = 0; c < std::min (channels, 2); ++c)
            EXPECT_GT (buffer.getMagnitude (c, 1024, 1024), 0.05f) << c << " of " << channels;
    }

    // Mono processor: the second buffer channel is cleared, the first processed.
    SornProcessor mono;
    ASSERT_TRUE (mono.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    mono.prepareToPlay (48000.0, 256);
    auto buffer = testSignal (2, 2048);
    // A real copy, taken before the call because processBlock overwrites the buffer in place.
    const auto input = buffer;
    juce::MidiBuffer midi;
    mono.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 2048), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 1024, 1024), 0.05f);
    // Shows that the first channel was processed and not just passed through.
    EXPECT_NE (buffer.getSample (0, 1500), input.getSample (0, 1500));
}

TEST (SornProcessor, EmptyBlocksAreIgnored)
{
    SornProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;

    // One buffer has channels but no samples, the other samples but no channels. Both must return
    // without touching the meters, which still read 0 afterwards.
    juce::AudioBuffer<float> noSamples (2, 0);
    processor.processBlock (noSamples, midi);
    juce::AudioBuffer<float> noChannels (0, 256);
    processor.processBlock (noChannels, midi);

    EXPECT_EQ (processor.getMeters().getInputPeak(), 0.0f);
    EXPECT_EQ (processor.getMeters().getOutputPeak(), 0.0f);
}

// Blocks whose settings did not move skip the derived values; every move,
// and every prepare, must still reach the engine.
TEST (SornProcessor, SettingsReachTheEngineWhenTheyMoveAndAfterEveryPrepare)
{
    SornProcessor processor;
    juce::MidiBuffer midi;
    auto run = [&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        processor.processBlock (buffer, midi);
    };
    auto toneHighFor = [] (float tone) { return std::pow (10.0f, 0.03f * tone) - 1.0f; };

    // Set before prepare: prepare takes every derived value there.
    setPlain (processor, "tone", 4.0f);
    processor.prepareToPlay (48000.0, 128);
    run();
    EXPECT_NEAR (processor.engine.getToneHighGainMinusOne(), toneHighFor (4.0f), 1e-6f);

    // There and back again, one block each, with steady blocks between.
    for (float mix : { 20.0f, 20.0f, 70.0f, 70.0f, 20.0f })
    {
        setPlain (processor, "mix", mix);
        run();
        // The target is read because a 64-sample block is too short for the ramp to arrive.
        EXPECT_FLOAT_EQ (processor.engine.getMixAmount().getTargetValue(), mix * 0.01f) << mix;
    }

    // A prepare at another rate with nothing moved still leaves every value in place.
    processor.prepareToPlay (44100.0, 256);
    run();
    EXPECT_NEAR (processor.engine.getToneHighGainMinusOne(), toneHighFor (4.0f), 1e-6f);
    EXPECT_FLOAT_EQ (processor.engine.getMixAmount().getTargetValue(), 0.2f);
    // Nothing glides after a prepare: "mix" stands at 0.2 from the start, even if its earlier ramp
    // had not finished.
    EXPECT_FALSE (processor.engine.getMixAmount().isSmoothing());

    // A raw value that comes back to the one applied, through a non-finite one.
    auto* tone = processor.parameters.getParameter ("tone");
    const float raw = tone->getValue();
    // Goes in through setValue, past the conversion in setPlain. One block runs with the NaN in
    // place, so whatever the processor remembers about the last settings has met it.
    tone->setValue (std::numeric_limits<float>::quiet_NaN());
    run();
    tone->setValue (raw);
    // No block runs between the return to the old value and this move, so the next one goes from
    // the NaN straight to -3. The expected high gain is 10^-0.09 - 1, about -0.19.
    setPlain (processor, "tone", -3.0f);
    run();
    EXPECT_NEAR (processor.engine.getToneHighGainMinusOne(), toneHighFor (-3.0f), 1e-6f);
}

TEST (SornProcessor, NonFiniteAutomationKeepsTheLastFiniteValue)
{
    SornProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    setPlain (processor, "press", 60.0f);
    setPlain (processor, "makeup", 9.0f);
    setPlain (processor, "character", 1.0f);
    setPlain (processor, "tone", -2.0f);
    juce::MidiBuffer midi;
    auto buffer = testSignal (2, 256);
    processor.processBlock (buffer, midi);
    // A copy, not a reference: the engine's own record can change with the coming blocks, and
    // these are the values they are compared with.
    const EngineParams before = processor.engine.getParameters();

    for (const char* id : { "press", "makeup", "character", "warmth", "tone", "mix", "output", "hpf" })
        processor.parameters.getParameter (id)->setValue (std::numeric_limits<float>::quiet_NaN());

    // Forty blocks give 10240 samples, enough for a bad value in a ramp or filter to spread. The
    // test stops at the first non-finite sample.
    for (int i = 0; i < 40; ++i)
    {
        buffer = testSignal (2, 256);
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer));
    }

    const auto& p = processor.engine.getParameters();
    // Exact comparisons: the last finite value must be held as it was, not derived again.
    // "warmth", "mix", "output" and "hpf" were never set here, so for them it is the default.
    EXPECT_EQ (p.press, before.press);
    EXPECT_EQ (p.makeupDb, before.makeupDb);
    EXPECT_EQ (p.character, before.character);
    EXPECT_EQ (p.warmth, before.warmth);
    EXPECT_EQ (p.tone, before.tone);
    EXPECT_EQ (p.mix, before.mix);
    EXPECT_EQ (p.outputDb, before.outputDb);
    EXPECT_EQ (p.hpfOn, before.hpfOn);
    EXPECT_TRUE (std::isfinite (processor.engine.getMakeupGain().getCurrentValue()));
    EXPECT_TRUE (std::isfinite (processor.engine.getToneHighGainMinusOne()));
    EXPECT_TRUE (std::isfinite (processor.getMeters().getOutputPeak()));

    // Infinities end up at a range end: finite values the audio path can use.
    for (float bad : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        for (const char* id : { "press", "makeup", "warmth", "mix", "output", "tone" })
            processor.parameters.getParameter (id)->setValue (bad);
        buffer = testSignal (2, 256);
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (allFinite (buffer));
        // p refers to the engine's live record, so it already shows what the block just processed
        // has applied.
        EXPECT_TRUE (std::isfinite (p.press) && std::isfinite (p.makeupDb) && std::isfinite (p.warmth)
                     && std::isfinite (p.mix) && std::isfinite (p.outputDb) && std::isfinite (p.tone));
    }
}

TEST (SornProcessor, NonFiniteHostSamplesDoNotPoisonTheOutput)
{
    SornProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::MidiBuffer midi;

    auto bad = testSignal (2, 256);
    // One bad sample in each channel, of a different kind and at a different place, so neither
    // channel's handling can cover for the other.
    bad.setSample (0, 17, std::numeric_limits<float>::quiet_NaN());
    bad.setSample (1, 90, std::numeric_limits<float>::infinity());
    processor.processBlock (bad, midi);
    EXPECT_TRUE (std::isfinite (processor.getMeters().getInputPeak()));
    EXPECT_TRUE (std::isfinite (processor.getMeters().getGainReductionDb()));

    // Four ordinary blocks follow on the same processor. A NaN kept in a filter or level detector
    // would come back in them, because such state feeds on its own past values.
    for (int i = 0; i < 4; ++i)
    {
        auto buffer = testSignal (2, 256);
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (allFinite (buffer));
        EXPECT_TRUE (std::isfinite (processor.getMeters().getOutputPeak()));
    }
}

TEST (SornProcessor, Programs)
{
    SornProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 10);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (7), "Brick Limit");
    EXPECT_EQ (processor.getProgramName (9), "Warm Vintage");
    EXPECT_EQ (processor.getProgramName (10), juce::String());
    EXPECT_EQ (processor.getProgramName (-1), juce::String());

    // Both differ from their defaults, so the checks after the program change can tell "left
    // alone" from "reset".
    setPlain (processor, "output", 5.0f);
    setPlain (processor, "view", 2.0f);

    auto snapshot = [&processor]
    {
        std::vector<float> values;
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());
        return values;
    };

    // Taken after the two changes above, so it holds the state that program numbers outside 0 to 9
    // must leave exactly as it is.
    const auto before = snapshot();
    processor.setCurrentProgram (10);
    processor.setCurrentProgram (-1);
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Default");

    processor.setCurrentProgram (7);
    // Reads values in the parameters' own units, unlike the snapshot above, which collects the
    // normalised ones.
    auto raw = [&processor] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    EXPECT_FLOAT_EQ (raw ("press"), 55.0f);
    EXPECT_FLOAT_EQ (raw ("makeup"), 10.5f);
    EXPECT_FLOAT_EQ (raw ("character"), 2.0f);
    EXPECT_FLOAT_EQ (raw ("warmth"), 10.0f);
    // "output" and "view" are the excluded ids and keep 5 and 2, while the four values before them
    // come from the program.
    EXPECT_FLOAT_EQ (raw ("output"), 5.0f);
    EXPECT_FLOAT_EQ (raw ("view"), 2.0f);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Brick Limit");
    EXPECT_EQ (processor.getCurrentProgram(), 7);

    // Program names are fixed: the call is accepted and changes nothing.
    processor.changeProgramName (7, "Renamed");
    EXPECT_EQ (processor.getProgramName (7), "Brick Limit");
}
