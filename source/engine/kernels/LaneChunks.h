#pragma once

// Chunks of per-sample steps kept four lanes at a time and read back along
// the samples, for the kernels' serial recursions.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

// Unrolls the loop that follows over one whole chunk, so each step's slot is a constant.
#if defined(__clang__)
 #define ZEM_UNROLL_CHUNK _Pragma ("clang loop unroll(full)")
#elif defined(__GNUC__)
 #define ZEM_UNROLL_CHUNK _Pragma ("GCC unroll 8")
#else
 #define ZEM_UNROLL_CHUNK
#endif

namespace vectorkernels
{
// The per-sample recursions run over chunks of this many samples; each
// chunk's inputs and results are moved between rows and lanes in whole vectors.
inline constexpr int laneChunk = 8;

// Stores before this stay in memory: the serial steps after read them as
// operands instead of the compiler taking each lane out of a register.
inline void keepInMemory() noexcept
{
    asm volatile ("" ::: "memory");
}

// Where a chunk's step k keeps its four lanes, so that four vectors of Ops
// read back hold lane j of consecutive steps after one 4x4 transposition in
// each half: eight lanes pair step k with step k + 4.
template <typename Ops>
constexpr int laneSlot (int k) noexcept
{
    return Ops::width == 8 ? (k & 3) * 8 + (k >> 2) * 4 : 4 * k;
}

// Where sample k's two channels sit once interleaved by unpackLo and unpackHi.
template <typename Ops>
constexpr int pairSlot (int k) noexcept
{
    return Ops::width == 8 ? (k & 1) * 2 + ((k >> 1) & 1) * 8 + (k >> 2) * 4 : 2 * k;
}

// Lane j of the chunk's steps, for j = 0 to 3, from the slots of laneSlot:
// one vector of Ops each, `group` counting vectors along the chunk.
template <typename Ops>
struct ChunkLanes
{
    typename Ops::V lane[4];

    static ChunkLanes read (const float* slots, int group) noexcept
    {
        using V = typename Ops::V;
        constexpr int w = Ops::width;
        const V r0 = Ops::load (slots + (4 * group) * w), r1 = Ops::load (slots + (4 * group + 1) * w);
        const V r2 = Ops::load (slots + (4 * group + 2) * w), r3 = Ops::load (slots + (4 * group + 3) * w);
        const V t0 = Ops::unpackLo (r0, r1), t1 = Ops::unpackLo (r2, r3);
        const V t2 = Ops::unpackHi (r0, r1), t3 = Ops::unpackHi (r2, r3);
        return { { Ops::template shuffle<0, 1, 0, 1> (t0, t1), Ops::template shuffle<2, 3, 2, 3> (t0, t1),
                   Ops::template shuffle<0, 1, 0, 1> (t2, t3), Ops::template shuffle<2, 3, 2, 3> (t2, t3) } };
    }
};
} // namespace vectorkernels
