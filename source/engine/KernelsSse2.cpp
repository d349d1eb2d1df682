// Block kernels for every x86-64 processor (SSE2 is part of the baseline).

#include "Sse2Ops.h"

#include "KernelBodies.h"

namespace
{
// Binds the shared kernel templates to the SSE2 operations and gathers them in one constant table,
// which the accessor below hands out by reference. The entries are positional, so they must keep
// the order of the VectorKernels fields; the chunk is four vectors.
constexpr VectorKernels kernels { runBranchPass<Sse2Ops>,
                                   4 * Sse2Ops::width,
                                   kernelbodies::warmth<Sse2Ops>,
                                   kernelbodies::targetReduction<Sse2Ops>,
                                   kernelbodies::reductionGain<Sse2Ops>,
                                   kernelbodies::sideChain<Sse2Ops>,
                                   kernelbodies::envelopes<Sse2Ops>,
                                   kernelbodies::gainCell<Sse2Ops, Sse2Ops>,
                                   kernelbodies::tone<Sse2Ops>,
                                   kernelbodies::output<Sse2Ops> };
} // namespace

const VectorKernels& sse2Kernels() noexcept
{
    return kernels;
}
