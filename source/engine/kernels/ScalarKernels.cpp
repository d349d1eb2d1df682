// The engine's block kernels as per-sample arithmetic in time order, with the
// library's tanh, log10 and pow: the path every processor can run.

#include "KernelDispatch.h"

#include "common/Decibels.h"
#include "engine/Warmth.h"

#include <algorithm>
#include <cmath>

namespace
{
// Runs the four phases of one sample before moving to the next sample, because the one-pole
// carries its state from each oversampled step to the following one.
void scalarWarmthChannel (const WarmthJob& job) noexcept
{
    OnePoleLowPass dc;
    dc.G = job.fold.G;
    dc.s = *job.dcState;
    const int n = job.samples;
    const int M = 4 * n;
    const float span = job.k1 - job.k0;
    const float length = static_cast<float> (M);

    for (int i = 0; i < n; ++i)
        for (int p = 0; p < 4; ++p)
        {
            const float x = job.in[p][job.offset + i];
            // The ramp starts exactly at k0 and ends one step short of k1. With 8 samples (M =
            // 32), k0 = 0 and k1 = 0.32, sample 2 at phase 1 is step 9 and gets K = 0.09.
            const float K = job.k0 + static_cast<float> (4 * i + p) * span / length;
            // Below the threshold the filter is still fed, with zero, so its state decays instead
            // of freezing.
            const float d = K > warmthThreshold ? warmthCurve (x, K) - x : 0.0f;
            const float lp = dc.process (d);
            // Only what the curve added is high-passed; x itself passes untouched.
            job.out[p][job.offset + i] = x + (d - lp);
        }

    *job.dcState = dc.s;
}

void scalarWarmth (const WarmthJob* jobs, int count) noexcept
{
    for (int c = 0; c < count; ++c)
        scalarWarmthChannel (jobs[c]);
}

void scalarTargetReduction (const float* detector, float* target, int n, const CurveSettings& c) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Zero, negative and NaN envelopes fail the test below and keep the floor, so log10 never
        // sees them.
        float level = levelFloorDb;
        if (detector[i] > 0.0f)
            level = std::max (20.0f * std::log10 (detector[i]), levelFloorDb);

        // The knee is a parabola that meets zero at -knee / 2 and the straight line at +knee / 2.
        // With slope 0.75 and knee 6, over = 0 gives 0.75 * 9 / 12 = 0.5625 dB, and over = 3 gives
        // 2.25 on either formula. A zero knee never reaches the division, as the first test takes
        // over >= 0.
        const float over = level - c.threshold;
        float g = 0.0f;
        if (over >= c.knee * 0.5f)
        {
            g = over * c.slope;
        }
        else if (over > -c.knee * 0.5f)
        {
            const float t = over + c.knee * 0.5f;
            g = c.slope * t * t / (2.0f * c.knee);
        }
        target[i] = g;
    }
}

void scalarReductionGain (const float* reduction, float* gain, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        gain[i] = dbToGain (-reduction[i]);
}

void scalarSideChain (const SideChainJob& job) noexcept
{
    const int C = job.channels;
    float det = *job.detectorState;
    float inMax = *job.inputMax;

    for (int i = 0; i < job.samples; ++i)
    {
        float p = 0.0f;

        for (int c = 0; c < C; ++c)
        {
            float x = job.in[c][i];

            // A non-finite host sample would poison every filter and envelope.
            if (! std::isfinite (x))
                x = 0.0f;

            // Measured after the clean-up but before the high-pass.
            inMax = std::max (inMax, std::abs (x));

            if (job.hpfOn)
                x = job.highPass[c].process (x);

            job.pre[c][i] = x;
            // The larger of the channels' filtered magnitudes drives the one shared detector.
            p = std::max (p, std::abs (job.sideChain[c].process (x)));
        }

        // Rises at once and falls by a fraction: from 1.0 towards 0.5 with release 0.1 gives 0.95.
        det = p > det ? p : det + (p - det) * job.release;
        job.detector[i] = det;
    }

    *job.detectorState = det;
    *job.inputMax = inMax;
}

// Advances the fast, slow and peak envelopes towards the target reduction g; returns the reduction.
float followEnvelopes (const EnvelopeSettings& e, float* state, float g) noexcept
{
    for (int k = 0; k < 3; ++k)
        state[k] += (g - state[k]) * (g > state[k] ? e.attack[k] : e.release[k]);

    // The weights scale only what is compared, not the stored states. States 4, 6 and 5 with
    // weights 0.5 and 0.9 compare as 4, 3 and 4.5, so 4.5 is returned.
    const float slow = state[1] * e.slowWeight, peak = state[2] * e.peakWeight;
    const float first = slow < state[0] ? state[0] : slow;
    return first < peak ? peak : first;
}

void scalarEnvelopes (const EnvelopeJob& job) noexcept
{
    float most = *job.largest;

    for (int i = 0; i < job.samples; ++i)
    {
        const float gr = followEnvelopes (job.settings, job.state, job.target[i]);
        job.reduction[i] = gr;
        most = std::max (most, gr);
    }

    *job.largest = most;
}

void scalarTone (const ToneJob& job) noexcept
{
    for (int c = 0; c < job.channels; ++c)
    {
        OnePoleLowPass& tone = job.filter[c];

        for (int i = 0; i < job.samples; ++i)
        {
            const float x = job.pre[c][i];
            const float y = x * (job.weight[i] * job.scale + job.offset);
            const float lp = tone.process (y);
            // Since low and high are gains minus one, zero for both returns y. With y = 1, lp =
            // 0.25, low = 0.5 and high = -0.2 the result is 1 + 0.125 - 0.15 = 0.975.
            job.out[c][i] = y + job.low * lp + job.high * (y - lp);
        }
    }
}

bool scalarOutput (const OutputJob& job) noexcept
{
    // Stays 0 for finite output, becomes NaN for any Inf or NaN (std::max would skip a NaN).
    float nonFinite = 0.0f;
    float outMax = *job.outputMax;

    for (int c = 0; c < job.channels; ++c)
        for (int i = 0; i < job.samples; ++i)
        {
            const float y = (job.ramp != nullptr ? job.ramp[i] : job.gain) * job.src[c][i];
            job.dst[c][i] = y;
            nonFinite += y - y;
            outMax = std::max (outMax, std::abs (y));
        }

    *job.outputMax = outMax;
    // NaN compares unequal to zero, so one bad sample in either channel gives false.
    return nonFinite == 0.0f;
}

// The order matters: each call reads the array that the one before it filled.
void scalarGainCell (const GainCellJob& job) noexcept
{
    scalarTargetReduction (job.detector, job.target, job.samples, job.curve);
    scalarEnvelopes ({ job.target, job.reduction, job.samples, job.envelopes, job.state, job.largest });
    scalarReductionGain (job.reduction, job.gain, job.samples);
}

// Filled by position, so the entries must follow the field order of VectorKernels.
constexpr VectorKernels kernels { runBranchPass<ScalarOps>, 4, scalarWarmth, scalarTargetReduction, scalarReductionGain,
                                  scalarSideChain, scalarEnvelopes, scalarGainCell, scalarTone, scalarOutput };
} // namespace

const VectorKernels& scalarKernels() noexcept
{
    return kernels;
}
