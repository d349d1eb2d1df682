#pragma once

#include "InputFile.h"

namespace render
{
// A WAV or AIFF reader cut to `length` frames, with the note for the file's line.
std::unique_ptr<InputReader> makePcmReader (std::unique_ptr<juce::AudioFormatReader> source, juce::int64 length,
                                            const juce::String& shortfall);

// 64-bit float WAV, which JUCE's reader does not decode: the frames from the
// header's data start, `length` of them, narrowed to float.
std::unique_ptr<InputReader> makeFloat64WavReader (std::unique_ptr<juce::InputStream> stream, double sampleRate,
                                                   int channels, juce::int64 dataStart, juce::int64 length,
                                                   const juce::String& shortfall);

// Readers over the codec libraries that stop at the decoder's real end, at
// its first error, or when it stops making progress, instead of going on
// with silence up to the header's length. On failure they return nothing
// and say why in `problem`.
std::unique_ptr<InputReader> openFlac (std::unique_ptr<juce::InputStream> stream, juce::String& problem);
std::unique_ptr<InputReader> openVorbis (std::unique_ptr<juce::InputStream> stream, juce::String& problem);

// A codec reader over the stream once it has read the stream's head, else nothing.
template <typename Reader>
std::unique_ptr<InputReader> startReader (std::unique_ptr<juce::InputStream> stream, juce::String& problem)
{
    auto reader = std::make_unique<Reader> (stream.release());

    if (! reader->start (problem))
        return {};

    return reader;
}
} // namespace render
