/*
 * Holds what the compressor carries from block to block: settings, filters, envelopes, smoothers
 * and running peaks. After prepare, the caller sets params, the tone gains and the smoother
 * targets directly, because process only reads or advances them.
 */
#pragma once

#include "engine/EngineParams.h"
#include "engine/FilterSections.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

// The engine as first written: plain per-sample arithmetic, with
// juce::dsp::Oversampling for the 4x stage. Kept as the reference the block
// engine is compared with.
class PlainEngine
{
public:
    using MultiplicativeSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    PlainEngine();

    void prepare (double newSampleRate, int channels, int blockSize);
    void process (float* const* channelData, int channels, int samples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    float getLatencyInSamples() const noexcept;

    // Published for the editor: one writer (audio thread), one reader.
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }, grPeakDb { 0.0f };

    EngineParams params;

private:
    double sampleRate = 48000.0;
    int numChannels = 2;
    int maxBlockSize = 512;
    // Null until prepare has run; process does nothing and the latency reads 0 until then.
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> workBuffer;
    std::array<SvfHighPass, 2> highPass;
    std::array<SvfHighPass, 2> sideChainFilter;
    std::array<OnePoleLowPass, 2> toneFilter;
    std::array<OnePoleLowPass, 2> dcBlocker;

public:
    // Stored as gain minus one, so 0 means flat and 0.1 raises the band by a tenth.
    float toneLowGainMinusOne = 0.0f;
    float toneHighGainMinusOne = 0.0f;

private:
    float detector = 0.0f, fastEnvelope = 0.0f, slowEnvelope = 0.0f, peakEnvelope = 0.0f;

public:
    // The multiplicative smoothers step by a ratio and so must never hold zero, which is why they
    // start at 1; mix and warmth may be zero and are linear.
    MultiplicativeSmoother makeupGain { 1.0f };
    MultiplicativeSmoother outputGain { 1.0f };
    LinearSmoother mixAmount { 0.0f };
    LinearSmoother warmthAmount { 0.0f };

private:
    // Peaks of the running block, plain floats because only process touches them before
    // publishMeters hands them to the atomics.
    float inputMax = 0.0f, outputMax = 0.0f, grMax = 0.0f;

    void applyWarmth (int channels, int samples) noexcept;
    void publishMeters() noexcept;
    void clearSignalState() noexcept;
    bool signalStateIsFinite() const noexcept;
};
