#pragma once

// A small LV2 host for the benchmarks: finds plug-ins through lilv and runs
// them as a host does, with the features JUCE-built and other plug-ins ask
// for (URID map, options, bounded block length, atom ports).

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The plug-ins a host can see: one bundle, or all that are installed.
class Lv2World
{
public:
    // Only the bundle in this folder.
    explicit Lv2World (const char* bundleFolder);
    // Everything on LV2_PATH, or in the system's LV2 folders when it is unset.
    Lv2World();

    const LilvPlugin* find (const char* uri) const;
    LilvWorld* get() const noexcept { return world.get(); }

private:
    struct Deleter
    {
        void operator() (LilvWorld* w) const { lilv_world_free (w); }
    };
    std::unique_ptr<LilvWorld, Deleter> world;
};

// A control port set by its symbol, in the port's own unit.
struct Lv2Setting
{
    const char* symbol;
    float value;
};

// One instance, instantiated for the block length it will be given, as a
// host does. Control ports start at their defaults; audio inputs past the
// first two (side chains) hear silence.
class Lv2Instance
{
public:
    Lv2Instance (const Lv2World& world, const LilvPlugin& plugin, double sampleRate, int block,
                 const std::vector<Lv2Setting>& settings = {});
    ~Lv2Instance();

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    // Empty when the instance runs stereo; otherwise why it cannot.
    const std::string& problem() const noexcept { return whyNot; }
    bool ready() const noexcept { return whyNot.empty(); }

    // Two channels in, two out; in and out may be the same buffers.
    void run (const float* const* in, float* const* out, int n) noexcept;

private:
    // The URIDs a host hands out: one number per URI, in order of first use.
    class UridMap
    {
    public:
        LV2_URID map (const char* uri);
        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

    private:
        std::vector<std::string> uris;
    };

    const LilvPlugin& plugin;
    LilvInstance* instance = nullptr;
    std::string whyNot;
    UridMap urids;
    LV2_Options_Option options[6] {};
    float rate = 0.0f;
    int32_t blockLength = 0;
    int32_t sequenceSize = 8192;
    LV2_URID sequenceType = 0, chunkType = 0;
    std::vector<float> controls;
    std::vector<uint32_t> audioInputs, audioOutputs;
    std::vector<float> silence, discarded;
    // One buffer per atom port, 8-byte aligned as atoms must be.
    std::vector<std::vector<uint64_t>> atomInputs, atomOutputs;

    void connectPorts (const LilvWorld* world);
    void resetAtoms() noexcept;
};
