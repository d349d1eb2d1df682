#include "BlockSizeRounds.h"
#include "Lv2Host.h"

#include <memory>

namespace
{
const Lv2World& builtBundle()
{
    static const Lv2World world (ZEM_LV2_BUNDLE);
    return world;
}

// The built LV2 plug-in run as a host runs it, so JUCE's wrapper is measured
// with it: parameters at their defaults, an empty event sequence every block.
class Lv2Runner
{
public:
    explicit Lv2Runner (int block)
    {
        if (const LilvPlugin* plugin = builtBundle().find (ZEM_LV2_URI))
            instance = std::make_unique<Lv2Instance> (builtBundle(), *plugin, sampleRate, block);
    }

    bool ready() const noexcept { return instance != nullptr && instance->ready(); }
    void process (float* const* data, int n) noexcept { instance->run (data, data, n); }

private:
    std::unique_ptr<Lv2Instance> instance;
};

// Blocks of 64 against blocks of 512 through the LV2 plug-in, JUCE's wrapper
// included, alternating as in BM_ProcessorBlockSizes.
void BM_Lv2BlockSizes (benchmark::State& state)
{
    if (! Lv2Runner (64).ready())
    {
        state.SkipWithError ("the LV2 bundle could not be loaded");
        return;
    }
    compareBlockSizes<Lv2Runner> (state);
}
} // namespace

BENCHMARK (BM_Lv2BlockSizes)->MinTime (2.0);
