/*
 * Runs mono or stereo blocks through a compressor chain: the input feeds a detector, the detector
 * a gain row, and the gained and mixed signal goes through the oversampler and back into the
 * host's buffers. Stages hand their results on in shared rows or the oversampler's buffers, so
 * their order in process is fixed. prepare must run first; until then process returns with the
 * audio untouched. The kernel jobs hold raw pointers into the rows, the filters and the
 * oversampler, so a new allocation of those needs makeJobs again.
 */
#include "SornEngine.h"

#include "SmootherTarget.h"
#include "common/Decibels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double highPassHz = 80.0;
constexpr double sideChainHz = 60.0;
constexpr double toneSplitHz = 1400.0;
constexpr double dcBlockerHz = 8.0;
constexpr int oversamplingFactor = 4;
constexpr int rowPadding = 32; // the widest kernel chunk

// Full tilt between the two bands, 1.2 dB per step and at most 6 dB either way; setParameters
// gives each band half of it.
float tiltDb (float tone) noexcept { return juce::jlimit (-5.0f, 5.0f, tone) * 1.2f; }

// Advances the smoother it is given by n steps while it glides, so a caller that also skips the
// stored smoother must pass a copy.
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
    // The limit is a cap, not a demand: the lower of limit and processor support wins. This needs
    // the VectorPath enumerators to stay ordered from narrowest to widest.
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

    // Rounded up to whole chunks plus one spare chunk, so a kernel may run past the last sample:
    // 500 samples round up to 512 and give a row of 544.
    const int rowLength = (maxBlockSize + rowPadding - 1) / rowPadding * rowPadding + rowPadding;
    // One warmth scratch per channel: both channels' jobs go to the kernel at once.
    const int warmthLength = 2 * warmthScratchLength (maxBlockSize);
    // One allocation serves all rows. The factor 8 must match the number of take (rowLength) calls
    // below, or the last rows would run past the end.
    rowStorage.assign ((size_t) (8 * rowLength + warmthLength), 0.0f);
    float* next = rowStorage.data();
    auto take = [&next] (int length) { float* row = next; next += length; return row; };
    rows.pre[0] = take (rowLength);
    rows.pre[1] = take (rowLength);
    rows.detector = take (rowLength);
    rows.target = take (rowLength);
    rows.reduction = take (rowLength);
    rows.gain = take (rowLength);
    rows.weight = take (rowLength);
    rows.output = take (rowLength);
    rows.warmth = take (warmthLength);
    rows.length = rowLength;

    for (int c = 0; c < 2; ++c)
    {
        highPass[(size_t) c].design (highPassHz, sampleRate);
        toneFilter[(size_t) c].design (toneSplitHz, sampleRate);
        toneLanes[(size_t) c] = makeToneLanes (toneFilter[(size_t) c]);
        // This filter runs between up() and down(), so it is designed for the oversampled rate.
        dcBlocker[(size_t) c].design (dcBlockerHz, sampleRate * oversamplingFactor);
        sideChainFilter[(size_t) c].design (sideChainHz, sampleRate);
    }

    // Neither cache key contains the sample rate. Setting both to -1 makes the next block rebuild
    // the gain cell and the lane coefficients from the filters just designed.
    cellCharacter = -1;
    sideChainLanesKey = -1;
    clearSignalState();
    makeJobs();

    makeupGain.setCurrentAndTargetValue (dbToGain (params.makeupDb));
    outputGain.setCurrentAndTargetValue (dbToGain (params.outputDb));
    mixAmount.setCurrentAndTargetValue (params.mix);
    warmthAmount.setCurrentAndTargetValue (params.warmth);

    // Ramps last 30 ms, counted in samples at the host rate: 1440 steps at 48 kHz.
    const int rampLength = static_cast<int> (std::floor (sampleRate * 0.03));
    makeupGain.reset (rampLength);
    outputGain.reset (rampLength);
    mixAmount.reset (rampLength);
    warmthAmount.reset (rampLength);
}

void SornEngine::jumpToTargets() noexcept
{
    makeupGain.setCurrentAndTargetValue (makeupGain.getTargetValue());
    outputGain.setCurrentAndTargetValue (outputGain.getTargetValue());
    mixAmount.setCurrentAndTargetValue (mixAmount.getTargetValue());
    warmthAmount.setCurrentAndTargetValue (warmthAmount.getTargetValue());
}

void SornEngine::setParameters (const EngineParams& newParams) noexcept
{
    params = newParams;

    // The powers are only taken again when their setting moved.
    setSmootherTarget (makeupGain, makeupTarget (params.makeupDb, dbToGain));
    setSmootherTarget (outputGain, outputTarget (params.outputDb, dbToGain));
    setSmootherTarget (mixAmount, params.mix);
    setSmootherTarget (warmthAmount, params.warmth);

    // Gains are kept less one, so that 0 leaves a band as it is. Tone 5 gives a tilt of 6 dB: the
    // high band gets +3 dB, stored as about 0.413, and the low band -3 dB, stored as about -0.292.
    toneHighGainMinusOne = toneHigh (params.tone, [] (float tone) { return std::pow (10.0f, tiltDb (tone) * 0.5f * 0.05f) - 1.0f; });
    toneLowGainMinusOne = toneLow (params.tone, [] (float tone) { return std::pow (10.0f, -tiltDb (tone) * 0.5f * 0.05f) - 1.0f; });
}

