#pragma once

#include "EngineMeters.h"
#include "EngineParams.h"
#include "FilterSections.h"
#include "GainCell.h"
#include "HalfBandOversampler.h"
#include "kernels/KernelDispatch.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>
#include <optional>
#include <vector>

// The whole signal path: 80 Hz high-pass, optical gain cell with make-up,
// dry/wet mix, tone tilt, 4x oversampled warmth and output gain.
class SornEngine
{
public:
    using MultiplicativeSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    SornEngine();

    // Starts every ramp at the last record given, without gliding.
    void prepare (double newSampleRate, int channels, int blockSize);

    // The one way in for settings: the record for the blocks to come. The
    // engine forms its ramps' targets and the tone gains from it.
    void setParameters (const EngineParams& newParams) noexcept;

    // The gliding settings (make-up, output, mix, warmth) take their targets
    // at once, as prepare() starts them.
    void jumpToTargets() noexcept;

    void process (float* const* channelData, int channels, int samples) noexcept;

    const EngineParams& getParameters() const noexcept { return params; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return numChannels; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    float getLatencyInSamples() const noexcept;

    // Published once per block for the editor.
    EngineMeters& getMeters() noexcept { return meters; }

    // What setParameters formed, for reading: the ramps and the tone bands' gains less one.
    const MultiplicativeSmoother& getMakeupGain() const noexcept { return makeupGain; }
    const MultiplicativeSmoother& getOutputGain() const noexcept { return outputGain; }
    const LinearSmoother& getMixAmount() const noexcept { return mixAmount; }
    const LinearSmoother& getWarmthAmount() const noexcept { return warmthAmount; }
    float getToneLowGainMinusOne() const noexcept { return toneLowGainMinusOne; }
    float getToneHighGainMinusOne() const noexcept { return toneHighGainMinusOne; }

    // The widest kernels the processor supports are used unless limited here
    // (tests and benchmarks compare the paths).
    void limitVectorPath (VectorPath widest) noexcept;
    VectorPath getVectorPath() const noexcept { return path; }

private:
    // The last setting and the value formed from it, formed again only when the setting moves.
    struct Derived
    {
        float setting = std::numeric_limits<float>::quiet_NaN();
        float value = 0.0f;

        template <typename Derive>
        float operator() (float newSetting, Derive&& derive) noexcept
        {
            if (newSetting != setting)
            {
                setting = newSetting;
                value = derive (newSetting);
            }
            return value;
        }
    };

    // Per-block rows, each padded for the widest kernel.
    struct Rows
    {
        float* pre[2];
        float* detector;
        float* target;
        float* reduction;
        float* gain;
        float* weight;              // the wet weight while make-up or mix glides
        float* output;
        float* warmth;
        int length;                 // of each row but warmth
    };

    EngineMeters meters;
    EngineParams params;
    Derived makeupTarget, outputTarget, toneHigh, toneLow;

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
    float toneLowGainMinusOne = 0.0f;
    float toneHighGainMinusOne = 0.0f;
    float detector = 0.0f;
    std::array<float, 3> envelopeState {}; // fast, slow, peak
    MultiplicativeSmoother makeupGain { 1.0f };
    MultiplicativeSmoother outputGain { 1.0f };
    LinearSmoother mixAmount { 0.0f };
    LinearSmoother warmthAmount { 0.0f };
    float inputMax = 0.0f, outputMax = 0.0f, grMax = 0.0f;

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
    void makeJobs() noexcept;
    void clearSignalState() noexcept;
    bool signalStateIsFinite() const noexcept;

    // process() calls these in this order, with the oversampler's up() just
    // before warmthStage and its down() just after. EngineStageProbe
    // (benchmarks) calls the same steps one by one to time each.
    void sideChainStage (float* const* channelData, int C, int N) noexcept;
    void gainCellStage (int N) noexcept;
    void mixToneStage (int C, int N) noexcept;
    void warmthStage (int C, int N) noexcept;
    void outputStage (float* const* channelData, int C, int N) noexcept;
    void meterStage() noexcept;

    friend struct EngineStageProbe;
};
