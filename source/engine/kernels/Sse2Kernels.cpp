// Block kernels for every x86-64 processor (SSE2 is part of the baseline).

#include "Sse2Ops.h"

#include "GainCellKernel.h"
#include "KernelDispatch.h"
#include "OutputKernel.h"
#include "SideChainKernel.h"
#include "ToneKernel.h"
#include "WarmthKernel.h"

namespace
{
// Entries are matched by position, so their order must follow the fields of VectorKernels. The
// second entry comes to 4 * 4 = 16. Stages with two type parameters get the four-lane type for
// both, while tone leaves its second one void, so aligned stereo groups run as two interleaved
// chains.
constexpr VectorKernels kernels { runBranchPass<Sse2Ops>,
                                   4 * Sse2Ops::width,
                                   vectorkernels::warmth<Sse2Ops>,
                                   vectorkernels::targetReduction<Sse2Ops>,
                                   vectorkernels::reductionGain<Sse2Ops>,
                                   vectorkernels::sideChain<Sse2Ops, Sse2Ops>,
                                   vectorkernels::envelopes<Sse2Ops, Sse2Ops>,
                                   vectorkernels::gainCell<Sse2Ops, Sse2Ops>,
                                   vectorkernels::tone<Sse2Ops>,
                                   vectorkernels::output<Sse2Ops> };
} // namespace

const VectorKernels& sse2Kernels() noexcept
{
    return kernels;
}
