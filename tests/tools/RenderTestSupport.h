#pragma once

#if defined(ZEM_RENDER_EXE)

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace rendertest
{
struct Audio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    juce::String formatName;
};

struct RunResult
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

// A fresh folder per test, removed afterwards.
class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // File names in the folder, hidden ones included.
    juce::StringArray listFolder() const;

    juce::File folder;
};

// Runs the built renderer with the given arguments.
RunResult runRenderer (const juce::StringArray& arguments);

// The same, killed after `milliseconds` (exit code -1) for renders that may
// never end. Only for runs with little output: it is read at the end.
RunResult runRendererFor (const juce::StringArray& arguments, int milliseconds);

// Runs `script` with /bin/sh, the renderer's path as $0: for a working
// folder, an environment or argument bytes that are not UTF-8.
RunResult runRendererScript (const juce::String& script);

// Runs it through the shell with a file size limit in 512-byte blocks.
RunResult runRendererWithFileSizeLimit (const juce::StringArray& arguments, int blocks);

juce::AudioBuffer<float> sine (int channels, double sampleRate, double seconds, float amplitude, double hz);

// Silence with a tone burst from `start` for `length` samples.
juce::AudioBuffer<float> toneBurst (int channels, double sampleRate, int total, int start, int length,
                                    float amplitude, double hz);

// A busy test signal: sweep, bursts and noise at varying levels.
juce::AudioBuffer<float> programme (int channels, double sampleRate, double seconds);

// bits: 16, 24 or 32 (float).
void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32);
void writeWith (juce::AudioFormat& format, const juce::File& target, const juce::AudioBuffer<float>& audio,
                double sampleRate, int bits, int quality = 0);

Audio readAudio (const juce::File& source);

float rms (const juce::AudioBuffer<float>& audio, int channel, int start, int count);
float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int count);
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Settings under which the processor passes the signal unchanged apart from
// its oversampling filters.
juce::StringArray unityArguments();
} // namespace rendertest

#endif
