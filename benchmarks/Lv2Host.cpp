/*
 * Loads LV2 plug-ins through lilv and drives one of them with stereo buffers. The constructor of
 * Lv2Instance collects options and control values, instantiates the plug-in, connects its ports
 * and activates it; run() then rebinds the two audio pairs and resets the event buffers before
 * each block. A failure on the way leaves a text in whyNot, and run() does not check for it, so
 * callers must ask ready() first. The plug-in description belongs to the Lv2World, which must
 * therefore outlive the instance.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>

#include <cmath>

namespace
{
using Node = std::unique_ptr<LilvNode, void (*) (LilvNode*)>;

Node uriNode (const LilvWorld* world, const char* uri)
{
    return Node (lilv_new_uri (const_cast<LilvWorld*> (world), uri), lilv_node_free);
}

// 1024 words of 8 bytes are 8192 bytes, the same as the sequenceSize announced to the plug-in.
// Change both together.
constexpr size_t atomBufferWords = 1024;
} // namespace

Lv2World::Lv2World (const char* bundleFolder) : world (lilv_world_new())
{
    // lilv expects a bundle URI to end in a slash.
    const std::string folder = std::string (bundleFolder) + "/";
    const Node bundle (lilv_new_file_uri (world.get(), nullptr, folder.c_str()), lilv_node_free);
    lilv_world_load_bundle (world.get(), bundle.get());
}

Lv2World::Lv2World() : world (lilv_world_new())
{
    lilv_world_load_all (world.get());
}

const LilvPlugin* Lv2World::find (const char* uri) const
{
    const Node node = uriNode (world.get(), uri);
    // The result is null for an unknown plug-in too. A plug-in that is found stays owned by the
    // world.
    return node == nullptr ? nullptr : lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), node.get());
}

LV2_URID Lv2Instance::UridMap::map (const char* uri)
{
    // Numbers start at 1 because LV2 reserves 0 for "no URID". A URI seen before gets its old
    // number, so the constructor's first two calls give Float 1 and Int 2.
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return (LV2_URID) i + 1;
    uris.emplace_back (uri);
    return (LV2_URID) uris.size();
}

Lv2Instance::Lv2Instance (const Lv2World& world, const LilvPlugin& p, double sampleRate, int block,
                          const std::vector<Lv2Setting>& settings)
    : plugin (p), blockLength (block)
{
    const LV2_URID floatType = urids.map (LV2_ATOM__Float), intType = urids.map (LV2_ATOM__Int);
    rate = (float) sampleRate;
    // The options hold pointers to members, not values, so they stay readable for as long as the
    // instance lives.
    options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate };
    // Minimum, maximum and nominal length are the same, which promises the plug-in blocks of
    // exactly this size.
    options[1] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength };
    options[2] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength };
    options[3] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength };
    options[4] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSize };
    // A zeroed entry ends the list, as the null pointer ends the features below.
    options[5] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &bounded, nullptr };

    // A setting the plug-in does not have is found before anything runs.
    controls.assign (lilv_plugin_get_num_ports (&plugin), 0.0f);
    std::vector<float> minima (controls.size()), maxima (controls.size());
    lilv_plugin_get_port_ranges_float (&plugin, minima.data(), maxima.data(), controls.data());
    // lilv reports NaN for a value the plug-in does not state. A port with a minimum of 20 and no
    // default starts at 20, one with neither starts at 0.
    for (size_t i = 0; i < controls.size(); ++i)
        if (std::isnan (controls[i]))
            controls[i] = std::isnan (minima[i]) ? 0.0f : minima[i];
    for (const Lv2Setting& setting : settings)
    {
        const Node symbol (lilv_new_string (world.get(), setting.symbol), lilv_node_free);
        const LilvPort* port = lilv_plugin_get_port_by_symbol (&plugin, symbol.get());
        if (port == nullptr)
        {
            // The instance is still null here, so the destructor has nothing to release.
            whyNot = std::string ("the plug-in has no control \"") + setting.symbol + "\"";
            return;
        }
        controls[lilv_port_get_index (&plugin, port)] = setting.value;
    }

    instance = lilv_plugin_instantiate (&plugin, sampleRate, features);
    if (instance == nullptr)
    {
        whyNot = "the plug-in could not be instantiated";
        return;
    }

    sequenceType = urids.map (LV2_ATOM__Sequence);
    chunkType = urids.map (LV2_ATOM__Chunk);
    // These must have their final size before connectPorts() hands out their addresses. They hold
    // one block, so run() must not be given more samples than that.
    silence.assign ((size_t) block, 0.0f);
    discarded.assign ((size_t) block, 0.0f);
    connectPorts (world.get());
    // The instance is activated even so, which keeps the destructor's deactivate call matched.
    // run() would index past the port lists in this case.
    if (audioInputs.size() < 2 || audioOutputs.size() < 2)
        whyNot = "the plug-in has no stereo input and output";
    lilv_instance_activate (instance);
}

Lv2Instance::~Lv2Instance()
{
    if (instance == nullptr)
        return;
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
}

void Lv2Instance::run (const float* const* in, float* const* out, int n) noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        lilv_instance_connect_port (instance, audioInputs[c], const_cast<float*> (in[c]));
        lilv_instance_connect_port (instance, audioOutputs[c], out[c]);
    }
    // The plug-in may have overwritten the atom headers in the last block, so they are set again
    // before every run.
    resetAtoms();
    lilv_instance_run (instance, (uint32_t) n);
}

void Lv2Instance::resetAtoms() noexcept
{
    for (auto& buffer : atomInputs)
    {
        auto& sequence = *reinterpret_cast<LV2_Atom_Sequence*> (buffer.data());
        // An atom's size leaves out its own header. A size of just the sequence body means no
        // events.
        sequence.atom = { sizeof (LV2_Atom_Sequence_Body), sequenceType };
        sequence.body = { 0, 0 };
    }
    // For outputs the size tells the plug-in how much room it has: 8192 - 8 = 8184 bytes.
    for (auto& buffer : atomOutputs)
        reinterpret_cast<LV2_Atom*> (buffer.data())[0] = { (uint32_t) (buffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom)), chunkType };
}

void Lv2Instance::connectPorts (const LilvWorld* world)
{
    const auto audio = uriNode (world, LV2_CORE__AudioPort), control = uriNode (world, LV2_CORE__ControlPort);
    const auto cv = uriNode (world, LV2_CORE__CVPort), atom = uriNode (world, LV2_ATOM__AtomPort);
    const auto input = uriNode (world, LV2_CORE__InputPort);
    const auto count = (uint32_t) controls.size();
    for (uint32_t i = 0; i < count; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (&plugin, i);
        const bool isInput = lilv_port_is_a (&plugin, port, input.get());
        if (lilv_port_is_a (&plugin, port, audio.get()))
        {
            auto& ports = isInput ? audioInputs : audioOutputs;
            // Ports are kept in index order. The first two per direction are left for run() to
            // connect; with inputs 0, 1 and 4, port 4 hears silence.
            ports.push_back (i);
            if (ports.size() > 2)
                lilv_instance_connect_port (instance, i, isInput ? silence.data() : discarded.data());
        }
        else if (lilv_port_is_a (&plugin, port, control.get()))
            lilv_instance_connect_port (instance, i, &controls[i]);
        else if (lilv_port_is_a (&plugin, port, cv.get()))
            lilv_instance_connect_port (instance, i, isInput ? silence.data() : discarded.data());
        else if (lilv_port_is_a (&plugin, port, atom.get()))
        {
            auto& buffers = isInput ? atomInputs : atomOutputs;
            // Growing the outer list moves the inner vectors, but their storage stays where it is,
            // so addresses already given to the plug-in remain valid.
            buffers.emplace_back (atomBufferWords);
            lilv_instance_connect_port (instance, i, buffers.back().data());
        }
        else
            lilv_instance_connect_port (instance, i, nullptr);
    }
}
