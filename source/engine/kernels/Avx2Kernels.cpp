// Block kernels for processors with AVX2 and FMA, chosen at run time.
// The whole file is built for that instruction set, so it includes nothing
// whose code could be shared with the rest of the program (see VectorMaths.h).

#if defined(__clang__)
 #pragma clang attribute push (__attribute__ ((target ("avx2,fma"))), apply_to = function)
#else
 #pragma GCC target ("avx2,fma")
#endif

#include <immintrin.h>

#include "Sse2Ops.h"

#include "GainCellKernel.h"
#include "KernelDispatch.h"
#include "OutputKernel.h"
#include "SideChainKernel.h"
#include "ToneKernel.h"
#include "WarmthKernel.h"

namespace
{
// Wraps AVX2 and FMA intrinsics in three types of static functions and instantiates the shared
// kernel templates over them, filling one constant table that the rest of the program reaches
// through avx2Kernels(). Avx2Ops works along a signal, eight samples at a time; Avx2QuadOps steps
// recursions where a sample needs the one before; Avx2PairOps runs two such groups of four at
// once. The processor must be known to have both instruction sets before any pointer in the table
// is called.
struct Avx2Ops
{
    using V = __m256;
    // Kernels step by whole vectors, so buffers need room past the count: targetReduction with n =
    // 10 reads and writes 16 floats.
    static constexpr int width = 8;
    // Makes tap and firstTap use two multiply-adds per pair instead of folding the pair first.
    static constexpr bool fused = true;

    static V zero() noexcept { return _mm256_setzero_ps(); }
    static V set1 (float x) noexcept { return _mm256_set1_ps (x); }
    static V iota() noexcept { return _mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f); }
    static V load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void store (float* p, V x) noexcept { _mm256_storeu_ps (p, x); }
    static V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm256_div_ps (a, b); }
    static V madd (V a, V b, V c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    static V min (V a, V b) noexcept { return _mm256_min_ps (a, b); }
    // Operand order matters: if either lane is NaN, the second operand is returned. In
    // targetReduction, max (det, smallest) therefore turns a NaN detector into 1e-6.
    static V max (V a, V b) noexcept { return _mm256_max_ps (a, b); }
    static V abs (V a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }
    // Ordered comparison: a lane with a NaN gives an all-zero mask, as in ge, lt and eq.
    static V gt (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static V ge (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GE_OQ); }
    static V lt (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    // Only the sign bit of each mask lane decides; the intrinsic takes the value for a clear bit
    // first, hence b before a.
    static V select (V mask, V a, V b) noexcept { return _mm256_blendv_ps (b, a, mask); }
    static V eq (V a, V b) noexcept { return _mm256_cmp_ps (a, b, _CMP_EQ_OQ); }
    static V bitAnd (V mask, V a) noexcept { return _mm256_and_ps (mask, a); }
    // Within each half of eight lanes, as Sse2Ops does on four.
    template <int a0, int a1, int b0, int b1> static V shuffle (V a, V b) noexcept { return _mm256_shuffle_ps (a, b, _MM_SHUFFLE (b1, b0, a1, a0)); }
    static V unpackLo (V a, V b) noexcept { return _mm256_unpacklo_ps (a, b); }
    static V unpackHi (V a, V b) noexcept { return _mm256_unpackhi_ps (a, b); }
    // The unordered comparison counts NaN as non-zero, while -0.0 counts as zero.
    static bool anyNonZero (V a) noexcept { return _mm256_movemask_ps (_mm256_cmp_ps (a, _mm256_setzero_ps(), _CMP_NEQ_UQ)) != 0; }
    static float largest (V a) noexcept { return Sse2Ops::largest (_mm_max_ps (_mm256_castps256_ps128 (a), _mm256_extractf128_ps (a, 1))); }

    // |y| compared as integers: NaN ranks above Inf, Inf above every finite value.
    static V maxMagnitudeBits (V most, V y) noexcept
    {
        // The signed comparison is right only while both sign bits are clear: abs sees to y, and
        // most must start non-negative, for example at zero.
        return _mm256_castsi256_ps (_mm256_max_epi32 (_mm256_castps_si256 (most), _mm256_castps_si256 (abs (y))));
    }

    static float largestMagnitudeBits (V most) noexcept
    {
        __m128i m = _mm_max_epi32 (_mm256_castsi256_si128 (_mm256_castps_si256 (most)), _mm256_extractf128_si256 (_mm256_castps_si256 (most), 1));
        // Swapping pairs, then neighbours, brings the largest to lane 0: 1, 4, 2, 3 becomes 2, 4,
        // 2, 4, then 4 throughout.
        m = _mm_max_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (1, 0, 3, 2)));
        m = _mm_max_epi32 (m, _mm_shuffle_epi32 (m, _MM_SHUFFLE (2, 3, 0, 1)));
        return _mm_cvtss_f32 (_mm_castsi128_ps (m));
    }

    // Splits a positive, normal x into m in [0.5, 1) and e with x = m * 2^e. For 10 the exponent
    // field is 130, so e = 4 and m = 0.625. Zero would give 0.5 and -126, so it must be kept out
    // beforehand.
    static V mantissa (V x, V& e) noexcept
    {
        const __m256i bits = _mm256_castps_si256 (x);
        e = _mm256_cvtepi32_ps (_mm256_sub_epi32 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (126)));
        return _mm256_or_ps (_mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x007fffff))), _mm256_set1_ps (0.5f));
    }

    static V floor (V x) noexcept { return _mm256_floor_ps (x); }

    // Builds 2^n straight in the exponent field: n = 3 gives 130, which is 8.0. n must be whole
    // and within -126 to 127; -127 yields 0 and 128 yields infinity.
    static V pow2 (V n) noexcept
    {
        return _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (_mm256_cvttps_epi32 (n), _mm256_set1_epi32 (127)), 23));
    }
};