void SornEngine::makeJobs() noexcept
{
    sideChainJob = {};
    toneJob = {};
    warmthJobs = {};
    outputJob = {};
    const std::ptrdiff_t position = oversampler.getPosition();

    for (int c = 0; c < 2; ++c)
    {
        const auto i = (size_t) c;
        sideChainJob.pre[c] = rows.pre[c];
        toneJob.pre[c] = rows.pre[c];
        outputJob.src[c] = oversampler.output (c);

        auto& job = warmthJobs[i];
        for (int p = 0; p < 4; ++p)
        {
            // Taking the present position off yields a base that holds for every block.
            // warmthStage adds the position of its own block through job.offset, so these pointers
            // need no update as the oversampler moves on.
            job.in[p] = oversampler.upPhase (c, p) - position;
            job.out[p] = oversampler.targetPhase (c, p) - position;
        }
        job.fold = makeWarmthFold (dcBlocker[i].G);
        job.dcState = &dcBlocker[i].s;
        // The scratch is split at the same length that prepare doubled for its allocation; the two
        // expressions must stay alike.
        job.scratch = rows.warmth + c * warmthScratchLength (maxBlockSize);
    }

    sideChainJob.detector = rows.detector;
    sideChainJob.highPass = highPass.data();
    sideChainJob.sideChain = sideChainFilter.data();
    sideChainJob.lanes = &sideChainLanes;
    sideChainJob.detectorState = &detector;
    sideChainJob.inputMax = &inputMax;

    gainCellJob.detector = rows.detector;
    gainCellJob.target = rows.target;
    gainCellJob.reduction = rows.reduction;
    gainCellJob.gain = rows.gain;
    gainCellJob.state = envelopeState.data();
    gainCellJob.largest = &grMax;

    toneJob.filter = toneFilter.data();
    toneJob.lanes = toneLanes.data();
    toneJob.carry = toneCarry.data();

    outputJob.outputMax = &outputMax;
}

// Clears memories only: coefficients, ramps and meter peaks stay. The tone section has two
// memories, the filter's own and the carry, and both must go together.
void SornEngine::clearSignalState() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        highPass[(size_t) c].reset();
        sideChainFilter[(size_t) c].reset();
        toneFilter[(size_t) c].reset();
        toneCarry[(size_t) c] = {};
        dcBlocker[(size_t) c].reset();
    }

    detector = 0.0f;
    envelopeState = {};
    oversampler.reset();
}

bool SornEngine::signalStateIsFinite() const noexcept
{
    // One NaN or infinity anywhere makes the whole sum non-finite, and opposite infinities give
    // NaN, so a single test covers all the terms.
    float sum = detector + envelopeState[0] + envelopeState[1] + envelopeState[2];

    for (int c = 0; c < 2; ++c)
        sum += highPass[(size_t) c].ic1 + highPass[(size_t) c].ic2
             + sideChainFilter[(size_t) c].ic1 + sideChainFilter[(size_t) c].ic2
             + toneFilter[(size_t) c].s + dcBlocker[(size_t) c].s
             + toneCarry[(size_t) c].y[0] + toneCarry[(size_t) c].y[1] + toneCarry[(size_t) c].y[2];

    return std::isfinite (sum);
}

// The six envelope coefficients only change with the character (and the rate, in prepare).
const GainCell& SornEngine::gainCellFor (int character, float press) noexcept
{
    // A rebuild also refreshes the settings copied into gainCellJob; without that the kernel would
    // go on with the old curve. The returned reference is good until the next rebuild.
    if (character != cellCharacter || press != cellPress || ! cell.has_value())
    {
        cell.emplace (character, press, static_cast<float> (sampleRate));
        cellCharacter = character;
        cellPress = press;
        gainCellJob.curve = cell->curve();
        gainCellJob.envelopes = cell->envelopes();
    }
    return *cell;
}

void SornEngine::process (float* const* channelData, int channels, int samples) noexcept
{
    const int C = std::min (channels, numChannels);
    // Rows are sized for maxBlockSize, so callers must split longer blocks: samples past that
    // limit are left as they came.
    const int N = std::min (samples, maxBlockSize);

    if (C < 1 || N < 1 || rows.output == nullptr)
        return;

    sideChainStage (channelData, C, N);
    gainCellStage (N);
    mixToneStage (C, N);
    oversampler.up (C, N);
    warmthStage (C, N);
    oversampler.down (C, N);
    outputStage (channelData, C, N);
    meterStage();
}

