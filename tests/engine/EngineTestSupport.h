#pragma once

#include "engine/SornEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Helpers shared by the engine tests: driving the engine the way the audio
// callback does, test signals and level measurements.
namespace enginetest
{
using Signal = std::vector<std::vector<float>>;

inline float fromDb (float db) { return std::pow (10.0f, db * 0.05f); }
inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

// Hands the engine the record, as the audio callback does when the settings moved.
inline void applyParams (SornEngine& engine, const EngineParams& p)
{
    engine.setParameters (p);
}

// Record in which nothing but the oversampler touches the signal.
inline EngineParams transparentParams()
{
    EngineParams p;
    p.press = 0.0f;
    p.makeupDb = 0.0f;
    p.warmth = 0.0f;
    p.tone = 0.0f;
    p.mix = 1.0f;
    p.outputDb = 0.0f;
    p.hpfOn = false;
    return p;
}

// An engine prepared with the given record in place, so it starts without ramps.
inline void prepareWith (SornEngine& engine, const EngineParams& p, double rate, int channels, int block)
{
    engine.setParameters (p);
    engine.prepare (rate, channels, block);
}

inline std::vector<float> sine (double hz, float amplitude, int length, double rate)
{
    std::vector<float> s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
    return s;
}

// Runs the whole signal through the engine in blocks of the given length.
inline void run (SornEngine& engine, Signal& signal, int blockLength)
{
    const int channels = (int) signal.size();
    const int length = (int) signal[0].size();

    for (int start = 0; start < length; start += blockLength)
    {
        float* ptrs[2] = { signal[0].data() + start, channels > 1 ? signal[1].data() + start : nullptr };
        engine.process (ptrs, channels, std::min (blockLength, length - start));
    }
}

inline float peakOf (const std::vector<float>& s, int from, int to)
{
    float m = 0.0f;
    for (int i = from; i < to; ++i)
        m = std::max (m, std::abs (s[(size_t) i]));
    return m;
}

inline double rmsOf (const std::vector<float>& s, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) s[(size_t) i] * s[(size_t) i];
    return std::sqrt (sum / std::max (1, to - from));
}

// Gain in dB of the engine for a steady sine, measured over the last half of two seconds.
inline double sineGainDb (SornEngine& engine, double hz, float amplitude, double rate)
{
    const int length = (int) (rate * 2.0);
    Signal s { sine (hz, amplitude, length, rate) };
    const auto input = s[0];
    run (engine, s, engine.getMaxBlockSize());
    return toDb (rmsOf (s[0], length / 2, length) / rmsOf (input, length / 2, length));
}

// A vocal-like stereo test signal: voiced bursts with harmonics, gaps of
// silence, a hard transient, low rumble and noise; the right channel differs.
inline Signal vocalLike (int length, double rate, unsigned seed = 7)
{
    Signal s (2, std::vector<float> ((size_t) length));
    juce::Random rng ((juce::int64) seed);
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double syllable = std::max (0.0, std::sin (twoPi * 2.3 * t)) * (0.3 + 0.7 * std::abs (std::sin (twoPi * 0.37 * t)));
        const double pitch = 180.0 + 40.0 * std::sin (twoPi * 1.1 * t);
        double voiced = 0.0;
        for (int h = 1; h <= 6; ++h)
            voiced += std::sin (twoPi * pitch * h * t + h) / h;
        const double rumble = 0.08 * std::sin (twoPi * 40.0 * t);
        const double noise = 0.02 * (rng.nextDouble() * 2.0 - 1.0);
        const bool click = (i % (int) (rate * 0.7)) < 3;
        const double mono = 0.45 * syllable * voiced + rumble + noise + (click ? 0.9 : 0.0);
        s[0][(size_t) i] = (float) mono;
        s[1][(size_t) i] = (float) (0.7 * mono + 0.05 * std::sin (twoPi * 3100.0 * t) * syllable);
    }

    return s;
}
} // namespace enginetest
