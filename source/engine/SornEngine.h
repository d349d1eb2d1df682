#pragma once

#include "EngineParams.h"
#include "FilterSections.h"
#include "GainCell.h"
#include "HalfBandOversampler.h"
#include "kernels/KernelDispatch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The whole signal path: 80 Hz high-pass, optical gain cell with make-up,
// dry/wet mix, tone tilt, 4x oversampled warmth and output gain.
class SornEngine
{
public:
    using MultiplicativeSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    SornEngine();

    void prepare (double newSampleRate, int channels, int blockSize);
    void process (float* const* channelData, int channels, int samples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    float getLatencyInSamples() const noexcept;

    // The widest kernels the processor supports are used unless limited here
    // (tests and benchmarks compare the paths).
    void limitVectorPath (VectorPath widest) noexcept;
    VectorPath getVectorPath() const noexcept { return path; }

    // Published for the editor: one writer (audio thread), one reader.
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }, grPeakDb { 0.0f };

    EngineParams params;

private:
    double sampleRate = 48000.0;
    int numChannels = 2;
    int maxBlockSize = 512;
    HalfBandOversampler oversampler;
    std::array<SvfHighPass, 2> highPass;
    std::array<SvfHighPass, 2> sideChainFilter;
    SideChainLanes sideChainLanes {};
    int sideChainLanesKey = -1;     // high-pass switch and channel count they were made for; -1 after a redesign
    std::array<OnePoleLowPass, 2> toneFilter;
    std::array<ToneLanes, 2> toneLanes {};
    std::array<ToneCarry, 2> toneCarry;
    std::array<OnePoleLowPass, 2> dcBlocker;

public:
    float toneLowGainMinusOne = 0.0f;
    float toneHighGainMinusOne = 0.0f;

private:
    float detector = 0.0f;
    std::array<float, 3> envelopeState {}; // fast, slow, peak

public:
    MultiplicativeSmoother makeupGain { 1.0f };
    MultiplicativeSmoother outputGain { 1.0f };
    LinearSmoother mixAmount { 0.0f };
    LinearSmoother warmthAmount { 0.0f };

private:
    float inputMax = 0.0f, outputMax = 0.0f, grMax = 0.0f;

    // Per-block rows, each padded for the widest kernel.
    struct Rows
    {
        float* pre[2];
        float* detector;
        float* target;
        float* reduction;
        float* gain;
        float* makeup;
        float* mix;
        float* output;
        float* warmth;
        int length;                 // of each row but warmth
        float makeupHeld, mixHeld;  // the value filling the whole row while settled, else NaN
    };

    std::vector<float> rowStorage;
    Rows rows {};

    // The kernels' jobs, made in prepare; a block sets only what moves with it.
    SideChainJob sideChainJob {};
    GainCellJob gainCellJob {};
    ToneJob toneJob {};
    std::array<WarmthJob, 2> warmthJobs {};
    OutputJob outputJob {};
    std::optional<GainCell> cell;
    int cellCharacter = -1;
    float cellPress = 0.0f;
    VectorPath widestPath = VectorPath::avx2;
    VectorPath path = VectorPath::scalar;
    const VectorKernels* kernels = &scalarKernels();

    void choosePath() noexcept;
    const GainCell& gainCellFor (int character, float press) noexcept;
    // The stages of process(), in order; EngineStageProbe (benchmarks) times them one by one.
    using StageRun = void (SornEngine::*) (float* const* channelData, int C, int N) noexcept;
    struct Stage
    {
        const char* name;
        StageRun run;
    };

    void sideChainStage (float* const* channelData, int C, int N) noexcept;
    void gainCellStage (float* const* channelData, int C, int N) noexcept;
    void mixToneStage (float* const* channelData, int C, int N) noexcept;
    void upStage (float* const* channelData, int C, int N) noexcept;
    void warmthStage (float* const* channelData, int C, int N) noexcept;
    void downStage (float* const* channelData, int C, int N) noexcept;
    void outputStage (float* const* channelData, int C, int N) noexcept;
    void meterStage (float* const* channelData, int C, int N) noexcept;

    static constexpr Stage stages[] = {
        { "side_chain", &SornEngine::sideChainStage }, { "gain_cell", &SornEngine::gainCellStage },
        { "mix_tone", &SornEngine::mixToneStage },     { "up", &SornEngine::upStage },
        { "warmth", &SornEngine::warmthStage },        { "down", &SornEngine::downStage },
        { "output", &SornEngine::outputStage },        { "meters", &SornEngine::meterStage },
    };

    friend struct EngineStageProbe;

    template <std::size_t... stage>
    void runStages (float* const* channelData, int C, int N, std::index_sequence<stage...>) noexcept;

    void makeJobs() noexcept;
    void clearSignalState() noexcept;
    bool signalStateIsFinite() const noexcept;
};
