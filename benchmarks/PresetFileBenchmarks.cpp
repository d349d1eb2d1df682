#include <benchmark/benchmark.h>

#include "presets/PresetFile.h"
#include "processor/SornProcessor.h"

#include <juce_events/juce_events.h>

// Time the message thread spends on loadPresetFile for an ordinary preset,
// a file just under the size limit and a file of several megabytes.
// Files live in a temporary folder, never in the user's presets folder.
namespace
{
juce::String padded (juce::int64 targetBytes)
{
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ZEMPRESET product=\"ZEM-SORN\">\r\n"
                              "  <P id=\"press\" v=\"45.0\"/>\r\n  <P id=\"mix\" v=\"100.0\"/>\r\n";
    const juce::String tail = "</ZEMPRESET>\r\n";
    const auto fill = juce::jmax (juce::int64 { 0 }, targetBytes - head.length() - tail.length() - 7);
    return head + "<!--" + juce::String::repeatedString ("x", static_cast<int> (fill)) + "-->" + tail;
}

void loadFile (benchmark::State& state, juce::int64 bytes)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile temp (".zemp");
    temp.getFile().replaceWithText (padded (bytes), false, false, nullptr);

    SornProcessor processor;
    bool loaded = false;

    for (auto _ : state)
        benchmark::DoNotOptimize (loaded = processor.presetManager.loadPresetFile (temp.getFile()));

    state.counters["loaded"] = loaded ? 1.0 : 0.0;
    state.counters["bytes"] = static_cast<double> (temp.getFile().getSize());
}
} // namespace

static void BM_LoadPresetFile_Small (benchmark::State& state) { loadFile (state, 400); }
static void BM_LoadPresetFile_AtLimit (benchmark::State& state) { loadFile (state, PresetFile::maxBytes); }
static void BM_LoadPresetFile_EightMegabytes (benchmark::State& state) { loadFile (state, 8 * 1024 * 1024); }

BENCHMARK (BM_LoadPresetFile_Small)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LoadPresetFile_AtLimit)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LoadPresetFile_EightMegabytes)->Unit (benchmark::kMicrosecond);
