/*
 * Runs the compressor's signal path with plain per-sample arithmetic. process cleans and filters
 * the input, derives one gain for both channels, applies makeup, mix and tone into workBuffer,
 * lets applyWarmth reshape that buffer at four times the rate, then writes it back with the output
 * gain. prepare has to come first, because process returns at once while there is no oversampler.
 * Peaks collected along the way leave through publishMeters at the end of each processed block.
 */
#include "PlainEngine.h"

#include "engine/GainCell.h"
#include "engine/Warmth.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double highPassHz = 80.0;
constexpr double sideChainHz = 60.0;
constexpr double toneSplitHz = 1400.0;
constexpr double dcBlockerHz = 8.0;
constexpr int oversamplingStages = 2;
// Two stages of 2x make 4x, so this has to change together with the stage count; the DC blocker's
// design rate depends on it.
constexpr int oversamplingFactor = 4;

float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }
} // namespace

// Designs these two filter pairs at the default rate. prepare designs them again, along with the
// tone filter and DC blocker.
PlainEngine::PlainEngine()
{
    for (auto& f : highPass)        f.design (highPassHz, sampleRate);
    for (auto& f : sideChainFilter) f.design (sideChainHz, sampleRate);
}

float PlainEngine::getLatencyInSamples() const noexcept
{
    return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f;
}

void PlainEngine::prepare (double newSampleRate, int channels, int blockSize)
{
    // A rate of zero or a non-finite rate would turn every coefficient into NaN.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    // Channel counts outside 1 to 2 are pulled into range, and the block size is at least 16 even
    // if zero is asked for.
    numChannels = juce::jlimit (1, 2, channels);
    maxBlockSize = std::max (blockSize, 16);

    auto fresh = std::make_unique<juce::dsp::Oversampling<float>> (
        2, oversamplingStages, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    fresh->initProcessing (static_cast<size_t> (maxBlockSize));
    // The new oversampler is fully set up before it replaces the old one, so an exception while
    // building it leaves the old one in place.
    oversampler = std::move (fresh);

    if (workBuffer.getNumChannels() != 2 || workBuffer.getNumSamples() != maxBlockSize)
        workBuffer.setSize (2, maxBlockSize);

    for (int c = 0; c < 2; ++c)
    {
        highPass[(size_t) c].design (highPassHz, sampleRate);
        toneFilter[(size_t) c].design (toneSplitHz, sampleRate);
        dcBlocker[(size_t) c].design (dcBlockerHz, sampleRate * oversamplingFactor);
        sideChainFilter[(size_t) c].design (sideChainHz, sampleRate);
    }

    clearSignalState();

    // The values are set before the ramp length because reset snaps a smoother to its target. At
    // 48 kHz the ramps last 1440 samples.
    makeupGain.setCurrentAndTargetValue (dbToGain (params.makeupDb));
    outputGain.setCurrentAndTargetValue (dbToGain (params.outputDb));
    mixAmount.setCurrentAndTargetValue (params.mix);
    warmthAmount.setCurrentAndTargetValue (params.warmth);

    const int rampLength = static_cast<int> (std::floor (sampleRate * 0.03));
    makeupGain.reset (rampLength);
    outputGain.reset (rampLength);
    mixAmount.reset (rampLength);
    warmthAmount.reset (rampLength);
}

void PlainEngine::clearSignalState() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        highPass[(size_t) c].reset();
        sideChainFilter[(size_t) c].reset();
        toneFilter[(size_t) c].reset();
        dcBlocker[(size_t) c].reset();
    }

    detector = fastEnvelope = slowEnvelope = peakEnvelope = 0.0f;

    if (oversampler != nullptr)
        oversampler->reset();
}

// One sum tests everything at once: an Inf or NaN in any term leaves the sum non-finite, and Inf
// plus -Inf gives NaN.
bool PlainEngine::signalStateIsFinite() const noexcept
{
    float sum = detector + fastEnvelope + slowEnvelope + peakEnvelope;

    for (int c = 0; c < 2; ++c)
        sum += highPass[(size_t) c].ic1 + highPass[(size_t) c].ic2
             + sideChainFilter[(size_t) c].ic1 + sideChainFilter[(size_t) c].ic2
             + toneFilter[(size_t) c].s + dcBlocker[(size_t) c].s;

    return std::isfinite (sum);
}

