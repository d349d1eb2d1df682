#pragma once

// The benchmarks' test signal, and blocks of 64 against blocks of 512 in
// alternating rounds. Every file that includes it gets its own copy.

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>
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

// Blocks of 64 against blocks of 512 on the same signal, in alternating
// rounds of 4096 samples, so that the machine's drift meets both alike.
// Reports each size's median round in ns per sample and channel and their ratio.
template <typename Runner>
void compareBlockSizes (benchmark::State& state)
{
    constexpr int roundLength = 4096;
    Runner small (64), large (512);
    juce::AudioBuffer<float> work (channels, roundLength);
    std::vector<double> smallRounds, largeRounds;
    int position = 0;
    juce::ScopedNoDenormals noDenormals;

    auto round = [&] (Runner& runner, int block, std::vector<double>& rounds)
    {
        nextBlock (work, roundLength, position);
        float* const* data = work.getArrayOfWritePointers();
        const auto start = std::chrono::steady_clock::now();
        for (int at = 0; at < roundLength; at += block)
        {
            float* section[channels] = { data[0] + at, data[1] + at };
            runner.process (section, block);
        }
        benchmark::ClobberMemory();
        rounds.push_back (std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count());
    };

    for (int i = 0; i < 20; ++i)
    {
        round (small, 64, smallRounds);
        round (large, 512, largeRounds);
    }
    smallRounds.clear();
    largeRounds.clear();

    for (auto _ : state)
    {
        round (small, 64, smallRounds);
        round (large, 512, largeRounds);
    }

    auto median = [] (std::vector<double> v)
    {
        std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
        return v[v.size() / 2] / (roundLength * channels);
    };
    if (smallRounds.empty())
        return;
    const double perSmall = median (smallRounds), perLarge = median (largeRounds);
    state.counters["ns_64"] = perSmall;
    state.counters["ns_512"] = perLarge;
    state.counters["ratio"] = perSmall / perLarge;
}

} // namespace
