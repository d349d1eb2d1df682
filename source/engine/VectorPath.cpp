/*
 * Supplies the scalar kernels, picks the scalar, SSE2 or AVX2 table at run time, and works out
 * coefficient tables that let several filter steps be computed together. Jobs point at signal
 * state that outlives the call, so consecutive blocks join without a break. The coefficient tables
 * are copies taken from designed filters and must be made again after a redesign. kernelsFor
 * checks the processor before it hands out the AVX2 table.
 */
#include "VectorPath.h"

#include "HalfBandOversampler.h"
#include "Warmth.h"

#include <algorithm>
#include <cmath>

namespace
{
// The plain per-sample arithmetic, sample by sample in time order.
void plainWarmthChannel (const WarmthJob& job) noexcept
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
            // The phases interleave, so phase p of sample i is oversampled sample 4i + p. With n =
            // 2, k0 = 0 and k1 = 0.8 the amounts run 0, 0.1 up to 0.7; the next block starts at
            // 0.8.
            const float K = job.k0 + static_cast<float> (4 * i + p) * span / length;
            const float d = K > warmthThreshold ? warmthCurve (x, K) - x : 0.0f;
            // Only the difference the curve adds is freed of DC; x itself passes unfiltered. The
            // filter also runs while d is 0, so its state decays instead of freezing.
            const float lp = dc.process (d);
            job.out[p][job.offset + i] = x + (d - lp);
        }

    *job.dcState = dc.s;
}

void plainWarmth (const WarmthJob* jobs, int count) noexcept
{
    for (int c = 0; c < count; ++c)
        plainWarmthChannel (jobs[c]);
}

void plainTargetReduction (const float* detector, float* target, int n, const CurveSettings& c) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Silence has no logarithm, so zero and anything below -120 dB are held at that floor.
        float level = -120.0f;
        if (detector[i] > 0.0f)
            level = std::max (20.0f * std::log10 (detector[i]), -120.0f);

        const float over = level - c.threshold;
        float g = 0.0f;
        if (over >= c.knee * 0.5f)
        {
            g = over * c.slope;
        }
        else if (over > -c.knee * 0.5f)
        {
            const float t = over + c.knee * 0.5f;
            // The parabola meets both neighbours: 0 at the knee's lower edge and the straight line
            // at its upper one. With knee 6 and slope 0.5, over = 0 gives 0.375 and over = 3 gives
            // 1.5 from either formula. A knee of 0 never gets here, so there is no division by
            // zero.
            g = c.slope * t * t / (2.0f * c.knee);
        }
        target[i] = g;
    }
}

void plainReductionGain (const float* reduction, float* gain, int n) noexcept
{
    // Reduction is a positive number of dB, hence the minus sign: 20 dB gives a gain of 0.1.
    for (int i = 0; i < n; ++i)
        gain[i] = std::pow (10.0f, -reduction[i] * 0.05f);
}

void plainSideChain (const SideChainJob& job) noexcept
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

            inMax = std::max (inMax, std::abs (x));

            if (job.hpfOn)
                x = job.highPass[c].process (x);

            job.pre[c][i] = x;
            // The side-chain filter shapes only what the detector hears, not the audio in pre.
            // Taking the louder channel gives both the same gain, which keeps the stereo image
            // still.
            p = std::max (p, std::abs (job.sideChain[c].process (x)));
        }

        // Rises at once and falls by a share of the distance: from 1 with silent input and release
        // 0.01, the next value is 0.99.
        det = p > det ? p : det + (p - det) * job.release;
        job.detector[i] = det;
    }

    *job.detectorState = det;
    *job.inputMax = inMax;
}

void plainEnvelopes (const EnvelopeJob& job) noexcept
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

void plainTone (const ToneJob& job) noexcept
{
    for (int c = 0; c < job.channels; ++c)
    {
        OnePoleLowPass& tone = job.filter[c];

        for (int i = 0; i < job.samples; ++i)
        {
            const float x = job.pre[c][i];
            const float wet = x * job.gain[i] * job.makeup[i];
            const float y = x + (wet - x) * job.mix[i];
            const float lp = tone.process (y);
            // lp and y - lp add up to y, so with both gains at 0 the sample passes unchanged.
            job.out[c][i] = y + job.low * lp + job.high * (y - lp);
        }
    }
}

bool plainOutput (const OutputJob& job) noexcept
{
    // Stays 0 for finite output, becomes NaN for any Inf or NaN (std::max would skip a NaN).
    float nonFinite = 0.0f;
    float outMax = *job.outputMax;

    for (int c = 0; c < job.channels; ++c)
        for (int i = 0; i < job.samples; ++i)
        {
            const float y = (job.ramp != nullptr ? job.ramp[i] : job.gain) * job.src[c][i];
            job.dst[c][i] = y;
            // Relies on strict floating-point rules; a fast-math build may fold y - y to 0 and the
            // check would pass everything.
            nonFinite += y - y;
            outMax = std::max (outMax, std::abs (y));
        }

    *job.outputMax = outMax;
    return nonFinite == 0.0f;
}

