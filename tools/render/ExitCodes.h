#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

namespace render
{
inline constexpr int exitSuccess = 0;
inline constexpr int exitUsage = 1;
inline constexpr int exitInput = 2;
inline constexpr int exitOutput = 3;
// Stopped by a signal: 128 + its number, as a shell reports it.
inline constexpr int exitInterrupted = 130; // SIGINT
inline constexpr int exitTerminated = 143;  // SIGTERM

// A failure with the exit code it maps to; code 0 means success.
struct Outcome
{
    int code = exitSuccess;
    juce::String message;

    bool ok() const noexcept { return code == exitSuccess; }
    bool isInterruption() const noexcept { return code == exitInterrupted || code == exitTerminated; }

    static Outcome success() { return {}; }
    static Outcome usage (const juce::String& m) { return { exitUsage, m }; }
    static Outcome input (const juce::String& m) { return { exitInput, m }; }
    static Outcome output (const juce::String& m) { return { exitOutput, m }; }
};

// With several files the worst failure decides the exit code; an
// interruption outranks them all.
inline int combineExitCodes (int a, int b) noexcept { return std::max (a, b); }
} // namespace render
