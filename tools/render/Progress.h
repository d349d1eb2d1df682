#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace render
{
// Progress of a whole batch on standard error. On a terminal one bar for all
// files is redrawn in place below the lines already printed; elsewhere only
// the lines appear. Quiet shows no bar. Files report from any thread; lines
// are printed whole, never torn by the bar or by each other.
class Progress
{
public:
    Progress (bool quiet, bool terminal, std::FILE* stream = stderr);

    // One label ("in.wav -> in.zem.wav"), length and rate per file, in input order.
    struct File
    {
        juce::String label;
        juce::int64 totalSamples = 0;
        double sampleRate = 0.0;
    };

    void startBatch (const std::vector<File>& files);
    void start (int file);

    // The total may fall while rendering, when an input ends before its header's length.
    void update (int file, juce::int64 doneSamples, juce::int64 totalSamples);

    // Marks a file done, whether it was written or not, and returns its line:
    // "in.wav -> in.zem.wav: 100 %, 2.0 s of audio in 0.10 s, 20.0x real time",
    // with the note after it (why its audio ended early, for one).
    juce::String finish (int file, const juce::String& note = {});

    // Writes one line, with the bar cleared around it.
    void print (const juce::String& line);

    // Clears the bar after the last line.
    void endBatch();

private:
    struct FileState
    {
        juce::String label;
        std::atomic<juce::int64> total { 0 };
        double sampleRate = 48000.0;
        std::atomic<juce::int64> done { 0 };
        std::atomic<double> startMs { 0.0 };
        std::atomic<bool> finished { false };
    };

    const bool showBar;
    std::FILE* const stream;
    std::vector<FileState> files;
    double batchStartMs = 0.0;
    std::atomic<double> lastDrawMs { 0.0 };
    bool barShown = false;
    juce::CriticalSection lock;

    void drawBar();
    void clearBar();
};

bool standardErrorIsTerminal();
} // namespace render