// Input meter, high-pass, side chain and detector.
void SornEngine::sideChainStage (float* const* channelData, int C, int N) noexcept
{
    const GainCell& gc = gainCellFor (params.character, params.press);

    SideChainJob& job = sideChainJob;
    for (int c = 0; c < C; ++c)
        job.in[c] = channelData[c];
    job.channels = C;
    job.samples = N;
    job.hpfOn = params.hpfOn;
    // The key runs from 0 to 3, high-pass on and stereo giving 3, so the -1 set in prepare matches
    // no real case.
    const int lanesKey = (params.hpfOn ? 2 : 0) + (C > 1 ? 1 : 0);
    if (lanesKey != sideChainLanesKey)
    {
        sideChainLanes = makeSideChainLanes (highPass.data(), sideChainFilter.data(), params.hpfOn, C > 1);
        sideChainLanesKey = lanesKey;
    }
    job.release = gc.detectorRelease();
    kernels->sideChain (job);
}

// Static curve, envelopes and gain for the whole block; the side chain's
// stage has brought the cell's settings up to date.
void SornEngine::gainCellStage (int N) noexcept
{
    gainCellJob.samples = N;
    kernels->gainCell (gainCellJob);
}

// Make-up, dry/wet mix and tone tilt, into the oversampler's input. The wet
// weight is 1 + (gain make-up - 1) mix; settled, make-up and mix are two
// constants on the gain cell's row.
void SornEngine::mixToneStage (int C, int N) noexcept
{
    ToneJob& job = toneJob;
    if (makeupGain.isSmoothing() || mixAmount.isSmoothing())
    {
        for (int i = 0; i < N; ++i)
        {
            const float makeup = makeupGain.getNextValue();
            const float mix = mixAmount.getNextValue();
            rows.weight[i] = 1.0f + (rows.gain[i] * makeup - 1.0f) * mix;
        }
        job.weight = rows.weight;
        job.scale = 1.0f;
        job.offset = 0.0f;
    }
    else
    {
        const float mix = mixAmount.getTargetValue();
        job.weight = rows.gain;
        // The weight multiplied out: gain × (make-up × mix) + (1 - mix). With gain 0.25, make-up 2
        // and mix 0.5 the scale is 1 and the offset 0.5, which gives 0.75, the same as the gliding
        // formula above.
        job.scale = makeupGain.getTargetValue() * mix;
        job.offset = 1.0f - mix;
    }

    for (int c = 0; c < C; ++c)
        job.out[c] = oversampler.input (c);
    job.channels = C;
    job.samples = N;
    job.low = toneLowGainMinusOne;
    job.high = toneHighGainMinusOne;
    kernels->tone (job);
}

void SornEngine::warmthStage (int C, int N) noexcept
{
    // The kernel gets only the amounts at the block's two ends and draws a straight line between
    // them. One block's k1 is the next one's k0, so the amount has no step at the border.
    const float k0 = warmthAmount.getCurrentValue();
    warmthAmount.skip (N);
    const float k1 = warmthAmount.getCurrentValue();

    const int count = juce::jmin (C, 2);
    for (int c = 0; c < count; ++c)
    {
        auto& job = warmthJobs[(size_t) c];
        job.samples = N;
        job.k0 = k0;
        job.k1 = k1;
        job.offset = oversampler.getPosition();
    }
    kernels->warmth (warmthJobs.data(), count);
}

void SornEngine::outputStage (float* const* channelData, int C, int N) noexcept
{
    // Every channel sees the same ramp; the stored smoother advances once.
    OutputJob& job = outputJob;
    for (int c = 0; c < C; ++c)
        job.dst[c] = channelData[c];
    job.channels = C;
    job.samples = N;
    job.gain = outputGain.getTargetValue();
    job.ramp = nullptr;
    if (outputGain.isSmoothing())
    {
        // A copy is run through the block to fill the row; the skip below then moves the stored
        // smoother by the same N steps. Filling from the stored one would advance it twice.
        auto ramp = outputGain;
        fillRamp (ramp, rows.output, N);
        job.ramp = rows.output;
    }
    outputGain.skip (N);
    const bool finite = kernels->output (job);

    // Overflow from absurd but finite input: drop the block and start clean.
    // The kernel's check covers the block's output and so its largest magnitude.
    if (! finite || ! std::isfinite (grMax) || ! signalStateIsFinite())
    {
        for (int c = 0; c < C; ++c)
            std::fill (channelData[c], channelData[c] + N, 0.0f);

        // Without this the bad values would stay in the recursive filters and spoil every later
        // block. The two peaks are zeroed so that meterStage doesn't publish them.
        clearSignalState();
        outputMax = 0.0f;
        grMax = 0.0f;
    }
}

void SornEngine::meterStage() noexcept
{
    // Kernels raise these peaks through the job pointers, starting from the value they find, so
    // they must return to zero after publishing or the meters would never fall.
    meters.publish (inputMax, outputMax, grMax);
    inputMax = 0.0f;
    outputMax = 0.0f;
    grMax = 0.0f;
}
