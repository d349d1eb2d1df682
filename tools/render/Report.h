#pragma once

#include "ExitCodes.h"
#include "FileJob.h"

#include <optional>

namespace render
{
struct ReportEntry
{
    juce::File input;
    std::optional<juce::File> output; // where it was to go, once planned
    FileResult result;
};

// The run for scripts (--report): per file, in input order, its output, exit
// code, error, warnings and, with --loudness, integrated loudness, loudness
// range and true peak before and after with the gain applied. Replaced whole.
Outcome writeReport (const juce::File& file, const std::optional<LoudnessTarget>& target,
                     const std::vector<ReportEntry>& entries, int exitCode);

juce::String reportText (const std::optional<LoudnessTarget>& target, const std::vector<ReportEntry>& entries, int exitCode);
} // namespace render
