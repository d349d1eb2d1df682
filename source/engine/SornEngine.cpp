#include "SornEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double highPassHz = 80.0;
constexpr double sideChainHz = 60.0;
constexpr double toneSplitHz = 1400.0;
constexpr double dcBlockerHz = 8.0;
constexpr int oversamplingFactor = 4;
constexpr int rowPadding = 32; // the widest kernel chunk

float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }

template <typename Smoother>
void fillRamp (Smoother& smoother, float* ramp, int n) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill (ramp, ramp + n, smoother.getTargetValue());
        return;
    }

    for (int i = 0; i < n; ++i)
        ramp[i] = smoother.getNextValue();
}
} // namespace

SornEngine::SornEngine()
{
    for (auto& f : highPass)        f.design (highPassHz, sampleRate);
    for (auto& f : sideChainFilter) f.design (sideChainHz, sampleRate);
}

float SornEngine::getLatencyInSamples() const noexcept
{
    return oversampler.getLatencyInSamples();
}

void SornEngine::limitVectorPath (VectorPath widest) noexcept
{
    widestPath = widest;
    choosePath();
}

void SornEngine::choosePath() noexcept
{
    path = std::min (widestPath, bestVectorPath());
    kernels = &kernelsFor (path);
    useVectorPath (oversampler, path);
}

void SornEngine::prepare (double newSampleRate, int channels, int blockSize)
{
    // A rate of zero or a non-finite rate would turn every coefficient into NaN.
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0)
        sampleRate = newSampleRate;

    numChannels = juce::jlimit (1, 2, channels);
    maxBlockSize = std::max (blockSize, 16);

    oversampler.prepare (maxBlockSize);
    choosePath();

    const int rowLength = (maxBlockSize + rowPadding - 1) / rowPadding * rowPadding + rowPadding;
    const int warmthLength = warmthScratchLength (maxBlockSize);
    rowStorage.assign ((size_t) (9 * rowLength + warmthLength), 0.0f);
    float* next = rowStorage.data();
    auto take = [&next] (int length) { float* row = next; next += length; return row; };
    rows.pre[0] = take (rowLength);
    rows.pre[1] = take (rowLength);
    rows.detector = take (rowLength);
    rows.target = take (rowLength);
    rows.reduction = take (rowLength);
    rows.gain = take (rowLength);
    rows.makeup = take (rowLength);
    rows.mix = take (rowLength);
    rows.output = take (rowLength);
    rows.warmth = take (warmthLength);

    for (int c = 0; c < 2; ++c)
    {
        highPass[(size_t) c].design (highPassHz, sampleRate);
        toneFilter[(size_t) c].design (toneSplitHz, sampleRate);
        dcBlocker[(size_t) c].design (dcBlockerHz, sampleRate * oversamplingFactor);
        sideChainFilter[(size_t) c].design (sideChainHz, sampleRate);
    }

    cellCharacter = -1;
    clearSignalState();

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

void SornEngine::clearSignalState() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        highPass[(size_t) c].reset();
        sideChainFilter[(size_t) c].reset();
        toneFilter[(size_t) c].reset();
        dcBlocker[(size_t) c].reset();
    }

    detector = fastEnvelope = slowEnvelope = peakEnvelope = 0.0f;
    oversampler.reset();
}

bool SornEngine::signalStateIsFinite() const noexcept
{
    float sum = detector + fastEnvelope + slowEnvelope + peakEnvelope;

    for (int c = 0; c < 2; ++c)
        sum += highPass[(size_t) c].ic1 + highPass[(size_t) c].ic2
             + sideChainFilter[(size_t) c].ic1 + sideChainFilter[(size_t) c].ic2
             + toneFilter[(size_t) c].s + dcBlocker[(size_t) c].s;

    return std::isfinite (sum);
}

// The six envelope coefficients only change with the character (and the rate, in prepare).
const GainCell& SornEngine::gainCellFor (int character, float press) noexcept
{
    if (character != cellCharacter || press != cellPress || ! cell.has_value())
    {
        cell.emplace (character, press, static_cast<float> (sampleRate));
        cellCharacter = character;
        cellPress = press;
    }
    return *cell;
}

void SornEngine::process (float* const* channelData, int channels, int samples) noexcept
{
    const int C = std::min (channels, numChannels);
    const int N = std::min (samples, maxBlockSize);

    if (C < 1 || N < 1 || rows.output == nullptr)
        return;

    detectAndShape (channelData, C, N);
    applyEnvelopes (N);
    mixAndTone (C, N);
    applyWarmth (C, N);
    writeOutput (channelData, C, N);
    publishMeters();
}

// Per sample: input meter, high-pass, side chain and detector; then the
// level and static curve for the whole block.
void SornEngine::detectAndShape (float* const* channelData, int C, int N) noexcept
{
    const GainCell& gc = gainCellFor (params.character, params.press);

    if (C > 1)
        detect<2> (channelData, N, gc.detectorRelease());
    else
        detect<1> (channelData, N, gc.detectorRelease());

    kernels->targetReduction (rows.detector, rows.target, N, gc.curve());
}

