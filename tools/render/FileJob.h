#pragma once

#include "ExitCodes.h"
#include "LoudnessNormaliser.h"
#include "OutputPlan.h"
#include "Progress.h"
#include "Renderer.h"

#include <optional>

namespace render
{
// One input as planned before the batch starts, in input order: where its
// output goes, or why it cannot be rendered.
struct PlannedFile
{
    juce::File input;
    std::optional<OutputTarget> target;
    Outcome planning;
    juce::int64 lengthInSamples = 0;
    double sampleRate = 0.0;
};

// What every job of a run shares; nothing changes it while the batch runs.
struct JobSettings
{
    RenderSettings render;
    std::optional<LoudnessTarget> loudness;
    std::optional<juce::File> plot;
    juce::String presetName;
};

// What one job leaves for the batch to print and report in input order.
struct FileResult
{
    Outcome outcome;
    bool written = false;
    juce::String progressLine; // "in.wav -> in.zem.wav: 100 %, ..." once written
    juce::int64 clippedSamples = 0;
    std::optional<LoudnessResult> loudness;
    juce::String truePeakWarning;
};

// Renders one planned file through a processor of its own: reads it, runs it,
// brings it to the loudness target when asked, writes it and its plot. Any
// thread may run it; what it shares is read only, apart from the progress.
FileResult renderPlanned (const JobSettings& settings, const PlannedFile& file, int index, Progress& progress);
} // namespace render
