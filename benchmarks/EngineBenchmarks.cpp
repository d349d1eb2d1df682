/*
 * Measures what the audio processing costs per sample and channel, for the bare engine, for the
 * whole processor and for single stages run alone. The benchmarks with a block argument prepare
 * their object before the timed loop, feed it the looping one-second source block by block, and
 * hand the block length to reportPerSample after the loop. The block size comparisons instead wrap
 * engine or processor in a small runner and leave the timing to compareBlockSizes.
 * EngineStageProbe replays the engine's steps with a clock between them, which gives the split by
 * stage. The registrations at the end list arguments in the order in which the functions read them
 * through state.range.
 */
#include <benchmark/benchmark.h>

#include "engine/SornEngine.h"

#include "BlockSizeRounds.h"

#include <juce_dsp/juce_dsp.h>
#include "processor/SornProcessor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <iterator>
#include <cmath>
#include <vector>

namespace
{
// CPU time per sample and channel (shown with its unit, e.g. "180ns").
void reportPerSample (benchmark::State& state, int block)
{
    // Call this after the timed loop, when state.iterations() holds the final count. A block of 64
    // counts as 128 items per iteration.
    state.SetItemsProcessed (state.iterations() * block * channels);
    // The rate flag multiplies by the iterations and divides by the elapsed time, and the invert
    // flag turns samples per second into seconds per sample. A block of 64 that takes 23.04 us
    // gives 23040 / 128 = 180 ns.
    state.counters["ns_per_sample_ch"] = benchmark::Counter (
        block * channels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// SkipWithError does not leave the caller: the path is still returned and the setup goes on, but
// the timed loop then runs zero iterations and the run is reported as skipped.
VectorPath pathArg (benchmark::State& state, int index)
{
    const auto path = static_cast<VectorPath> (state.range ((std::size_t) index));
    if (! vectorPathAvailable (path))
        state.SkipWithError ("not supported by this processor");
    state.SetLabel (vectorPathName (path));
    return path;
}

// Args: block length, character, warmth in percent, vector path.
void BM_Engine (benchmark::State& state)
{
    const int block = (int) state.range (0);
    SornEngine engine;
    EngineParams params;
    params.character = (int) state.range (1);
    params.warmth = (float) state.range (2) * 0.01f;
    engine.setParameters (params);
    engine.limitVectorPath (pathArg (state, 3));
    engine.prepare (sampleRate, channels, block);

    juce::AudioBuffer<float> work (channels, block);
    int position = 0;
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        // Processing works in place, so the buffer needs fresh input every time, or the engine
        // would be fed its own output. The copy is inside the timed loop and counts towards the
        // result.
        nextBlock (work, block, position);
        engine.process (work.getArrayOfWritePointers(), channels, block);
        benchmark::ClobberMemory();
    }

    reportPerSample (state, block);
}

// Args: block length, warmth in percent.
void BM_ProcessorProcessBlock (benchmark::State& state)
{
    const int block = (int) state.range (0);
    SornProcessor processor;
    auto* warmth = processor.parameters.getParameter ("warmth");
    // The host-facing setter takes a value from 0 to 1, so the argument, given in the parameter's
    // own unit, is converted first.
    warmth->setValueNotifyingHost (warmth->convertTo0to1 ((float) state.range (1)));
    processor.prepareToPlay (sampleRate, block);

    juce::AudioBuffer<float> work (channels, block);
    juce::MidiBuffer midi;
    int position = 0;
    // Warm up, so the smoothers have settled as in the engine benchmark.
    for (int i = 0; i < 200; ++i)
    {
        // 200 blocks are 12800 samples, about 0.27 s, at length 64, and 102400 samples, about 2.1
        // s, at length 512.
        nextBlock (work, block, position);
        processor.processBlock (work, midi);
    }

    for (auto _ : state)
    {
        nextBlock (work, block, position);
        processor.processBlock (work, midi);
        benchmark::ClobberMemory();
    }

    reportPerSample (state, block);
}

// The shape compareBlockSizes expects of a runner: built from a block length, then process (data,
// n) in place. It builds one runner per size, so the 64 and the 512 engine keep separate state.
struct EngineRunner
{
    explicit EngineRunner (int block)
    {
        engine.setParameters (EngineParams {});
        engine.prepare (sampleRate, channels, block);
    }

    void process (float* const* data, int n) noexcept { engine.process (data, channels, n); }

    SornEngine engine;
};

// The same shape around the whole processor, with its parameters left as constructed and a MIDI
// buffer to which nothing is added here.
struct ProcessorRunner
{
    explicit ProcessorRunner (int block) { processor.prepareToPlay (sampleRate, block); }

    void process (float* const* data, int n)
    {
        // This buffer refers to the caller's channel pointers instead of copying the samples, so
        // the output lands in the caller's memory.
        juce::AudioBuffer<float> buffer (data, channels, n);
        processor.processBlock (buffer, midi);
    }

    SornProcessor processor;
    juce::MidiBuffer midi;
};

// Read the counters ns_64, ns_512 and ratio here. The framework's own time per iteration covers a
// round of both sizes together, source copies included.
void BM_EngineBlockSizes (benchmark::State& state) { compareBlockSizes<EngineRunner> (state); }
void BM_ProcessorBlockSizes (benchmark::State& state) { compareBlockSizes<ProcessorRunner> (state); }

// The engine's input after the per-sample stages: the source with make-up.
void fillStageInput (float* const* dst, int block, int& position)
{
    // A block that would run past the end starts again at 0, so it never straddles the seam. With
    // 512, 93 blocks reach 47616, the next would end at 48128, and the last 384 samples stay
    // unused; 64 divides 48000 evenly.
    if (position + block > sourceLength)
        position = 0;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < block; ++i)
            dst[c][i] = 2.0f * source().getSample (c, position + i);
    position += block;
}

// juce::dsp::Oversampling up and down, nothing in between. Arg: block length.
void BM_StageOversamplerJuce (benchmark::State& state)
{
    const int block = (int) state.range (0);
    // The factor is an exponent: 2 means 2^2 = 4 times the rate, which matches the four phases of
    // HalfBandOversampler below.
    juce::dsp::Oversampling<float> oversampler (channels, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    oversampler.initProcessing ((size_t) block);
    juce::AudioBuffer<float> work (channels, block);
    int position = 0;
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        fillStageInput (work.getArrayOfWritePointers(), block, position);
        juce::dsp::AudioBlock<float> audio (work);
        // The upsampled block stays in the oversampler's own storage, where the call down picks it
        // up, so the returned view is not needed. The result is written back into work.
        oversampler.processSamplesUp (audio);
        oversampler.processSamplesDown (audio);
        benchmark::ClobberMemory();
    }

    reportPerSample (state, block);
}

// Ours, up and down, the phases copied across. Args: block length, vector path.
void BM_StageOversampler (benchmark::State& state)
{
    const int block = (int) state.range (0);
    HalfBandOversampler oversampler;
    oversampler.prepare (block);
    useVectorPath (oversampler, pathArg (state, 1));
    int position = 0;
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        // The input goes straight into the oversampler's own buffers, from which up() reads, so no
        // work buffer is needed.
        float* in[2] = { oversampler.input (0), oversampler.input (1) };
        fillStageInput (in, block, position);
        oversampler.up (channels, block);
        // down() reads the target phases, which up() does not fill. This copy takes the place of
        // the warmth stage: four phases of block samples, so 256 per channel at length 64.
        for (int c = 0; c < channels; ++c)
            for (int p = 0; p < 4; ++p)
                std::copy_n (oversampler.upPhase (c, p), block, oversampler.targetPhase (c, p));
        oversampler.down (channels, block);
        benchmark::ClobberMemory();
    }

