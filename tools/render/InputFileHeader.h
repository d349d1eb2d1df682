#pragma once

#include "ExitCodes.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace render
{
// The fields of a WAV (RIFF, RF64) or AIFF (AIFF, AIFC) header as written,
// found by walking its chunks the way the decoder walks them once its
// metadata is hidden (withoutMetadata). Read before the
// decoder sees the file, so a field it cannot take is refused with a clear
// message instead of being read with.
struct PcmHeader
{
    enum class Container { wav, aiff };

    Container container = Container::wav;
    juce::uint32 encoding = 0;     // WAV format tag (sub-format for WAVE_FORMAT_EXTENSIBLE), AIFC compression
    bool isFloat = false;
    bool knownEncoding = false;
    juce::int64 channels = -1;     // -1 while no format chunk was found
    juce::int64 bitsPerSample = 0;
    juce::int64 blockAlign = 0;    // bytes per frame as written (WAV); AIFF has none of its own
    double sampleRate = 0.0;
    juce::int64 dataStart = -1;    // file position of the first frame; -1 without a data chunk
    juce::int64 dataBytes = -1;    // the data chunk's stated size (WAV, RF64); -1 where unknown
    juce::String impossible;       // why no file could be as the header says
    std::vector<juce::int64> metadataIds; // file positions of the other chunks' ids
};

// Nothing when the stream is neither WAV nor AIFF.
std::optional<PcmHeader> readPcmHeader (juce::InputStream& stream);

// Refuses bits per sample, block align, channel count, sample rate and
// encodings the renderer cannot read.
Outcome checkPcmHeader (const PcmHeader& header, const juce::String& shownName);

// The stream with every chunk but the format and the audio data hidden from
// the decoder. The renderer keeps no metadata, and JUCE's readers trust
// theirs: they allocate chunks at their stated size, loop over stated entry
// counts past the end of the file, and parse embedded XML.
std::unique_ptr<juce::InputStream> withoutMetadata (std::unique_ptr<juce::InputStream> stream, const PcmHeader& header);

// Whole frames between the start of the data and the end of the file.
juce::int64 framesHeld (const PcmHeader& header, juce::int64 fileSize);
} // namespace render
