#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A host's bypass: the input, delayed by the reported latency so the timing
// does not jump, crossfaded against the processed signal so nothing clicks.
// Everything is sized in prepare(); the audio-thread calls never allocate.
class BypassFader
{
public:
    static constexpr double fadeSeconds = 0.005;

    void prepare (double sampleRate, int channels, int maxBlockSize, int latencySamples);

    // Which way the current section fades; called on the audio thread.
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed = shouldBeBypassed; }

    // Takes the section's input before it is processed in place.
    void pushDry (const float* const* channelData, int channels, int samples) noexcept;

    // Blends the processed section with the dry signal taken by pushDry.
    void mix (float* const* channelData, int channels, int samples) noexcept;

    int getFadeLength() const noexcept { return fadeLength; }
    float getDryAmount() const noexcept { return static_cast<float> (fadePosition) / static_cast<float> (fadeLength); }

private:
    juce::AudioBuffer<float> delayLine;
    juce::AudioBuffer<float> drySection;
    int delay = 0;
    int writePosition = 0;
    int fadeLength = 1;
    int fadePosition = 0; // 0: processed only, fadeLength: dry only
    bool freshStart = true;
    bool bypassed = false;

    int usableChannels (int channels) const noexcept;
    int usableSamples (int samples) const noexcept;
};