    reportPerSample (state, block);
}

// The warmth kernel on the four phases of both channels at once, as the engine calls it.
// Args: block length, warmth in percent, vector path.
void BM_StageWarmth (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const float amount = (float) state.range (1) * 0.01f;
    const auto& kernels = kernelsFor (pathArg (state, 2));
    HalfBandOversampler oversampler;
    oversampler.prepare (block);
    // One allocation serves both channels; channel c starts at c * warmthScratchLength (block), so
    // the two jobs never share scratch memory.
    std::vector<float> scratch ((size_t) (channels * warmthScratchLength (block)));
    std::array<OnePoleLowPass, 2> dc;
    // The filters run on the oversampled signal, so they are designed for 4 * 48000 = 192000
    // samples per second.
    for (auto& f : dc)
        f.design (8.0, 4.0 * sampleRate);
    int position = 0;
    juce::ScopedNoDenormals noDenormals;

    float* in[2] = { oversampler.input (0), oversampler.input (1) };
    fillStageInput (in, block, position);
    // Upsampling happens once, outside the timing. The kernel is given separate output phases, so
    // it can start from the same input in every iteration.
    oversampler.up (channels, block);

    for (auto _ : state)
    {
        std::array<WarmthJob, 2> jobs {};
        for (int c = 0; c < channels; ++c)
        {
            auto& job = jobs[(size_t) c];
            for (int p = 0; p < 4; ++p)
            {
                job.in[p] = oversampler.upPhase (c, p);
                job.out[p] = oversampler.targetPhase (c, p);
            }
            // The length counts samples per phase, not oversampled samples: 512 here stands for
            // 2048 per channel over the four phases.
            job.samples = block;
            job.k0 = job.k1 = amount;
            job.fold = makeWarmthFold (dc[(size_t) c].G);
            // A pointer, not a copy: the jobs are built anew in each iteration, while the filter
            // state lives in dc outside the loop and can carry over.
            job.dcState = &dc[(size_t) c].s;
            job.scratch = scratch.data() + c * warmthScratchLength (block);
        }
        kernels.warmth (jobs.data(), channels);
        benchmark::ClobberMemory();
    }

    reportPerSample (state, block);
}

