#pragma once

#include "ExitCodes.h"
#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{
inline constexpr double minSampleRate = 8000.0;
inline constexpr double maxSampleRate = 384000.0;

// WAV, AIFF, FLAC and Ogg Vorbis, recognised by content rather than by name.
class InputFormats
{
public:
    InputFormats();

    // Opens an input and checks that the renderer can take it.
    Outcome open (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader);

private:
    juce::AudioFormatManager manager;
};

// The writable format a reader's file corresponds to; Ogg Vorbis maps to WAV.
FileFormat nativeFormatOf (const juce::AudioFormatReader& reader);
} // namespace render
