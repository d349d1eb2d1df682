#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A steady sine on both channels.
inline juce::AudioBuffer<float> makeTone (double sampleRate, double seconds, double hz, double levelDb)
{
    const int length = juce::roundToInt (sampleRate * seconds);
    const auto amplitude = static_cast<float> (juce::Decibels::decibelsToGain (levelDb));
    juce::AudioBuffer<float> audio (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto s = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));
        audio.setSample (0, i, s);
        audio.setSample (1, i, s);
    }
    return audio;
}

// Quiet and loud passages, different on the two channels, so that the gain
// cell attacks and releases and a swapped or dropped channel shows.
inline juce::AudioBuffer<float> makeProgramSignal (double sampleRate, double seconds)
{
    const int length = juce::roundToInt (sampleRate * seconds);
    const int passage = juce::roundToInt (sampleRate * 0.25);
    juce::AudioBuffer<float> audio (2, length);
    juce::Random random (20240611);

    for (int i = 0; i < length; ++i)
    {
        const bool loud = (i / passage) % 2 == 1;
        const double t = i / sampleRate;
        const auto tone = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
        const float left = (loud ? 0.5f : 0.03f) * (0.6f * tone + 0.4f * (2.0f * random.nextFloat() - 1.0f));
        const float right = (loud ? 0.35f : 0.05f) * (0.5f * (2.0f * random.nextFloat() - 1.0f))
                          + 0.1f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 3000.0 * t));
        audio.setSample (0, i, left);
        audio.setSample (1, i, right);
    }
    return audio;
}

// RMS level of the last second of one channel, in dB.
inline double rmsDb (const juce::AudioBuffer<float>& audio, int channel, double sampleRate)
{
    const int length = std::min (audio.getNumSamples(), juce::roundToInt (sampleRate));
    const int start = audio.getNumSamples() - length;
    const double rms = audio.getRMSLevel (channel, start, length);
    return rms > 1.0e-10 ? 20.0 * std::log10 (rms) : -200.0;
}
