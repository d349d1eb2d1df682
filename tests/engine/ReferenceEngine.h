#pragma once

#include "engine/EngineParams.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// A per-sample model of the compressor's signal path in double
// precision, written for clarity rather than speed. It is driven like the
// engine: settings before each block, then one call per block. Only the 4x
// oversampler is shared with the product (the same JUCE filters), so dry and
// processed signal line up exactly as in the engine.
class ReferenceEngine
{
public:
    ReferenceEngine (double sampleRate, int channels, int maxBlockSize, const EngineParams& initial);

    // What the audio callback does before each block: targets, tone gains, record.
    void setParams (const EngineParams& newParams);

    // Processes at most maxBlockSize samples of min(channels, prepared) channels in place.
    void process (float* const* data, int channels, int samples);

    // Gain reduction in dB of every sample of the last block.
    const std::vector<double>& gainReductionDb() const { return lastGainReduction; }

    double latencySamples() const;

private:
    struct HighPass
    {
        double g = 0, k = 1.4142271, a1 = 1, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
        void design (double cutoff, double rate);
        double run (double x);
    };

    struct LowPass
    {
        double G = 0, s = 0;
        void design (double cutoff, double rate);
        double run (double x);
    };

    // Per-sample ramp with a fixed length; a target within float rounding of
    // the current one leaves a running ramp alone.
    struct Ramp
    {
        bool geometric = false;
        int length = 0;
        double current = 0, target = 0, step = 0;
        int remaining = 0;
        void jumpTo (double value);
        void aim (double value);
        double next();
        void advance (int samples);
    };

    double sampleRate;
    int numChannels;
    int maxBlockSize;
    EngineParams params;
    std::array<HighPass, 2> vocalHighPass, sideChain;
    std::array<LowPass, 2> toneSplit, dcFilter;
    double detector = 0, fast = 0, slow = 0, peak = 0;
    double toneLow = 0, toneHigh = 0;
    Ramp makeup, output, mix, warmth;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    juce::AudioBuffer<float> scratch;
    std::vector<double> lastGainReduction;
};