// Works in place. Channels beyond the prepared count and samples beyond maxBlockSize are left
// untouched.
void PlainEngine::process (float* const* channelData, int channels, int samples) noexcept
{
    const int C = std::min (channels, numChannels);
    const int N = std::min (samples, maxBlockSize);

    if (C < 1 || N < 1 || oversampler == nullptr)
        return;

    // Building the cell here makes a change of character or press take effect at a block boundary,
    // while the envelopes carry over through cellState and are copied back after the loop.
    const GainCell cell (params.character, params.press, static_cast<float> (sampleRate));
    GainCellState cellState { detector, fastEnvelope, slowEnvelope, peakEnvelope };

    float* work[2] = { workBuffer.getWritePointer (0), workBuffer.getWritePointer (1) };
    const bool hpfOn = params.hpfOn;

    for (int i = 0; i < N; ++i)
    {
        float pre[2] = { 0.0f, 0.0f };
        float sideChainPeak = 0.0f;

        for (int c = 0; c < C; ++c)
        {
            float x = channelData[c][i];

            // A non-finite host sample would poison every filter and envelope.
            if (! std::isfinite (x))
                x = 0.0f;

            inputMax = std::max (inputMax, std::abs (x));

            if (hpfOn)
                x = highPass[(size_t) c].process (x);

            pre[c] = x;
            // The louder channel drives the detector, so both channels get the same reduction and
            // the stereo balance holds.
            sideChainPeak = std::max (sideChainPeak, std::abs (sideChainFilter[(size_t) c].process (x)));
        }

        const float gr = cell.step (cellState, sideChainPeak);
        grMax = std::max (grMax, gr);
        const float gain = std::pow (10.0f, -gr * 0.05f);

        // The smoothers advance once per sample, outside the channel loop; inside it, stereo would
        // run the ramps at double speed.
        const float makeup = makeupGain.getNextValue();
        const float m = mixAmount.getNextValue();

        for (int c = 0; c < C; ++c)
        {
            const float wet = pre[c] * gain * makeup;
            const float y = pre[c] + (wet - pre[c]) * m;
            const float lp = toneFilter[(size_t) c].process (y);
            // The low band and the rest add up to y, so with both tone gains at 0 the signal
            // passes unchanged.
            work[c][i] = y + toneLowGainMinusOne * lp + toneHighGainMinusOne * (y - lp);
        }
    }

    detector = cellState.detector;
    fastEnvelope = cellState.fast;
    slowEnvelope = cellState.slow;
    peakEnvelope = cellState.peak;

    applyWarmth (C, N);

    // Stays 0 for finite output, becomes NaN for any Inf or NaN (std::max would skip a NaN).
    float nonFinite = 0.0f;

    for (int c = 0; c < C; ++c)
    {
        // Each channel ramps on its own copy from the same starting gain. The shared smoother
        // moves on by N once, after the loop.
        auto gainRamp = outputGain;
        const float* src = work[c];
        float* dst = channelData[c];

        for (int i = 0; i < N; ++i)
        {
            const float y = gainRamp.getNextValue() * src[i];
            dst[i] = y;
            nonFinite += y - y;
            outputMax = std::max (outputMax, std::abs (y));
        }
    }

    outputGain.skip (N);

    // Overflow from absurd but finite input: drop the block and start clean.
    if (nonFinite != 0.0f || ! std::isfinite (outputMax) || ! std::isfinite (grMax) || ! signalStateIsFinite())
    {
        for (int c = 0; c < C; ++c)
            std::fill (channelData[c], channelData[c] + N, 0.0f);

        // Without this, a NaN in a filter or envelope would spoil every later block. The peaks are
        // zeroed too, so the meters never receive it.
        clearSignalState();
        outputMax = 0.0f;
        grMax = 0.0f;
    }

    publishMeters();
}

void PlainEngine::applyWarmth (int channels, int samples) noexcept
{
    // Reads the warmth amount before and after skipping the block, giving saturate the two ends of
    // the glide.
    const float k0 = warmthAmount.getCurrentValue();
    warmthAmount.skip (samples);
    const float k1 = warmthAmount.getCurrentValue();

    juce::dsp::AudioBlock<float> block (workBuffer.getArrayOfWritePointers(),
                                        static_cast<size_t> (channels),
                                        static_cast<size_t> (samples));
    auto up = oversampler->processSamplesUp (block);
    const int M = static_cast<int> (up.getNumSamples());

    for (int c = 0; c < channels; ++c)
        saturate (up.getChannelPointer (static_cast<size_t> (c)), M, k0, k1, dcBlocker[(size_t) c]);

    // The saturated samples were changed in the oversampler's own memory, and this brings them
    // back down into workBuffer.
    oversampler->processSamplesDown (block);
}

void PlainEngine::publishMeters() noexcept
{
    inputPeak.exchange (inputMax);
    outputPeak.exchange (outputMax);
    inputMax = 0.0f;
    outputMax = 0.0f;

    // Input and output peaks are replaced with each block, but the reduction peak only rises here:
    // with 3 dB published, a block at 5 dB raises it to 5 and one at 2 dB leaves it. A failed
    // exchange reloads the current value, so a change made by the reader in between is respected.
    float current = grPeakDb.load();
    while (grMax > current && ! grPeakDb.compare_exchange_weak (current, grMax))
    {
    }
    grMax = 0.0f;
}