// The channels' filters step side by side in one loop, so their serial chains overlap.
template <std::size_t C>
void SornEngine::detect (float* const* channelData, int N, float release) noexcept
{
    const bool hpfOn = params.hpfOn;
    SvfHighPass hp[C], sc[C];
    float* pre[C];
    for (std::size_t c = 0; c < C; ++c)
    {
        hp[c] = highPass[c];
        sc[c] = sideChainFilter[c];
        pre[c] = rows.pre[c];
    }

    float det = detector;
    float inMax = inputMax;

    for (int i = 0; i < N; ++i)
    {
        float p = 0.0f;

        for (std::size_t c = 0; c < C; ++c)
        {
            float x = channelData[c][i];

            // A non-finite host sample would poison every filter and envelope.
            if (! std::isfinite (x))
                x = 0.0f;

            inMax = std::max (inMax, std::abs (x));

            if (hpfOn)
                x = hp[c].process (x);

            pre[c][i] = x;
            p = std::max (p, std::abs (sc[c].process (x)));
        }

        det = p > det ? p : det + (p - det) * release;
        rows.detector[i] = det;
    }

    for (std::size_t c = 0; c < C; ++c)
    {
        highPass[c] = hp[c];
        sideChainFilter[c] = sc[c];
    }

    detector = det;
    inputMax = inMax;
}

void SornEngine::applyEnvelopes (int N) noexcept
{
    const GainCell& gc = *cell;
    GainCellState s { detector, fastEnvelope, slowEnvelope, peakEnvelope };
    float most = grMax;

    for (int i = 0; i < N; ++i)
    {
        const float gr = gc.follow (s, rows.target[i]);
        rows.reduction[i] = gr;
        most = std::max (most, gr);
    }

    fastEnvelope = s.fast;
    slowEnvelope = s.slow;
    peakEnvelope = s.peak;
    grMax = most;

    kernels->reductionGain (rows.reduction, rows.gain, N);
}

void SornEngine::mixAndTone (int C, int N) noexcept
{
    fillRamp (makeupGain, rows.makeup, N);
    fillRamp (mixAmount, rows.mix, N);

    if (C > 1)
        mixAndTone<2> (N);
    else
        mixAndTone<1> (N);
}

template <std::size_t C>
void SornEngine::mixAndTone (int N) noexcept
{
    const float low = toneLowGainMinusOne, high = toneHighGainMinusOne;
    OnePoleLowPass tone[C];
    const float* pre[C];
    float* out[C];
    for (std::size_t c = 0; c < C; ++c)
    {
        tone[c] = toneFilter[c];
        pre[c] = rows.pre[c];
        out[c] = oversampler.input ((int) c);
    }

    for (int i = 0; i < N; ++i)
    {
        const float gain = rows.gain[i], makeup = rows.makeup[i];
        const float m = rows.mix[i];

        for (std::size_t c = 0; c < C; ++c)
        {
            const float x = pre[c][i];
            const float wet = x * gain * makeup;
            const float y = x + (wet - x) * m;
            const float lp = tone[c].process (y);
            out[c][i] = y + low * lp + high * (y - lp);
        }
    }

    for (std::size_t c = 0; c < C; ++c)
        toneFilter[c] = tone[c];
}

void SornEngine::applyWarmth (int channels, int samples) noexcept
{
    const float k0 = warmthAmount.getCurrentValue();
    warmthAmount.skip (samples);
    const float k1 = warmthAmount.getCurrentValue();

    oversampler.up (channels, samples);

    for (int c = 0; c < channels; ++c)
    {
        WarmthJob job {};
        for (int p = 0; p < 4; ++p)
        {
            job.in[p] = oversampler.upPhase (c, p);
            job.out[p] = oversampler.targetPhase (c, p);
        }
        job.samples = samples;
        job.k0 = k0;
        job.k1 = k1;
        job.dcCoefficient = dcBlocker[(size_t) c].G;
        job.dcState = &dcBlocker[(size_t) c].s;
        job.scratch = rows.warmth;
        kernels->warmth (job);
    }

    oversampler.down (channels, samples);
}

void SornEngine::writeOutput (float* const* channelData, int C, int N) noexcept
{
    // Every channel sees the same ramp; the stored smoother advances once.
    auto ramp = outputGain;
    fillRamp (ramp, rows.output, N);
    outputGain.skip (N);

    // Stays 0 for finite output, becomes NaN for any Inf or NaN (std::max would skip a NaN).
    float nonFinite = 0.0f;
    float outMax = outputMax;

    for (int c = 0; c < C; ++c)
    {
        const float* src = oversampler.output (c);
        float* dst = channelData[c];

        for (int i = 0; i < N; ++i)
        {
            const float y = rows.output[i] * src[i];
            dst[i] = y;
            nonFinite += y - y;
            outMax = std::max (outMax, std::abs (y));
        }
    }

    outputMax = outMax;

    // Overflow from absurd but finite input: drop the block and start clean.
    if (nonFinite != 0.0f || ! std::isfinite (outputMax) || ! std::isfinite (grMax) || ! signalStateIsFinite())
    {
        for (int c = 0; c < C; ++c)
            std::fill (channelData[c], channelData[c] + N, 0.0f);

        clearSignalState();
        outputMax = 0.0f;
        grMax = 0.0f;
    }
}

void SornEngine::publishMeters() noexcept
{
    inputPeak.exchange (inputMax);
    outputPeak.exchange (outputMax);
    inputMax = 0.0f;
    outputMax = 0.0f;

    float current = grPeakDb.load();
    while (grMax > current && ! grPeakDb.compare_exchange_weak (current, grMax))
    {
    }
    grMax = 0.0f;
}
