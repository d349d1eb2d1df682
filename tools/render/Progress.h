#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// Progress on standard error: a bar redrawn in place on a terminal, otherwise
// one line per finished file. Silent when quiet.
class Progress
{
public:
    explicit Progress (bool quiet);

    void start (const juce::String& label, juce::int64 totalSamples, double sampleRate);
    // The total may fall while rendering, when an input ends before its header's length.
    void update (juce::int64 doneSamples, juce::int64 totalSamples);
    // The note goes on the file's line: why its audio ended early, for one.
    void finish (bool succeeded, const juce::String& note = {});

private:
    bool quiet;
    bool terminal;
    juce::String label;
    juce::int64 total = 0;
    juce::int64 done = 0;
    double sampleRate = 48000.0;
    double startMs = 0.0;
    double lastDrawMs = 0.0;
    bool barShown = false;

    double speed() const;
    void drawBar();
};

bool standardErrorIsTerminal();
} // namespace render
