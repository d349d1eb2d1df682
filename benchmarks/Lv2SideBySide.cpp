// ZEM-SORN's LV2 plug-in side by side with the compressors Debian packages,
// each loaded through lilv and run on the same stereo signal in the same
// blocks. The figure to compare is ns_per_sample_ch (CPU time of the run()
// calls); reduction_dB shows that each one really compressed, and frames how
// many went through run() in all, for counting instructions under callgrind.

#include "BlockSizeRounds.h"
#include "Lv2Host.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct Compressor
{
    const char* name;
    const char* label;
    const char* uri;
    const char* package; // Debian's, or none for our own bundle
    std::vector<Lv2Setting> settings;
};

// The others at a threshold of -30 dBFS (LSP and Calf take it as a gain),
// 4:1, 10 ms attack, 100 ms release and no make-up gain; ZEM-SORN at its
// defaults (press 45 %, make-up +6 dB, warmth 30 %, high-pass on).
const std::vector<Compressor>& compressors()
{
    static const std::vector<Compressor> list {
        { "ZEM-SORN", "zem-sorn", ZEM_LV2_URI, nullptr, {} },
        { "LSP Compressor Stereo", "lsp-compressor", "http://lsp-plug.in/plugins/lv2/compressor_stereo", "lsp-plugins-lv2",
          { { "al", 0.0316228f }, { "cr", 4.0f }, { "at", 10.0f }, { "rt", 100.0f } } },
        // With a 120 Hz side-chain high-pass and look-ahead, nearer to what ZEM-SORN does.
        { "LSP Compressor Stereo, side-chain high-pass, 5 ms look-ahead", "lsp-compressor-hp-lookahead",
          "http://lsp-plug.in/plugins/lv2/compressor_stereo", "lsp-plugins-lv2",
          { { "al", 0.0316228f }, { "cr", 4.0f }, { "at", 10.0f }, { "rt", 100.0f }, { "shpm", 2.0f }, { "shpf", 120.0f }, { "sla", 5.0f } } },
        { "ZamCompX2", "zamcompx2", "urn:zamaudio:ZamCompX2", "zam-plugins",
          { { "thr", -30.0f }, { "rat", 4.0f }, { "att", 10.0f }, { "rel", 100.0f }, { "mak", 0.0f } } },
        { "Calf Compressor", "calf-compressor", "http://calf.sourceforge.net/plugins/Compressor", "calf-plugins",
          { { "threshold", 0.0316228f }, { "ratio", 4.0f }, { "attack", 10.0f }, { "release", 100.0f } } },
        // Its ratio is the attenuation in dB per dB over the threshold: 0.75 is
        // 4:1. It makes up its own gain, so it comes out hardly quieter.
        { "x42 darc", "x42-darc", "http://gareus.org/oss/lv2/darc#stereo", "x42-plugins",
          { { "threshold", -30.0f }, { "Ratio", 0.75f }, { "attack", 0.01f }, { "release", 0.1f } } },
        { "SWH SC4", "swh-sc4", "http://plugin.org.uk/swh-plugins/sc4", "swh-lv2",
          { { "threshold", -30.0f }, { "ratio", 4.0f }, { "attack", 10.0f }, { "release", 100.0f } } },
    };
    return list;
}

const Lv2World& builtBundle()
{
    static const Lv2World world (ZEM_LV2_BUNDLE);
    return world;
}

const Lv2World& installed()
{
    static const Lv2World world;
    return world;
}

// Runs the signal twice and returns how much quieter it came out the second
// time, in dB: the first pass lets each one's envelopes and smoothers settle.
double settle (Lv2Instance& instance, juce::AudioBuffer<float>& work, float* const* out, double& frames)
{
    const int block = work.getNumSamples(), blocksPerPass = sourceLength / block;
    int position = 0;
    double in = 0.0, outSum = 0.0;
    for (int b = 0; b < 2 * blocksPerPass; ++b)
    {
        nextBlock (work, block, position);
        instance.run (work.getArrayOfReadPointers(), out, block);
        frames += block;
        for (int c = 0; c < channels && b >= blocksPerPass; ++c)
            for (int i = 0; i < block; ++i)
            {
                in += (double) work.getSample (c, i) * work.getSample (c, i);
                outSum += (double) out[c][i] * out[c][i];
            }
    }
    return 10.0 * std::log10 (in / outSum);
}

void BM_Lv2SideBySide (benchmark::State& state, const Compressor* compressor)
{
    const bool ours = compressor->package == nullptr;
    const Lv2World& world = ours ? builtBundle() : installed();
    const LilvPlugin* plugin = world.find (compressor->uri);
    if (plugin == nullptr)
    {
        const std::string why = ours ? std::string ("the LV2 bundle could not be loaded")
                                     : std::string ("skipped: ") + compressor->name + " not installed (apt-get install " + compressor->package + ")";
        state.SkipWithError (why.c_str());
        return;
    }

    const int block = (int) state.range (0);
    Lv2Instance instance (world, *plugin, sampleRate, block, compressor->settings);
    if (! instance.ready())
    {
        state.SkipWithError ((std::string (compressor->name) + ": " + instance.problem()).c_str());
        return;
    }

    // The host's own buffers: the signal is copied in, as in the other benchmarks.
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> work (channels, block), output (channels, block);
    float* const* out = output.getArrayOfWritePointers();
    double frames = 0.0;
    const double reduction = settle (instance, work, out, frames);

    int position = 0;
    for (auto _ : state)
    {
        nextBlock (work, block, position);
        instance.run (work.getArrayOfReadPointers(), out, block);
        benchmark::ClobberMemory();
    }

    state.SetLabel (compressor->name);
    state.counters["ns_per_sample_ch"] = benchmark::Counter ((double) block * channels,
                                                             benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["reduction_dB"] = reduction;
    state.counters["frames"] = frames + (double) state.iterations() * block;
}

[[maybe_unused]] const bool registered = []
{
    for (const Compressor& compressor : compressors())
        benchmark::RegisterBenchmark ((std::string ("BM_Lv2SideBySide/") + compressor.label).c_str(), BM_Lv2SideBySide, &compressor)
            ->Arg (64)
            ->Arg (512);
    return true;
}();
} // namespace
