#pragma once

#include "ExitCodes.h"
#include "LevelTrace.h"
#include "Loudness.h"
#include "OutputFile.h"
#include "SpoolFile.h"

namespace render
{
struct LoudnessTarget
{
    double lufs = -16.0;
    double truePeakCeiling = -1.0;
};

struct LoudnessResult
{
    LoudnessFigures before, after;
    double gainDb = 0.0;
    double truePeakOverDb = 0.0; // how far the true peak ends above the ceiling; 0 when below
};

// Writes the spooled audio to the output with one constant gain that brings
// its integrated loudness (`before`) to the target, measuring the loudness and
// range of what is written.
// The gain moves every gating block alike, so the target is met at once unless
// blocks cross the −70 LUFS absolute gate; then the output is written again
// with the gain corrected, while it can be. Nothing is clipped or limited.
// Stops at the next block after a signal, as the render does.
Outcome writeNormalised (SpoolFile& spool, const LoudnessFigures& before, const LoudnessTarget& target,
                         int channels, double sampleRate, OutputFile& output, LevelTrace* trace,
                         const juce::String& inputName, LoudnessResult& result);

// One decimal, negative with the minus sign U+2212, positive with "+" when asked.
juce::String signedText (double value, bool plus = false);

// "loudness −20.3 -> −16.0 LUFS, range 4.1 -> 4.1 LU, true peak −6.2 -> −1.9 dBTP, gain +4.3 dB"
juce::String describeLoudness (const LoudnessResult& result);

// "true peak 0.8 dB above the −1.0 dBTP ceiling", or nothing when below it.
juce::String truePeakWarning (const LoudnessResult& result, const LoudnessTarget& target);
} // namespace render
