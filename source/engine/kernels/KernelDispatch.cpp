/*
 * Chooses the table of block kernels for a requested path, falling back to SSE2 when AVX2 is asked
 * for but the processor test fails. Every AVX2 decision here goes through that one test, so the
 * table, the availability and the best path agree.
 */
#include "KernelDispatch.h"

namespace
{
bool cpuHasAvx2() noexcept
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The static keeps the first call's answer; FMA must be present as well as AVX2.
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    }();
    return has;
#else
    return false;
#endif
}
} // namespace

const VectorKernels& kernelsFor (VectorPath path) noexcept
{
    switch (path)
    {
        case VectorPath::avx2: return cpuHasAvx2() ? avx2Kernels() : sse2Kernels();
        case VectorPath::sse2: return sse2Kernels();
        case VectorPath::scalar: break;
    }
    return scalarKernels();
}

bool vectorPathAvailable (VectorPath path) noexcept
{
    return path != VectorPath::avx2 || cpuHasAvx2();
}

VectorPath bestVectorPath() noexcept
{
    return cpuHasAvx2() ? VectorPath::avx2 : VectorPath::sse2;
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
