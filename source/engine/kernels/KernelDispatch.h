#pragma once

// Which instruction set runs the engine's block kernels, and each one's table of kernels.

#include "HalfBandFir.h"
#include "KernelJobs.h"

// Instruction sets the engine's block kernels are built for. `scalar` is the
// per-sample arithmetic (library tanh, log10, pow); the vector paths use
// their own approximations within a few units in the last place and may
// regroup the filters' sums.
enum class VectorPath
{
    scalar,
    sse2,
    avx2,
};

struct VectorKernels
{
    BranchRunner branch;
    int chunk;
    // Any number of channels; each job's result is that of a call on its own.
    void (*warmth) (const WarmthJob* jobs, int count) noexcept;
    // Detector envelope (linear) to target reduction in dB, over n samples.
    void (*targetReduction) (const float* detector, float* target, int n, const CurveSettings&) noexcept;
    // Reduction in dB to linear gain 10^(-gr / 20), over n samples.
    void (*reductionGain) (const float* reduction, float* gain, int n) noexcept;
    void (*sideChain) (const SideChainJob&) noexcept;
    void (*envelopes) (const EnvelopeJob&) noexcept;
    // targetReduction, envelopes and reductionGain in turn, in one call.
    void (*gainCell) (const GainCellJob&) noexcept;
    void (*tone) (const ToneJob&) noexcept;
    // Returns false when an output sample is not finite.
    bool (*output) (const OutputJob&) noexcept;
};

// The table for a path; AVX2 falls back to SSE2 on a processor without it.
const VectorKernels& kernelsFor (VectorPath path) noexcept;
bool vectorPathAvailable (VectorPath path) noexcept;
VectorPath bestVectorPath() noexcept;
const char* vectorPathName (VectorPath path) noexcept;

// Defined in the translation unit of each instruction set.
const VectorKernels& scalarKernels() noexcept;
const VectorKernels& sse2Kernels() noexcept;
const VectorKernels& avx2Kernels() noexcept;
