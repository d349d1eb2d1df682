#pragma once

#include "Lv2Plugin.h"

#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

// A minimal host for one plug-in instance: a URID map, a value per control
// port, and audio buffers it connects.
class Lv2TestHost
{
public:
    explicit Lv2TestHost (int channelCount, int maxBlock = 64, bool withMap = true);

    void set (const char* id, float value);
    float& control (int parameterIndex) { return controls[static_cast<size_t> (parameterIndex)]; }
    float& port (uint32_t index) { return extra[index]; }

    // Runs one block of the signal; the output replaces the block in place.
    void run (std::vector<std::vector<float>>& channels, int start, int length);

    std::map<std::string, std::string> save();
    LV2_State_Status restore (const std::map<std::string, std::string>& state);

    LV2_URID map (const char* uri);
    std::string unmap (LV2_URID id) const { return id > 0 && id <= uris.size() ? uris[id - 1] : std::string(); }

    float parameter (const char* id);

    std::vector<std::string> uris;
    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2TestHost*> (h)->map (uri); } };
    std::unique_ptr<Lv2Plugin> plugin;
    std::vector<float> controls;
    std::map<uint32_t, float> extra;
    std::vector<std::vector<float>> inputs, outputs;
};
