#pragma once

#include <atomic>

// The levels the engine publishes once per block for the editor's meters.
// One writer (the audio thread); the editor's timer reads them, and a plug-in
// format that reports gain reduction to its host takes its own peak.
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

        raise (reductionDb, blockReductionDb);
        raise (hostReductionDb, blockReductionDb);
    }

    float getInputPeak() const noexcept { return inputPeak.load(); }
    float getOutputPeak() const noexcept { return outputPeak.load(); }

    // The largest gain reduction in dB since it was last taken.
    float getGainReductionDb() const noexcept { return reductionDb.load(); }

    // The same, starting the next period at 0 dB: the reader's once per tick.
    float takeGainReductionDb() noexcept { return reductionDb.exchange (0.0f); }

    // The host's own period, apart from the editor's, so neither steals the other's peaks.
    float takeHostGainReductionDb() noexcept { return hostReductionDb.exchange (0.0f); }

private:
    static void raise (std::atomic<float>& peak, float value) noexcept
    {
        float current = peak.load();
        while (value > current && ! peak.compare_exchange_weak (current, value))
        {
        }
    }

    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }, reductionDb { 0.0f }, hostReductionDb { 0.0f };
};
