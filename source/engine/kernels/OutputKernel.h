#pragma once

// The output stage's vector kernel: the output gain onto the host's channels.
// Include only from the instruction-set files (Sse2Kernels.cpp, Avx2Kernels.cpp),
// after their Ops type: see VectorMaths.h.

#include "KernelJobs.h"

namespace vectorkernels
{
// Output gain, the largest magnitude and a check for non-finite samples.
template <typename Q>
inline bool output (const OutputJob& job) noexcept
{
    using V = typename Q::V;
    const int n = job.samples;
    V nonFinite = Q::zero(), most = Q::zero();
    float nonFiniteTail = 0.0f, mostTail = *job.outputMax;

    for (int c = 0; c < job.channels; ++c)
    {
        const float* src = job.src[c];
        float* dst = job.dst[c];
        int i = 0;

        for (; i + Q::width <= n; i += Q::width)
        {
            const V gain = job.ramp != nullptr ? Q::load (job.ramp + i) : Q::set1 (job.gain);
            const V y = Q::mul (gain, Q::load (src + i));
            Q::store (dst + i, y);
            nonFinite = Q::add (nonFinite, Q::sub (y, y));
            most = Q::max (most, Q::abs (y));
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

    const float vectorMost = Q::largest (most);
    *job.outputMax = mostTail < vectorMost ? vectorMost : mostTail;
    return nonFiniteTail == 0.0f && ! Q::anyNonZero (nonFinite);
}
} // namespace vectorkernels