// Level and static curve, then reduction to gain: the gain cell's vector part. Args: block length, vector path.
void BM_StageGainCurves (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const auto& kernels = kernelsFor (pathArg (state, 1));
    std::vector<float> detector ((size_t) block + 32), target ((size_t) block + 32), gain ((size_t) block + 32);
    // The stride of 37 spreads a short block over the source: 512 values reach up to index 18907,
    // about 0.39 s, which takes in a 0.2 s burst and most of the pause after it. The small offset
    // keeps the detector above zero.
    for (int i = 0; i < block; ++i)
        detector[(size_t) i] = std::abs (source().getSample (0, i * 37 % sourceLength)) + 1e-4f;
    const CurveSettings curve { -18.9f, 2.0f / 3.0f, 10.0f };

    for (auto _ : state)
    {
        // The two kernels form a chain: target is the output of the first and the input of the
        // second.
        kernels.targetReduction (detector.data(), target.data(), block, curve);
        kernels.reductionGain (target.data(), gain.data(), block);
        benchmark::ClobberMemory();
    }

    reportPerSample (state, block);
}

} // namespace

// Reaches into the engine for the stage benchmark below.
struct EngineStageProbe
{
    // A name's position is the number passed to lap() in process(), and count sizes the caller's
    // array. A new stage needs its name and its lap at the same position, with the later laps
    // renumbered.
    static constexpr const char* names[] = { "side_chain", "gain_cell", "mix_tone", "up", "warmth", "down", "output", "meters" };
    static constexpr std::size_t count = std::size (names);

    // Runs SornEngine::process()'s steps in its order, adding each one's wall time in nanoseconds.
    static void process (SornEngine& engine, float* const* channelData, int C, int N, double* nanoseconds) noexcept
    {
        auto before = std::chrono::steady_clock::now();
        // Ends one stage and starts the next with the same clock reading, so no time falls between
        // stages. It adds to the total, so the caller must zero the array before the first block.
        auto lap = [&] (std::size_t stage)
        {
            const auto after = std::chrono::steady_clock::now();
            nanoseconds[stage] += (double) std::chrono::duration_cast<std::chrono::nanoseconds> (after - before).count();
            before = after;
        };

        // The caller's channels go to the first stage and the output stage alone. What lies
        // between passes its results on inside the engine, so the order of these calls matters.
        engine.sideChainStage (channelData, C, N);
        lap (0);
        engine.gainCellStage (N);
        lap (1);
        engine.mixToneStage (C, N);
        lap (2);
        engine.oversampler.up (C, N);
        lap (3);
        engine.warmthStage (C, N);
        lap (4);
        engine.oversampler.down (C, N);
        lap (5);
        engine.outputStage (channelData, C, N);
        lap (6);
        engine.meterStage();
        lap (7);
    }
};

