/*
 * Crossfades between the processed signal and a delayed copy of the input. For each section the
 * order is setBypassed, pushDry, in-place processing, then mix with the same sample count. The
 * bypass state must not change between pushDry and mix, because pushDry skips filling the dry
 * section when it expects it to go unheard. fadePosition carries the fade across sections, so a
 * change of direction midway continues from the level reached.
 */
#include "BypassFader.h"

#include <algorithm>

// Both buffers get at least one sample and the fade at least one step, which keeps the division by
// fadeLength valid. At 48000 Hz the fade is 48000 * 0.005 = 240 samples.
void BypassFader::prepare (double sampleRate, int channels, int maxBlockSize, int latencySamples)
{
    const int numChannels = juce::jlimit (1, 2, channels);
    delay = std::max (0, latencySamples);
    fadeLength = std::max (1, juce::roundToInt (sampleRate * fadeSeconds));

    delayLine.setSize (numChannels, std::max (1, delay));
    delayLine.clear();
    drySection.setSize (numChannels, std::max (1, maxBlockSize));
    drySection.clear();
    writePosition = 0;

    fadePosition = 0;
    freshStart = true;
}

int BypassFader::usableChannels (int channels) const noexcept
{
    return juce::jlimit (0, drySection.getNumChannels(), channels);
}

int BypassFader::usableSamples (int samples) const noexcept
{
    // Sections must not exceed the maxBlockSize given to prepare().
    jassert (samples <= drySection.getNumSamples());
    return juce::jlimit (0, drySection.getNumSamples(), samples);
}

void BypassFader::pushDry (const float* const* channelData, int channels, int samples) noexcept
{
    const int numChannels = usableChannels (channels);
    const int numSamples = usableSamples (samples);
    // While the processed signal plays alone the dry section goes unheard: only the line moves on.
    const bool heard = bypassed || fadePosition != 0;

    if (delay == 0)
    {
        if (heard)
            for (int c = 0; c < numChannels; ++c)
                drySection.copyFrom (c, 0, channelData[c], numSamples);
        return;
    }

    // A section at least as long as the delay is three copies: the line's
    // samples (oldest first), the section's head, and its tail as the new line.
    if (numSamples >= delay)
    {
        // With delay 4, writePosition 1 and 6 samples, older is 3: line[1..3] then line[0] fill
        // out[0..3], in[0..1] fill out[4..5], and in[2..5] become the new line, oldest at 0.
        const int older = delay - writePosition;
        for (int c = 0; c < numChannels; ++c)
        {
            const float* in = channelData[c];
            float* line = delayLine.getWritePointer (c);
            if (heard)
            {
                float* out = drySection.getWritePointer (c);
                std::copy (line + writePosition, line + delay, out);
                std::copy (line, line + writePosition, out + older);
                std::copy (in, in + numSamples - delay, out + delay);
            }
            std::copy (in + numSamples - delay, in + numSamples, line);
        }
        writePosition = 0;
        return;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const float* in = channelData[c];
        float* line = delayLine.getWritePointer (c);
        float* out = drySection.getWritePointer (c);
        int position = writePosition;

        for (int i = 0; i < numSamples; ++i)
        {
            // Read before overwritten: the slot holds the sample from exactly delay samples ago.
            out[i] = line[position];
            line[position] = in[i];

            if (++position == delay)
                position = 0;
        }
    }

    writePosition = (writePosition + numSamples) % delay;
}

void BypassFader::mix (float* const* channelData, int channels, int samples) noexcept
{
    const int numChannels = usableChannels (channels);
    const int numSamples = usableSamples (samples);
    const int target = bypassed ? fadeLength : 0;

    // After a reset there is no earlier output to fade from.
    if (freshStart && numSamples > 0)
    {
        // Jumps straight to the end of the fade. An empty section does not use up the fresh start.
        fadePosition = target;
        freshStart = false;
    }

    if (fadePosition == target)
    {
        if (bypassed)
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::copy (channelData[c], drySection.getReadPointer (c), numSamples);
        return;
    }

    const int direction = bypassed ? 1 : -1;
    const float scale = 1.0f / static_cast<float> (fadeLength);
    int position = fadePosition;

    for (int c = 0; c < numChannels; ++c)
    {
        float* wet = channelData[c];
        const float* dry = drySection.getReadPointer (c);
        // Each channel starts from the same position, so both get the same gain at the same
        // sample.
        position = fadePosition;

        for (int i = 0; i < numSamples; ++i)
        {
            if (position != target)
                position += direction;

            // At position 60 of 240 the result is three quarters processed and one quarter dry.
            wet[i] += static_cast<float> (position) * scale * (dry[i] - wet[i]);
        }
    }

    fadePosition = position;
}