// Four lanes with fused multiply-add, for the per-sample recursions.
struct Avx2QuadOps : Sse2Ops
{
    static constexpr bool fused = true;
    // Hides rather than overrides: only code that names Avx2QuadOps gets the fused form.
    static V madd (V a, V b, V c) noexcept { return _mm_fmadd_ps (a, b, c); }
    static V floor (V x) noexcept { return _mm_floor_ps (x); }
    static V select (V mask, V a, V b) noexcept { return _mm_blendv_ps (b, a, mask); }
    // Needs no comparison: in envelopes, target 2 and envelope 5 give -3, whose sign bit picks
    // release.
    static V selectNegative (V s, V ifNegative, V otherwise) noexcept { return _mm_blendv_ps (otherwise, ifNegative, s); }
};

// Two channels' groups of four side by side, each half running what
// Avx2QuadOps runs on four lanes.
struct Avx2PairOps : Avx2Ops
{
    // Each half repeats its own lane, so channels stay apart: lane 2 of 0 to 7 gives four 2s, then
    // four 6s.
    template <int lane> static V broadcast (V a) noexcept { return _mm256_permute_ps (a, _MM_SHUFFLE (lane, lane, lane, lane)); }
    // The cast leaves the upper half undefined until the insert fills it.
    static V join (__m128 low, __m128 high) noexcept { return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1); }
    template <int which> static __m128 half (V a) noexcept { return which == 0 ? _mm256_castps256_ps128 (a) : _mm256_extractf128_ps (a, 1); }
    static V loadPair (const float* low, const float* high) noexcept { return join (_mm_loadu_ps (low), _mm_loadu_ps (high)); }
    static V loadShared (const float* p) noexcept { return join (_mm_loadu_ps (p), _mm_loadu_ps (p)); }

    static void storePair (float* low, float* high, V a) noexcept
    {
        _mm_storeu_ps (low, half<0> (a));
        _mm_storeu_ps (high, half<1> (a));
    }
};

// Filled by position, so entries must follow the member order of VectorKernels. The second is the
// FIR chunk, 32 samples: a count of 33 writes 64 outputs per branch.
constexpr VectorKernels kernels { runBranchPass<Avx2Ops>,
                                   4 * Avx2Ops::width,
                                   vectorkernels::warmth<Avx2Ops>,
                                   vectorkernels::targetReduction<Avx2Ops>,
                                   vectorkernels::reductionGain<Avx2Ops>,
                                   vectorkernels::sideChain<Avx2Ops, Avx2QuadOps>,
                                   vectorkernels::envelopes<Avx2Ops, Avx2QuadOps>,
                                   vectorkernels::gainCell<Avx2Ops, Avx2QuadOps>,
                                   vectorkernels::tone<Avx2QuadOps, Avx2PairOps>,
                                   vectorkernels::output<Avx2Ops, true> };
} // namespace

const VectorKernels& avx2Kernels() noexcept
{
    return kernels;
}

#if defined(__clang__)
 #pragma clang attribute pop
#endif
