#include "KernelJobs.h"

SideChainLanes makeSideChainLanes (const SvfHighPass* highPass, const SvfHighPass* sideChain, bool hpfOn, bool stereo) noexcept
{
    const SvfHighPass* sections[4] = { &sideChain[0], &sideChain[1], &highPass[0], &highPass[1] };
    // Lanes 2 and 3 run sample i while lanes 0 and 1 run sample i - 1: the first
    // step has no side-chain input yet and the last no new input.
    const bool runs[3][4] = { { false, false, hpfOn, hpfOn && stereo },
                              { true, stereo, hpfOn, hpfOn && stereo },
                              { true, stereo, false, false } };
    SideChainLanes lanes {};

    for (int step = 0; step < 3; ++step)
        for (int lane = 0; lane < 4; ++lane)
        {
            const SvfHighPass& s = *sections[lane];
            const bool on = runs[step][lane];
            auto& v = lanes.rows[step];
            // A held lane keeps its state and passes its input. The output's
            // weights are formed in double, then rounded once.
            const double a1 = s.a1, a2 = s.a2, a3 = s.a3, k = s.k;
            v[0][lane] = on ? 2.0f * s.a1 - 1.0f : 1.0f;
            v[1][lane] = on ? 2.0f * s.a2 : 0.0f;
            v[2][lane] = on ? 2.0f * s.a3 : 0.0f;
            v[3][lane] = on ? 0.0f : 1.0f;
            v[4][lane] = on ? (float) (1.0 - k * a2 - a3) : 0.0f;
            v[5][lane] = on ? (float) -(k * a1 + a2) : 0.0f;
        }

    return lanes;
}

// Formed in double: 1 - b in single precision would lose most of b's digits.
WarmthFold makeWarmthFold (float G) noexcept
{
    const float b = 2.0f * G;
    const double c = 1.0 - (double) b;
    return { G, b, (float) (1.0 - (double) G), (float) (1.0 - (c * c) * (c * c)),
             { (float) ((double) b * c * c * c), (float) ((double) b * c * c), (float) ((double) b * c), b } };
}

// Formed in double, as above.
ToneLanes makeToneLanes (const OnePoleLowPass& filter) noexcept
{
    const double b = 2.0 * (double) filter.G, c = 1.0 - b;
    return { { 1.0f, (float) c, (float) (c * c), (float) (c * c * c) },
             { 0.0f, (float) b, (float) (c * b), (float) (c * c * b) },
             { 0.0f, 0.0f, (float) b, (float) (c * b) },
             { 0.0f, 0.0f, 0.0f, (float) b },
             (float) b,
             (float) c };
}