void plainGainCell (const GainCellJob& job) noexcept
{
    // Each step reads the row the one before it wrote: detector to target, target to reduction,
    // reduction to gain.
    plainTargetReduction (job.detector, job.target, job.samples, job.curve);
    plainEnvelopes ({ job.target, job.reduction, job.samples, job.envelopes, job.state, job.largest });
    plainReductionGain (job.reduction, job.gain, job.samples);
}

constexpr VectorKernels plain { runBranchPass<ScalarOps>, 4, plainWarmth, plainTargetReduction, plainReductionGain,
                                plainSideChain, plainEnvelopes, plainGainCell, plainTone, plainOutput };

bool cpuHasAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool has = []
    {
        __builtin_cpu_init();
        // FMA is a processor feature of its own, so both are tested. The static keeps the answer,
        // and the query runs once.
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    return has;
#else
    return false;
#endif
}
} // namespace

SideChainLanes makeSideChainLanes (const SvfHighPass* highPass, const SvfHighPass* sideChain, bool hpfOn, bool stereo) noexcept
{
    const SvfHighPass* sections[4] = { &highPass[0], &highPass[1], &sideChain[0], &sideChain[1] };
    // Lanes 0 and 1 run sample i while lanes 2 and 3 run sample i - 1: the first
    // step has no side-chain input yet and the last no new input.
    const bool runs[3][4] = { { hpfOn, hpfOn && stereo, false, false },
                              { hpfOn, hpfOn && stereo, true, stereo },
                              { false, false, true, stereo } };
    SideChainLanes lanes {};

    for (int step = 0; step < 3; ++step)
        for (int lane = 0; lane < 4; ++lane)
        {
            const SvfHighPass& s = *sections[lane];
            const bool on = runs[step][lane];
            auto& v = lanes.rows[step];
            // A held lane keeps its state and passes its input.
            v[0][lane] = on ? s.a1 : 0.0f;
            v[1][lane] = on ? s.a2 : 0.0f;
            v[2][lane] = on ? s.a3 : 0.0f;
            v[3][lane] = on ? s.k : 0.0f;
            v[4][lane] = on ? 1.0f : 0.0f;
            // A held lane needs 1 here to carry its state over; a1 = 0 put through the formula
            // would give -1.
            v[5][lane] = on ? 2.0f * s.a1 - 1.0f : 1.0f;
            v[6][lane] = on ? 2.0f * s.a2 : 0.0f;
            v[7][lane] = on ? 2.0f * s.a3 : 0.0f;
        }

    return lanes;
}

// Formed in double: 1 - b in single precision would lose most of b's digits.
WarmthFold makeWarmthFold (float G) noexcept
{
    const float b = 2.0f * G;
    const double keep = 1.0 - (double) b;
    // The share of the way to a steady input covered after two, three and four samples. With b =
    // 0.25, keep is 0.75 and the entries are 0.4375, about 0.578 and about 0.684.
    return { G, b, b, (float) (1.0 - keep * keep), (float) (1.0 - keep * keep * keep),
             (float) (1.0 - (keep * keep) * (keep * keep)) };
}

// Formed in double, as above.
ToneLanes makeToneLanes (const OnePoleLowPass& filter) noexcept
{
    const double b = 2.0 * (double) filter.G, c = 1.0 - b;
    // Unrolls state = c × state + b × input, so four samples need not wait for each other. Column
    // n holds the weights for the state before sample n: the starting state first, then the
    // earlier inputs. With b = 0.5 the last column is 0.125, 0.125, 0.25, 0.5.
    return { { 1.0f, (float) c, (float) (c * c), (float) (c * c * c) },
             { 0.0f, (float) b, (float) (c * b), (float) (c * c * b) },
             { 0.0f, 0.0f, (float) b, (float) (c * b) },
             { 0.0f, 0.0f, 0.0f, (float) b },
             (float) b,
             (float) c };
}

const VectorKernels& scalarKernels() noexcept
{
    return plain;
}

const VectorKernels& kernelsFor (VectorPath path) noexcept
{
    switch (path)
    {
        // Checked here as well, since a caller may ask for AVX2 directly and its instructions
        // would fault on a processor without them.
        case VectorPath::avx2: return cpuHasAvx2() ? avx2Kernels() : sse2Kernels();
        case VectorPath::sse2: return sse2Kernels();
        case VectorPath::scalar: break;
    }
    return plain;
}

bool vectorPathAvailable (VectorPath path) noexcept
{
    return path != VectorPath::avx2 || cpuHasAvx2();
}

VectorPath bestVectorPath() noexcept
{
    // Never answers scalar; that path is reached only by asking for it, as through
    // limitVectorPath.
    return cpuHasAvx2() ? VectorPath::avx2 : VectorPath::sse2;
}

void useVectorPath (HalfBandOversampler& oversampler, VectorPath path) noexcept
{
    const auto& k = kernelsFor (path);
    // Runner and chunk size come from the same table and must be changed as a pair.
    oversampler.setBranchRunner (k.branch, k.chunk);
}

const char* vectorPathName (VectorPath path) noexcept
{
    switch (path)
    {
        case VectorPath::avx2: return "avx2";
        case VectorPath::sse2: return "sse2";
        case VectorPath::scalar: break;
    }
    return "scalar";
}
