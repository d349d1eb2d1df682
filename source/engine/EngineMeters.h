#pragma once

#include <atomic>

// The levels the engine publishes once per block for the editor's meters.
// One writer (the audio thread), one reader (the editor's timer).
class EngineMeters
{
public:
    // The block's input and output peaks replace the last ones; the gain
    // reduction's peak is kept until the reader takes it.
    void publish (float blockInputPeak, float blockOutputPeak, float blockReductionDb) noexcept
    {
        // One writer: plain stores, no locked exchange.
        inputPeak.store (blockInputPeak, std::memory_order_relaxed);
        outputPeak.store (blockOutputPeak, std::memory_order_relaxed);

        float current = reductionDb.load();
        while (blockReductionDb > current && ! reductionDb.compare_exchange_weak (current, blockReductionDb))
        {
        }
    }

    float getInputPeak() const noexcept { return inputPeak.load(); }
    float getOutputPeak() const noexcept { return outputPeak.load(); }

    // The largest gain reduction in dB since it was last taken.
    float getGainReductionDb() const noexcept { return reductionDb.load(); }

    // The same, starting the next period at 0 dB: the reader's once per tick.
    float takeGainReductionDb() noexcept { return reductionDb.exchange (0.0f); }

private:
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }, reductionDb { 0.0f };
};
