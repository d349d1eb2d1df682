#include <benchmark/benchmark.h>

#include "engine/SmootherTarget.h"
#include "engine/SornEngine.h"
#include "processor/SornProcessor.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int channels = 2;
constexpr int sourceLength = 48000;

// One second of a vocal-like stereo signal with bursts and pauses, so the
// gain cell moves through attack, hold and release while measured.
const juce::AudioBuffer<float>& source()
{
    static const juce::AudioBuffer<float> buffer = []
    {
        juce::AudioBuffer<float> b (channels, sourceLength);
        juce::Random rng (5);
        const double twoPi = juce::MathConstants<double>::twoPi;
        for (int i = 0; i < sourceLength; ++i)
        {
            const double t = i / sampleRate;
            const double burst = std::max (0.0, std::sin (twoPi * 2.5 * t));
            const double voice = burst * (0.5 * std::sin (twoPi * 210.0 * t) + 0.15 * std::sin (twoPi * 1900.0 * t));
            const float x = (float) (voice + 0.01 * (rng.nextDouble() - 0.5));
            b.setSample (0, i, x);
            b.setSample (1, i, 0.8f * x);
        }
        return b;
    }();
    return buffer;
}

// Copies the next block of the looping source into the work buffer.
void nextBlock (juce::AudioBuffer<float>& work, int block, int& position)
{
    if (position + block > sourceLength)
        position = 0;
    for (int c = 0; c < channels; ++c)
        work.copyFrom (c, 0, source(), c, position, block);
    position += block;
}

// CPU time per sample and channel (shown with its unit, e.g. "180ns").
void reportPerSample (benchmark::State& state, int block)
{
    state.SetItemsProcessed (state.iterations() * block * channels);
    state.counters["ns_per_sample_ch"] = benchmark::Counter (
        block * channels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Args: block length, character, warmth in percent.
void BM_Engine (benchmark::State& state)
{
    const int block = (int) state.range (0);
    SornEngine engine;
    engine.params.character = (int) state.range (1);
    engine.params.warmth = (float) state.range (2) * 0.01f;
    engine.prepare (sampleRate, channels, block);
    setSmootherTarget (engine.makeupGain, std::pow (10.0f, engine.params.makeupDb * 0.05f));
    setSmootherTarget (engine.warmthAmount, engine.params.warmth);
    setSmootherTarget (engine.mixAmount, engine.params.mix);

    juce::AudioBuffer<float> work (channels, block);
    int position = 0;
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        nextBlock (work, block, position);
        engine.process (work.getArrayOfWritePointers(), channels, block);
        benchmark::ClobberMemory();
    }

    reportPerSample (state, block);
}

// Args: block length, warmth in percent.
void BM_ProcessorProcessBlock (benchmark::State& state)
{
    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const int block = (int) state.range (0);
    SornProcessor processor;
    auto* warmth = processor.parameters.getParameter ("warmth");
    warmth->setValueNotifyingHost (warmth->convertTo0to1 ((float) state.range (1)));
    processor.prepareToPlay (sampleRate, block);

    juce::AudioBuffer<float> work (channels, block);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        nextBlock (work, block, position);
        processor.processBlock (work, midi);
        benchmark::ClobberMemory();
    }

    reportPerSample (state, block);
}
} // namespace

BENCHMARK (BM_Engine)
    ->ArgNames ({ "block", "character", "warmth" })
    ->ArgsProduct ({ { 64, 512 }, { 0, 1, 2 }, { 30, 0 } });

BENCHMARK (BM_ProcessorProcessBlock)
    ->ArgNames ({ "block", "warmth" })
    ->ArgsProduct ({ { 64, 512 }, { 30, 0 } });

BENCHMARK_MAIN();
