#pragma once

// The scalar kernels one sample or one buffer at a time, for the gain cell's and the warmth's tests.

#include "engine/GainCell.h"
#include "engine/kernels/KernelDispatch.h"

#include <cmath>
#include <vector>

namespace kernelsteps
{
struct GainCellState
{
    float detector = 0.0f, fast = 0.0f, slow = 0.0f, peak = 0.0f;
};

// Target reduction in dB for a detector level in dB, through the product's static curve.
inline float staticCurve (const GainCell& cell, float levelDb)
{
    const float detector = std::pow (10.0f, levelDb * 0.05f);
    float target = 0.0f;
    scalarKernels().targetReduction (&detector, &target, 1, cell.curve());
    return target;
}

// Advances the detector and envelopes by one sample of side-chain peak p; returns the reduction.
inline float step (const GainCell& cell, GainCellState& s, float p)
{
    // The side-chain kernel's detector: instant attack, exponential release.
    s.detector = p > s.detector ? p : s.detector + (p - s.detector) * cell.detectorRelease();

    float target = 0.0f, reduction = 0.0f, largest = 0.0f;
    scalarKernels().targetReduction (&s.detector, &target, 1, cell.curve());
    float envelopes[3] = { s.fast, s.slow, s.peak };
    scalarKernels().envelopes ({ &target, &reduction, 1, cell.envelopes(), envelopes, &largest });
    s.fast = envelopes[0];
    s.slow = envelopes[1];
    s.peak = envelopes[2];
    return reduction;
}

// Saturates M oversampled samples in place (M a multiple of 4), gliding the amount from k0 to k1.
inline void saturate (float* samples, int M, float k0, float k1, OnePoleLowPass& dcBlocker)
{
    const int n = M / 4;
    std::vector<float> phases ((size_t) (8 * n)), scratch ((size_t) warmthScratchLength (n));
    WarmthJob job {};
    for (int p = 0; p < 4; ++p)
    {
        job.in[p] = phases.data() + p * n;
        job.out[p] = phases.data() + (4 + p) * n;
        for (int i = 0; i < n; ++i)
            phases[(size_t) (p * n + i)] = samples[4 * i + p];
    }
    job.samples = n;
    job.k0 = k0;
    job.k1 = k1;
    job.fold = makeWarmthFold (dcBlocker.G);
    job.dcState = &dcBlocker.s;
    job.scratch = scratch.data();
    scalarKernels().warmth (&job, 1);

    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < n; ++i)
            samples[4 * i + p] = job.out[p][i];
}
} // namespace kernelsteps
