/*
 * Each section gets its coefficients from design() and then filters one sample per process() call,
 * carrying its memory to the next; reset() clears that memory and keeps the coefficients.
 */
#pragma once

// Trapezoidal (topology-preserving) filter sections shared by the engine's stages.

struct SvfHighPass
{
    // 1 / 0.7071: Butterworth-like damping, deliberately not sqrt(2).
    static constexpr float damping = 1.4142271f;

    // With these defaults and cleared state, process() returns its input unchanged until design()
    // runs.
    float g = 0.0f, k = damping, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;

    void design (double cutoffHz, double sampleRate) noexcept;
    void reset() noexcept { ic1 = ic2 = 0.0f; }

    float process (float x) noexcept
    {
        const float d = x - ic2;
        const float bp = a1 * ic1 + a2 * d;
        const float lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * bp - ic1;
        ic2 = 2.0f * lp - ic2;
        // The high-pass is what remains once the damped band-pass and the low-pass are taken out.
        return x - k * bp - lp;
    }
};

struct OnePoleLowPass
{
    // At 0 the output holds at s, so an undesigned section is silent after reset().
    float G = 0.0f;
    float s = 0.0f;

    void design (double cutoffHz, double sampleRate) noexcept;
    void reset() noexcept { s = 0.0f; }

    float process (float x) noexcept
    {
        const float v = (x - s) * G;
        const float lp = v + s;
        s = lp + v;
        return lp;
    }
};
