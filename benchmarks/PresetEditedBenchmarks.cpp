#include <benchmark/benchmark.h>

#include "processor/SornProcessor.h"

#include <juce_events/juce_events.h>

// The editor asks on every 33 ms tick whether the current preset is edited:
// the cost of that question with a factory preset whose press was turned.
static void BM_PresetIsEdited (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SornProcessor processor;
    processor.presetManager.applyFactoryPreset (7);
    PresetManager::setPlainValue (*processor.parameters.getParameter ("press"), 70.0f);

    bool edited = false;
    for (auto _ : state)
        benchmark::DoNotOptimize (edited = processor.presetManager.isEdited());

    state.counters["edited"] = edited ? 1.0 : 0.0;
}

BENCHMARK (BM_PresetIsEdited)->Unit (benchmark::kNanosecond);
