#pragma once

// What the host checks share: their options, the tally of checks, and loading
// the built plug-in through JUCE's own hosting code.
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hostcheck
{
constexpr double sampleRate = 48000.0;

struct Options
{
    juce::String format, uri;
    juce::File plugin, signal, reference, description;
    int block = 512;
    int seeds = 100;
};

class Checks
{
public:
    void check (bool ok, const juce::String& what);

    int passed = 0, failed = 0;
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const Options& o, juce::String& error);

// The bypass and the program list are the format wrapper's own parameters.
bool isWrapperOwn (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* p);
juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& instance, const juce::String& name);

juce::StringArray linesStartingWith (const juce::StringArray& lines, const juce::String& key);
juce::String field (const juce::String& line, int index);
} // namespace hostcheck
