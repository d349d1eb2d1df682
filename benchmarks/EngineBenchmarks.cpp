#include <benchmark/benchmark.h>

#include "engine/SornEngine.h"

static void BM_EngineDefault (benchmark::State& state)
{
    SornEngine engine;
    const int block = static_cast<int> (state.range (0));
    engine.prepare (48000.0, 2, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::Random rng (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            buffer.setSample (c, i, rng.nextFloat() * 0.5f - 0.25f);

    for (auto _ : state)
    {
        engine.process (buffer.getArrayOfWritePointers(), 2, block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * block * 2);
}
BENCHMARK (BM_EngineDefault)->Arg (64)->Arg (512);

BENCHMARK_MAIN();
