#pragma once

// Four-lane SSE arithmetic for the instruction-set files.
// Include only from those (see VectorMaths.h): the unnamed namespace keeps
// every copy private to the instruction set its file is built for.

#include <emmintrin.h>

namespace
{
struct Sse2Ops
{
    using V = __m128;
    static constexpr int width = 4;
    static constexpr bool fused = false; // madd is a multiply, then an add

    static V zero() noexcept { return _mm_setzero_ps(); }
    static V set1 (float x) noexcept { return _mm_set1_ps (x); }
    static V setr (float a, float b, float c, float d) noexcept { return _mm_setr_ps (a, b, c, d); }
    static V iota() noexcept { return _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f); }
    static V load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, V x) noexcept { _mm_storeu_ps (p, x); }
    static V add (V a, V b) noexcept { return _mm_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm_div_ps (a, b); }
    static V madd (V a, V b, V c) noexcept { return _mm_add_ps (_mm_mul_ps (a, b), c); }
    static V min (V a, V b) noexcept { return _mm_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm_max_ps (a, b); }
    static V abs (V a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }
    static V gt (V a, V b) noexcept { return _mm_cmpgt_ps (a, b); }
    static V ge (V a, V b) noexcept { return _mm_cmpge_ps (a, b); }
    static V lt (V a, V b) noexcept { return _mm_cmplt_ps (a, b); }
    static V eq (V a, V b) noexcept { return _mm_cmpeq_ps (a, b); }
    static V bitAnd (V mask, V a) noexcept { return _mm_and_ps (mask, a); }
    static V select (V mask, V a, V b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }
    static bool anyNonZero (V a) noexcept { return _mm_movemask_ps (_mm_cmpneq_ps (a, _mm_setzero_ps())) != 0; }

    // Lanes 0 and 1 of a, then lanes 0 and 1 of b.
    static V lowHalves (V a, V b) noexcept { return _mm_movelh_ps (a, b); }
    // Lanes a0 and a1 of a, then b0 and b1 of b.
    template <int a0, int a1, int b0, int b1> static V shuffle (V a, V b) noexcept { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (b1, b0, a1, a0)); }
    static V unpackLo (V a, V b) noexcept { return _mm_unpacklo_ps (a, b); }
    static V unpackHi (V a, V b) noexcept { return _mm_unpackhi_ps (a, b); }
    // Where s is negative, ifNegative; else otherwise (a zero takes either: the
    // kernels only use it where both give the same).
    static V selectNegative (V s, V ifNegative, V otherwise) noexcept { return select (_mm_cmplt_ps (s, _mm_setzero_ps()), ifNegative, otherwise); }
    template <int lane> static V broadcast (V a) noexcept { return _mm_shuffle_ps (a, a, _MM_SHUFFLE (lane, lane, lane, lane)); }
    template <int lane> static float get (V a) noexcept { return _mm_cvtss_f32 (broadcast<lane> (a)); }
    static float largest (V a) noexcept
    {
        const V pairs = _mm_max_ps (a, _mm_movehl_ps (a, a));
        return _mm_cvtss_f32 (_mm_max_ss (pairs, broadcast<1> (pairs)));
    }

    // x = m * 2^e with m in [0.5, 1), for positive normal x.
    static V mantissa (V x, V& e) noexcept
    {
        const __m128i bits = _mm_castps_si128 (x);
        e = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (126)));
        return _mm_or_ps (_mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x007fffff))), _mm_set1_ps (0.5f));
    }

    static V floor (V x) noexcept
    {
        const V truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (x));
        return _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, x), _mm_set1_ps (1.0f)));
    }

    // 2^n for integral n in the normal exponent range.
    static V pow2 (V n) noexcept
    {
        return _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (n), _mm_set1_epi32 (127)), 23));
    }
};
} // namespace
