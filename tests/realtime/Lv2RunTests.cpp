/*
 * Plays the host to the plug-in, once in mono and once in stereo, and expects no allocation,
 * deallocation or lock during its audio callback. Ports are connected once, before activation, to
 * memory the test owns, and from then on the test steers the plug-in by writing there before each
 * block. The counters are cleared after this setup and read when the last block is done.
 */
#include "AudioThreadProbe.h"

#include "Lv2Plugin.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
// run() as a host calls it: control ports moving every block (to values out
// of range and to NaN), the bypass switched in and out, and block lengths
// from 0 to far beyond the announced maximum, mono and stereo.
TEST (Lv2Run, NeitherAllocatesNorLocks)
{
    for (const int channels : { 1, 2 })
    {
        Lv2Plugin plugin (channels, 48000.0, 64, nullptr);
        const auto& layout = plugin.getLayout();
        std::vector<float> controls (layout.getNumParameters(), 0.0f);
        std::vector<float> extra (5, 0.0f);
        constexpr int longest = 5000;
        // Buffers 0 and 1 are inputs, 2 and 3 outputs, so mono uses 0 and 2. Each must hold the
        // longest block.
        std::vector<std::vector<float>> audio (4, std::vector<float> (longest, 0.1f));
        for (uint32_t i = 0; i < layout.getNumParameters(); ++i)
            plugin.connect (layout.control (static_cast<int> (i)), &controls[i]);
        for (uint32_t i = 0; i < 5; ++i)
            plugin.connect (layout.enabled() + i, &extra[i]);
        for (int c = 0; c < channels; ++c)
        {
            plugin.connect (layout.audioIn (c), audio[static_cast<size_t> (c)].data());
            plugin.connect (layout.audioOut (c), audio[static_cast<size_t> (2 + c)].data());
        }
        plugin.activate();

        const int lengths[] = { 0, 1, 64, 17, 1000, longest, 63, 65, 2 };
        probe::resetCounts();
        for (int round = 0; round < 8; ++round)
        {
            for (const int length : lengths)
            {
                // Values span -20 to 119: round 0, length 64, i = 1 gives 71 - 20 = 51.
                for (size_t i = 0; i < controls.size(); ++i)
                    controls[i] = static_cast<float> ((round * 31 + length + static_cast<int> (i) * 7) % 140) - 20.0f;
                // Lasts for round 3 only, since the loop above rewrites every control before each
                // block.
                if (round == 3)
                    controls[1] = std::numeric_limits<float>::quiet_NaN();
                extra[0] = (round + length) % 3 == 0 ? 0.0f : 1.0f;

                // Lives to the end of the loop body, so it spans run() but not the writes above.
                const probe::AudioThreadScope audioThread;
                plugin.run (static_cast<uint32_t> (length));
            }
        }
        const auto counts = probe::counts();
        EXPECT_EQ (counts.allocations, 0u) << channels << " channels";
        EXPECT_EQ (counts.deallocations, 0u) << channels << " channels";
        EXPECT_EQ (counts.locks, 0u) << channels << " channels";
    }
}
} // namespace
