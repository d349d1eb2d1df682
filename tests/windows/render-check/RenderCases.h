#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

// A fixed test signal and a fixed set of settings, rendered the same way on
// every platform so that two builds' outputs can be compared sample by sample.
namespace renderCheck
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int numSamples = 96000;

// Only additions and multiplications, so every platform makes the same bits:
// a rotating phasor for a swept-amplitude tone, a linear congruential
// generator for bursts of noise.
inline std::vector<float> makeSignal()
{
    std::vector<float> out (static_cast<size_t> (numSamples * numChannels));
    double re = 1.0, im = 0.0;
    const double c = 0.99965732497555726, s = 0.026176948307873153; // 200 Hz at 48 kHz
    uint32_t seed = 12345u;

    for (int i = 0; i < numSamples; ++i)
    {
        const double nextRe = re * c - im * s;
        im = re * s + im * c;
        re = nextRe;

        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double> (seed >> 8) / 8388608.0 - 1.0;

        const int segment = i / 12000;                  // 250 ms segments
        const double level = (segment % 2 == 0) ? 0.9 : 0.05;
        const double burst = (segment % 4 == 1) ? 0.3 * noise : 0.0;

        out[static_cast<size_t> (i * 2)] = static_cast<float> (level * re + burst);
        out[static_cast<size_t> (i * 2 + 1)] = static_cast<float> (level * im - 0.5 * burst);
    }

    return out;
}

// Renders the signal through a prepared processor, interleaved, appended to out.
inline void render (juce::AudioProcessor& processor, const std::vector<float>& signal, std::vector<float>& out)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        buffer.setSize (numChannels, n, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, signal[static_cast<size_t> ((start + i) * numChannels + c)]);

        processor.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
            for (int c = 0; c < numChannels; ++c)
                out.push_back (buffer.getSample (c, i));
    }
}

// The default state first, then every factory program.
inline std::vector<float> renderAllCases (const std::function<std::unique_ptr<juce::AudioProcessor>()>& create)
{
    const auto signal = makeSignal();
    std::vector<float> out;

    int numPrograms = 0;
    {
        auto processor = create();
        if (processor == nullptr)
            return out;
        numPrograms = processor->getNumPrograms();
    }

    for (int program = -1; program < numPrograms; ++program)
    {
        auto processor = create();
        if (processor == nullptr)
            return {};

        processor->setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
        if (program >= 0)
            processor->setCurrentProgram (program);
        processor->prepareToPlay (sampleRate, blockSize);
        render (*processor, signal, out);
        processor->releaseResources();
    }

    return out;
}

inline bool writeFloats (const juce::File& file, const std::vector<float>& data)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    for (float v : data)
        if (! stream.writeFloat (v)) // little-endian on every platform
            return false;
    stream.flush();
    return stream.getStatus().wasOk();
}

inline std::vector<float> readFloats (const juce::File& file)
{
    std::vector<float> data;
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return data;
    data.reserve (static_cast<size_t> (stream.getTotalLength() / 4));
    while (stream.getNumBytesRemaining() >= 4)
        data.push_back (stream.readFloat());
    return data;
}
} // namespace renderCheck
