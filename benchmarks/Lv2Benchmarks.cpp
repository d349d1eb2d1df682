#include "BlockSizeRounds.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// The URIDs a host hands out: one number per URI, in order of first use.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) i + 1;
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::vector<std::string> uris;
};

struct WorldDeleter
{
    void operator() (LilvWorld* w) const { lilv_world_free (w); }
};

// The built LV2 plug-in run as a host runs it, so JUCE's wrapper is measured
// with it: parameters at their defaults, an empty event sequence every block.
// Instantiated for the block length it will be given, as a host does.
class Lv2Runner
{
public:
    explicit Lv2Runner (int block) : blockLength (block)
    {
        lilv_world_load_bundle (world.get(), bundle.get());
        const LilvPlugins* plugins = lilv_world_get_all_plugins (world.get());
        const std::unique_ptr<LilvNode, void (*) (LilvNode*)> uri (lilv_new_uri (world.get(), ZEM_LV2_URI), lilv_node_free);
        plugin = lilv_plugins_get_by_uri (plugins, uri.get());
        if (plugin == nullptr)
            return;

        const LV2_URID floatType = urids.map (LV2_ATOM__Float), intType = urids.map (LV2_ATOM__Int);
        rate = (float) sampleRate;
        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength };
        options[2] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength };
        options[3] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength };
        options[4] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize };
        options[5] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] { &mapFeature, &optionsFeature, &bounded, nullptr };

        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
            return;

        sequenceType = urids.map (LV2_ATOM__Sequence);
        chunkType = urids.map (LV2_ATOM__Chunk);
        connectPorts();
        lilv_instance_activate (instance);
    }

    ~Lv2Runner()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    Lv2Runner (const Lv2Runner&) = delete;
    Lv2Runner& operator= (const Lv2Runner&) = delete;

    bool ready() const noexcept { return instance != nullptr && audioInputs.size() == channels && audioOutputs.size() == channels; }

    void process (float* const* data, int n) noexcept
    {
        for (size_t c = 0; c < channels; ++c)
        {
            lilv_instance_connect_port (instance, audioInputs[c], data[c]);
            lilv_instance_connect_port (instance, audioOutputs[c], data[c]);
        }
        eventsIn.atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
        eventsOut().atom = { (uint32_t) (eventsOutStorage.size() * sizeof (uint64_t) - sizeof (LV2_Atom)), chunkType };
        lilv_instance_run (instance, (uint32_t) n);
    }

private:
    const std::unique_ptr<LilvWorld, WorldDeleter> world { lilv_world_new() };
    const std::unique_ptr<LilvNode, void (*) (LilvNode*)> bundle { lilv_new_file_uri (world.get(), nullptr, ZEM_LV2_BUNDLE "/"), lilv_node_free };
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    LV2_Options_Option options[6] {};
    float rate = 0.0f;
    int32_t blockLength = 0;
    int32_t sequenceSize = 8192;
    LV2_URID sequenceType = 0, chunkType = 0;
    std::vector<float> controls;
    std::vector<uint32_t> audioInputs, audioOutputs;
    LV2_Atom_Sequence eventsIn {};
    std::vector<uint64_t> eventsOutStorage = std::vector<uint64_t> (1024);

    LV2_Atom_Sequence& eventsOut() noexcept { return *reinterpret_cast<LV2_Atom_Sequence*> (eventsOutStorage.data()); }

    void connectPorts()
    {
        auto node = [this] (const char* uri) { return std::unique_ptr<LilvNode, void (*) (LilvNode*)> (lilv_new_uri (world.get(), uri), lilv_node_free); };
        const auto audio = node (LV2_CORE__AudioPort), control = node (LV2_CORE__ControlPort);
        const auto atom = node (LV2_ATOM__AtomPort), input = node (LV2_CORE__InputPort);
        const uint32_t count = lilv_plugin_get_num_ports (plugin);
        controls.assign (count, 0.0f);
        std::vector<float> minima (count), maxima (count);
        lilv_plugin_get_port_ranges_float (plugin, minima.data(), maxima.data(), controls.data());

        for (uint32_t i = 0; i < count; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            const bool isInput = lilv_port_is_a (plugin, port, input.get());
            if (lilv_port_is_a (plugin, port, audio.get()))
                (isInput ? audioInputs : audioOutputs).push_back (i);
            else if (lilv_port_is_a (plugin, port, control.get()))
            {
                if (std::isnan (controls[i]))
                    controls[i] = std::isnan (minima[i]) ? 0.0f : minima[i];
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (plugin, port, atom.get()))
                lilv_instance_connect_port (instance, i, isInput ? static_cast<void*> (&eventsIn) : static_cast<void*> (&eventsOut()));
            else
                lilv_instance_connect_port (instance, i, nullptr);
        }
    }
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
