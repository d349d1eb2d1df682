#pragma once

// The editor's display ballistics of the engine's three published meter
// values, stepped once per frame tick: levels fall by 0.86 per tick, peaks
// hold for 45 ticks and then fall by 0.9 per tick, gain reduction rises at
// once and releases smoothly.
class MeterBallistics
{
public:
    static constexpr int peakHoldTicks = 45;
    static constexpr float levelDecay = 0.86f;
    static constexpr float peakDecay = 0.9f;

    // One tick: the linear input and output peaks and the gain reduction in
    // dB read from the engine. A value that is not finite counts as silence,
    // so one bad reading cannot stick in the display.
    void tick (float inputPeak, float outputPeak, float reductionDb) noexcept;

    float inputLevel() const noexcept { return input.level; }
    float inputPeak() const noexcept { return input.peak; }
    float outputLevel() const noexcept { return output.level; }
    float outputPeak() const noexcept { return output.peak; }
    float reductionDb() const noexcept { return reduction; }

private:
    // The decaying level and the held peak of one signal.
    struct Signal
    {
        float level = 0.0f, peak = 0.0f;
        int holdTicks = 0;

        void step (float sample) noexcept;
    };

    Signal input, output;
    float reduction = 0.0f;
};
