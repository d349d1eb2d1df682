#pragma once

#include <optional>
#include <string>

// Mends the LV2 description (dsp.ttl) that JUCE 7.0.5 writes at build time:
// its scale points carry normalised values where the parameters' range is
// plain, and it gives the plug-in no class of its own.
namespace lv2description
{
struct Plugin
{
    std::string uri;         // the plug-in's subject, without the angle brackets
    std::string pluginClass; // a class of the LV2 core, "lv2:CompressorPlugin"
    int minorVersion = 0;
    int microVersion = 0;
};

// The description with every scale point at the plain value of its step
// (the discrete parameters have linear ranges, so the i-th of n points lies
// at minimum + i * (maximum - minimum) / (n - 1)), the plug-in typed with
// the class besides lv2:Plugin, and its minor and micro version set.
// Mending a mended text changes nothing. Nothing when the text holds no
// description of the plug-in.
std::optional<std::string> mend (const std::string& ttl, const Plugin& plugin);
} // namespace lv2description
