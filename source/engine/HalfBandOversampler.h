#pragma once

#include "kernels/HalfBandFir.h"
#include "kernels/KernelDispatch.h"

#include <array>
#include <cstddef>
#include <vector>

// 4x up- and down-sampling by two half-band stages, with the coefficients
// juce::dsp::Oversampling designs for its standard equiripple setting and the
// same arithmetic, but in polyphase form: no delay-line shifting, and each
// branch runs over a whole block at once.
//
// The 4x signal is kept as four phases: phase p holds sample 4i + p at index
// i. up() fills the phases from input(); the caller writes the processed
// signal into the target phases; down() filters them into output().
//
// Every signal is a plane indexed at the base rate. Blocks follow each other
// along the planes, so the filters read the previous block's samples where it
// left them; only when the planes run out is the history moved back to their
// front, once every few blocks instead of after each one.
class HalfBandOversampler
{
public:
    static constexpr int maxChannels = 2;

    void prepare (int maxBlockSize);
    void reset() noexcept;

    // Kernel that runs each stage's branches; block lengths are rounded up to its chunk.
    void setBranchRunner (BranchRunner runner, int newChunk) noexcept;

    float* input (int channel) noexcept { return channels[(std::size_t) channel].input + position; }
    const float* upPhase (int channel, int phase) const noexcept { return channels[(std::size_t) channel].upPhase[(std::size_t) phase] + position; }
    float* targetPhase (int channel, int phase) noexcept { return channels[(std::size_t) channel].target[(std::size_t) phase] + position; }
    const float* output (int channel) const noexcept { return channels[(std::size_t) channel].output; }
    int getPosition() const noexcept { return position; }

    void up (int numChannels, int samples) noexcept;
    void down (int numChannels, int samples) noexcept;

    float getLatencyInSamples() const noexcept { return latency; }
    int getMaxBlockSize() const noexcept { return maxBlock; }

private:
    // A stretch of samples with room for the history its readers need in front.
    struct Plane
    {
        std::size_t offset = 0;
        int history = 0;
    };

    struct Channel
    {
        float* input = nullptr;
        float* evenUp2 = nullptr;               // stage 1 up, even 2x samples
        std::array<const float*, 4> upPhase {};
        std::array<float*, 4> target {};
        float* evenDown2 = nullptr;             // stage 2 down, even and odd 2x samples
        float* oddDown2 = nullptr;
        float* output = nullptr;
        std::array<float*, 2> upFir {};         // phases 0 and 2 of the 4x signal
        std::array<Plane, 8> planes {};         // the planes whose tails are kept
    };

    std::vector<float> storage;
    std::array<Channel, maxChannels> channels;
    // The first channel's; every channel's planes lie channelStride after the one before.
    HalfBandBranch stage1Up, stage2UpEven, stage2UpOdd, stage2DownEven, stage2DownOdd, stage1Down;
    BranchPass upPass, downPass;
    BranchRunner runBranches = runBranchPass<ScalarOps>;
    int chunk = 1;
    int maxBlock = 0;
    int position = 0;       // where this block starts along every plane but the output
    float latency = 0.0f;

    void advance (int samples) noexcept;
};

// Runs the oversampler's branches with the kernels of the given path.
void useVectorPath (HalfBandOversampler& oversampler, VectorPath path) noexcept;
