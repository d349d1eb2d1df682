#pragma once

#include "ExitCodes.h"
#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{
inline constexpr double minSampleRate = 8000.0;
inline constexpr double maxSampleRate = 384000.0;

// A reader as the renderer takes it: its length is what the file really holds.
// A PCM file's length is cut to its data at opening; a compressed one's
// decoder may end, fail or stall before its header's length, and the reader
// then lowers lengthInSamples to what it delivered and says why.
class InputReader : public juce::AudioFormatReader
{
public:
    using juce::AudioFormatReader::AudioFormatReader;

    // Empty, or why the audio ends before the header's length, for the file's line.
    const juce::String& getShortfall() const noexcept { return shortfall; }

protected:
    juce::String shortfall;
};

// WAV, AIFF, FLAC and Ogg Vorbis, recognised by content rather than by name.
class InputFormats
{
public:
    InputFormats();

    // Opens an input and checks that the renderer can take it. Format fields
    // outside what the format allows are refused before any audio is read.
    Outcome open (const juce::File& file, std::unique_ptr<InputReader>& reader);

private:
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
};

// Mono or stereo, 8 kHz to 384 kHz.
Outcome checkChannelsAndRate (juce::int64 channels, double sampleRate, const juce::String& shownName);

// "2.5 s", "1 h 02 min": a length for messages.
juce::String describeDuration (juce::int64 frames, double sampleRate);

// The writable format a reader's file corresponds to; Ogg Vorbis maps to WAV.
FileFormat nativeFormatOf (const juce::AudioFormatReader& reader);
} // namespace render
