#pragma once

#include <juce_core/juce_core.h>

class SornProcessor;

// The bundle's Turtle files, written from the processor's own parameters and
// factory presets, so the description cannot drift from what the code does.
namespace Description
{
struct Bundle
{
    juce::String binary;        // the library's file name
    juce::String version;       // MAJOR.MINOR.MICRO
    bool withEditor = true;
};

juce::String manifest (SornProcessor& processor, const Bundle& bundle);
juce::String plugins (SornProcessor& processor, const Bundle& bundle);
juce::String presets (SornProcessor& processor);
juce::String editor();
} // namespace Description
