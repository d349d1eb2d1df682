#pragma once

// The output stage's vector kernel: the output gain onto the host's channels.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"

namespace vectorkernels
{
// Output gain, the largest magnitude and a check for non-finite samples. With
// magnitudeBits, Q keeps the largest magnitude as the largest bit pattern of
// |y| (maxMagnitudeBits, largestMagnitudeBits), which orders finite values as
// floats do and puts Inf and NaN above them all: the maximum is the check.
template <typename Q, bool magnitudeBits = false>
inline bool output (const OutputJob& job) noexcept
{
    using V = typename Q::V;
    const int n = job.samples;
    V nonFinite = Q::zero(), most = Q::zero();
    float nonFiniteTail = 0.0f, mostTail = *job.outputMax;

    auto take = [&] (float* dst, V y) noexcept
    {
        Q::store (dst, y);
        if constexpr (magnitudeBits)
        {
            most = Q::maxMagnitudeBits (most, y);
        }
        else
        {
            nonFinite = Q::add (nonFinite, Q::sub (y, y));
            most = Q::max (most, Q::abs (y));
        }
    };

    int from = 0, firstChannel = 0; // where the channels' own loops start
    if (job.channels == 2 && job.ramp == nullptr)
    {
        // The usual block: both channels in one loop, one set-up.
        const V gain = Q::set1 (job.gain);
        const float* srcA = job.src[0];
        const float* srcB = job.src[1];
        float* dstA = job.dst[0];
        float* dstB = job.dst[1];
        int i = 0;
        for (; i + Q::width <= n; i += Q::width)
        {
            take (dstA + i, Q::mul (gain, Q::load (srcA + i)));
            take (dstB + i, Q::mul (gain, Q::load (srcB + i)));
        }
        from = i;
        firstChannel = i == n ? 2 : 0;
    }

    for (int c = firstChannel; c < job.channels; ++c)
    {
        const float* src = job.src[c];
        float* dst = job.dst[c];
        int i = from;

        if (job.ramp != nullptr)
        {
            for (; i + Q::width <= n; i += Q::width)
                take (dst + i, Q::mul (Q::load (job.ramp + i), Q::load (src + i)));
        }
        else
        {
            const V gain = Q::set1 (job.gain);
            for (; i + 2 * Q::width <= n; i += 2 * Q::width)
            {
                take (dst + i, Q::mul (gain, Q::load (src + i)));
                take (dst + i + Q::width, Q::mul (gain, Q::load (src + i + Q::width)));
            }
            for (; i + Q::width <= n; i += Q::width)
                take (dst + i, Q::mul (gain, Q::load (src + i)));
        }

        for (; i < n; ++i)
        {
            const float y = (job.ramp != nullptr ? job.ramp[i] : job.gain) * src[i];
            const float magnitude = y < 0.0f ? -y : y;
            dst[i] = y;
            nonFiniteTail += y - y;
            mostTail = mostTail < magnitude ? magnitude : mostTail;
        }
    }

    if constexpr (magnitudeBits)
    {
        const float vectorMost = Q::largestMagnitudeBits (most);
        const bool finite = vectorMost <= 3.402823466e38f; // false for Inf and NaN
        *job.outputMax = mostTail < vectorMost ? vectorMost : mostTail;
        return nonFiniteTail == 0.0f && finite;
    }
    else
    {
        const float vectorMost = Q::largest (most);
        *job.outputMax = mostTail < vectorMost ? vectorMost : mostTail;
        return nonFiniteTail == 0.0f && ! Q::anyNonZero (nonFinite);
    }
}
} // namespace vectorkernels
