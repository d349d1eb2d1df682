#pragma once

#include "HalfBandFir.h"

class HalfBandOversampler;

// Instruction sets the engine's block kernels are built for. `scalar` is the
// plain per-sample arithmetic (library tanh, log10, pow); the vector paths use
// their own approximations within a few units in the last place.
enum class VectorPath
{
    scalar,
    sse2,
    avx2,
};

// The warmth stage on one channel's four phases of the 4x signal.
struct WarmthJob
{
    const float* in[4];
    float* out[4];
    int samples;          // base-rate samples: 4 x samples oversampled ones
    float k0, k1;         // warmth at the start and end of the block
    float dcCoefficient;  // G of the 8 Hz one-pole low-pass
    float* dcState;
    float* scratch;       // room for warmthScratchLength (samples)
};

inline int warmthScratchLength (int samples) noexcept { return 6 * (samples + 64); }

// Gain-cell static curve settings for one block.
struct CurveSettings
{
    float threshold, slope, knee;
};

struct VectorKernels
{
    BranchRunner branch;
    int chunk;
    void (*warmth) (const WarmthJob&) noexcept;
    // Detector envelope (linear) to target reduction in dB, over n samples.
    void (*targetReduction) (const float* detector, float* target, int n, const CurveSettings&) noexcept;
    // Reduction in dB to linear gain 10^(-gr / 20), over n samples.
    void (*reductionGain) (const float* reduction, float* gain, int n) noexcept;
};

const VectorKernels& kernelsFor (VectorPath path) noexcept;
bool vectorPathAvailable (VectorPath path) noexcept;
VectorPath bestVectorPath() noexcept;
const char* vectorPathName (VectorPath path) noexcept;

void useVectorPath (HalfBandOversampler& oversampler, VectorPath path) noexcept;

// Defined in the translation units built for each instruction set.
const VectorKernels& scalarKernels() noexcept;
const VectorKernels& sse2Kernels() noexcept;
const VectorKernels& avx2Kernels() noexcept;
