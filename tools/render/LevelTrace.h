#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace render
{
// Input and output peaks and gain reduction of a whole file, folded into a
// fixed number of columns along the input's time line.
class LevelTrace
{
public:
    LevelTrace (int columns, juce::int64 totalSamples, double sampleRate);

    void addInput (const juce::AudioBuffer<float>& buffer, int count, juce::int64 position);
    void addOutput (const juce::AudioBuffer<float>& buffer, int start, int count, juce::int64 position);
    void addGainReduction (juce::int64 position, int count, float db);

    // Forgets the output, for an output written again.
    void clearOutput();

    int getNumColumns() const noexcept { return static_cast<int> (inputPeak.size()); }
    juce::int64 getTotalSamples() const noexcept { return totalSamples; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getDurationSeconds() const noexcept { return static_cast<double> (totalSamples) / sampleRate; }

    // Linear peaks and dB of reduction, one value per column.
    const std::vector<float>& getInputPeaks() const noexcept { return inputPeak; }
    const std::vector<float>& getOutputPeaks() const noexcept { return outputPeak; }
    const std::vector<float>& getGainReduction() const noexcept { return gainReduction; }

private:
    juce::int64 totalSamples;
    double sampleRate;
    std::vector<float> inputPeak, outputPeak, gainReduction;

    int columnOf (juce::int64 position) const noexcept;
    void foldPeaks (std::vector<float>& target, const juce::AudioBuffer<float>& buffer,
                    int start, int count, juce::int64 position);
};
} // namespace render
