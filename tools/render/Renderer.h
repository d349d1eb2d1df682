#pragma once

#include "ExitCodes.h"
#include "LevelTrace.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace render
{
struct RenderSettings
{
    juce::MemoryBlock processorState; // parameters as set up from the command line
    int blockSize = 512;
    bool latencyCompensation = true;
};

using ProgressCallback = std::function<void (juce::int64 done, juce::int64 total)>;

// Takes the processed audio in order, `count` samples from `start`.
using BlockSink = std::function<Outcome (const juce::AudioBuffer<float>& buffer, int start, int count)>;

// Runs the whole input through a freshly prepared processor, block by block as
// a host would, and hands the output to the sink. With latency compensation
// the processor's delay is trimmed from the start and flushed out at the end,
// so the output lines up with the input and has its length. The trace gets
// the input and the gain reduction; the output is the sink's to trace.
Outcome renderFile (juce::AudioFormatReader& reader, const juce::String& inputName,
                    const RenderSettings& settings, const BlockSink& sink,
                    LevelTrace* trace, const ProgressCallback& progress);
} // namespace render
