/*
 * Counts and prints check results, creates plug-in instances ready to run, and takes apart the
 * tab-separated description lines. load finds an LV2 plug-in by its URI and a VST3 one by its
 * path, then prepares the first match for stereo at the shared rate and the chosen block size. If
 * nothing is found, it returns null and sets error.
 */
#include "Hosting.h"

#include <cstdio>

namespace hostcheck
{
void Checks::check (bool ok, const juce::String& what)
{
    std::printf ("%s %s\n", ok ? "ok  " : "FAIL", what.toRawUTF8());
    (ok ? passed : failed)++;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const Options& o, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;

    if (o.format == "LV2")
    {
        // The LV2 host reads the system's whole LV2 path: ours is the one with our URI.
        format.searchPathsForPlugins (juce::FileSearchPath (o.plugin.getParentDirectory().getFullPathName()), true, false);
        format.findAllTypesForFile (found, o.uri);
    }
    else
    {
        format.findAllTypesForFile (found, o.plugin.getFullPathName());
    }

    if (found.isEmpty())
    {
        error = "no plug-in found in " + o.plugin.getFullPathName();
        return {};
    }

    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, o.block, error);
    if (instance != nullptr)
    {
        // The buses and channel counts are settled before prepareToPlay, so that the plug-in
        // prepares for the layout it will run with.
        instance->enableAllBuses();
        instance->setPlayConfigDetails (2, 2, sampleRate, o.block);
        instance->prepareToPlay (sampleRate, o.block);
    }
    return instance;
}

bool isWrapperOwn (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* p)
{
    return p == instance.getBypassParameter() || p->getName (64).containsIgnoreCase ("program");
}

juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (256) == name)
            return p;
    return nullptr;
}

juce::StringArray linesStartingWith (const juce::StringArray& lines, const juce::String& key)
{
    juce::StringArray result;
    // The tab ends the key, so "program" does not also pick up the "programs" line.
    for (const auto& line : lines)
        if (line.startsWith (key + "\t"))
            result.add (line);
    return result;
}

juce::String field (const juce::String& line, int index)
{
    // An index past the last field gives an empty string.
    return juce::StringArray::fromTokens (line, "\t", {})[index];
}
} // namespace hostcheck