namespace
{
double threadCpuNanoseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1e9 + (double) t.tv_nsec;
}

// The engine's cost split by stage, each in ns per sample and channel. Args: block length, warmth in percent.
void BM_EngineStages (benchmark::State& state)
{
    const int block = (int) state.range (0);
    SornEngine engine;
    EngineParams params;
    params.warmth = (float) state.range (1) * 0.01f;
    engine.setParameters (params);
    engine.prepare (sampleRate, channels, block);
    state.SetLabel (vectorPathName (engine.getVectorPath()));

    juce::AudioBuffer<float> work (channels, block);
    int position = 0;
    juce::ScopedNoDenormals noDenormals;
    std::array<double, EngineStageProbe::count> nanoseconds {};

    // Taken after prepare(), so that setup does not count.
    const double cpuBefore = threadCpuNanoseconds();

    for (auto _ : state)
    {
        nextBlock (work, block, position);
        EngineStageProbe::process (engine, work.getArrayOfWritePointers(), channels, block, nanoseconds.data());
        benchmark::ClobberMemory();
    }

    // On a shared machine wall time includes time spent waiting, so each
    // stage gets its share of wall time applied to the thread's CPU time.
    const double cpu = threadCpuNanoseconds() - cpuBefore;
    double wall = 0.0;
    for (double t : nanoseconds)
        wall += t;
    const double perSample = (double) state.iterations() * block * channels;
    // With 80 ms of CPU time, 100 ms of summed wall time and 25 ms in one stage, that stage gets
    // 80 * 25 / 100 = 20 ms. Over 1000 blocks of 512 in two channels this is about 19.5 ns per
    // sample. If no time was measured, the counters read 0 instead of dividing by zero.
    for (std::size_t s = 0; s < EngineStageProbe::count; ++s)
        state.counters[EngineStageProbe::names[s]] = wall > 0.0 ? cpu * nanoseconds[s] / wall / perSample : 0.0;
    reportPerSample (state, block);
}
} // namespace

namespace
{
// Benchmark arguments are integers, so the paths are passed as numbers and pathArg casts them
// back.
constexpr int scalarPath = (int) VectorPath::scalar;
constexpr int sse2Path = (int) VectorPath::sse2;
constexpr int avx2Path = (int) VectorPath::avx2;
} // namespace

BENCHMARK (BM_StageOversamplerJuce)->ArgNames ({ "block" })->Arg (64)->Arg (512);
BENCHMARK (BM_StageOversampler)->ArgNames ({ "block", "path" })->ArgsProduct ({ { 64, 512 }, { scalarPath, sse2Path, avx2Path } });
BENCHMARK (BM_StageWarmth)->ArgNames ({ "block", "warmth", "path" })->ArgsProduct ({ { 512 }, { 0, 30 }, { scalarPath, sse2Path, avx2Path } });
BENCHMARK (BM_StageGainCurves)->ArgNames ({ "block", "path" })->ArgsProduct ({ { 512 }, { scalarPath, sse2Path, avx2Path } });

// The two products add up: 2 * 3 * 3 = 18 runs on the AVX2 path, then 2 * 2 = 4 on the slower
// paths, at length 512 and character 0 alone.
BENCHMARK (BM_Engine)
    ->ArgNames ({ "block", "character", "warmth", "path" })
    ->ArgsProduct ({ { 64, 512 }, { 0, 1, 2 }, { 30, 0, 100 }, { avx2Path } })
    ->ArgsProduct ({ { 512 }, { 0 }, { 30, 0 }, { scalarPath, sse2Path } });

// An iteration adds just one round per size, so the longer minimum time gives the medians more
// rounds to work on.
BENCHMARK (BM_EngineBlockSizes)->MinTime (2.0);
BENCHMARK (BM_ProcessorBlockSizes)->MinTime (2.0);

BENCHMARK (BM_EngineStages)->ArgNames ({ "block", "warmth" })->ArgsProduct ({ { 64, 512 }, { 30, 0 } });

BENCHMARK (BM_ProcessorProcessBlock)
    ->ArgNames ({ "block", "warmth" })
    ->ArgsProduct ({ { 64, 512 }, { 30, 0 } });

