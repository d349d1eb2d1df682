/*
 * Opens an input and chooses its reader by the first bytes of the content, not by the file
 * extension. InputFormats::open turns away whatever is not a regular file, then follows one of
 * three routes: PCM headers are read and checked before a decoder is made, while FLAC and Ogg go
 * to their own openers, which explain failures through `problem`. Readers from all routes must
 * pass checkChannelsAndRate. For PCM, the length is limited to the frames the file really holds,
 * and a text describes what is missing.
 */
#include "InputFile.h"

#include "InputFileDecoders.h"
#include "InputFileHeader.h"
#include "FileChecks.h"

#include "common/NativeName.h"

#include <cmath>
#include <cstring>

namespace render
{
namespace
{
enum class Container { pcm, flac, ogg, unknown };

Container containerOf (juce::InputStream& stream)
{
    char magic[4] {};
    stream.setPosition (0);
    const bool complete = stream.read (magic, 4) == 4;
    // Rewound after the look at the first bytes, so the chosen reader starts at the beginning.
    stream.setPosition (0);

    const auto is = [&magic] (const char* text) { return std::memcmp (magic, text, 4) == 0; };

    if (! complete)
        return Container::unknown;
    if (is ("RIFF") || is ("RF64") || is ("FORM"))
        return Container::pcm;
    // libFLAC skips an ID3v2 tag in front of the stream.
    if (is ("fLaC") || std::memcmp (magic, "ID3", 3) == 0)
        return Container::flac;
    if (is ("OggS"))
        return Container::ogg;
    return Container::unknown;
}
} // namespace

InputFormats::InputFormats() = default;

Outcome checkChannelsAndRate (juce::int64 channels, double sampleRate, const juce::String& shown)
{
    if (channels < 1)
        return Outcome::input (shown + ": has no audio channels");

    if (channels > 2)
        return Outcome::input (shown + ": has " + juce::String (channels)
                               + " channels; only mono and stereo files can be rendered");

    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The message rounds to a whole number only below 1e15, because a huge or infinite rate would
    // not fit the integer.
    if (! (sampleRate >= minSampleRate && sampleRate <= maxSampleRate))
        return Outcome::input (shown + ": sample rate "
                               + (std::abs (sampleRate) < 1.0e15 ? juce::String (static_cast<juce::int64> (std::round (sampleRate)))
                                                                 : juce::String (sampleRate))
                               + " Hz is outside 8000 to 384000 Hz");

    return Outcome::success();
}

juce::String describeDuration (juce::int64 frames, double sampleRate)
{
    // The rate must be above zero. 59.9 seconds give "59.9 s", 125 give "2 min 05 s", and 7500
    // make 125 minutes, shown as "2 h 05 min"; from one minute on, fractions are cut off, not
    // rounded.
    const double seconds = static_cast<double> (frames) / sampleRate;

    if (seconds < 60.0)
        return juce::String (seconds, 1) + " s";

    const auto minutes = static_cast<juce::int64> (seconds / 60.0);

    if (minutes < 60)
        return juce::String (minutes) + " min " + juce::String (static_cast<int> (seconds) % 60).paddedLeft ('0', 2) + " s";

    return juce::String (minutes / 60) + " h " + juce::String (minutes % 60).paddedLeft ('0', 2) + " min";
}

Outcome InputFormats::open (const juce::File& file, std::unique_ptr<InputReader>& reader)
{
    const auto shown = file.getFullPathName();
    // Emptied first, so a reader from an earlier call cannot pass for this file's when an early
    // return follows.
    reader.reset();

    if (! pathExists (file))
        return Outcome::input (shown + ": no such file");

    // A folder would fail the next test too; asking here gives it a clearer message.
    if (isFolder (file))
        return Outcome::input (shown + ": is a folder");

    // Must come before the stream is created, since opening a pipe that has no writer would block.
    if (! isRegularFile (file))
        return Outcome::input (shown + ": is not a regular file");

    auto stream = NativeName::openable (file).createInputStream();
    if (stream == nullptr)
        return Outcome::input (shown + ": cannot be read");

    const auto notAudio = Outcome::input (shown + ": not an audio file (WAV, AIFF, FLAC or Ogg Vorbis)");
    // Taken now because the stream is moved into a reader further down, while framesHeld still
    // needs the size.
    const auto fileSize = stream->getTotalLength();
    juce::String problem;

    switch (containerOf (*stream))
    {
        case Container::pcm:
        {
            const auto header = readPcmHeader (*stream);
            if (! header.has_value())
                return notAudio;

            if (auto outcome = checkPcmHeader (*header, shown); ! outcome.ok())
                return outcome;

            if (header->isFloat && header->bitsPerSample == 64)
            {
                // Two channels of 8-byte samples make 16 bytes a frame, so 1600 data bytes claim
                // 100 frames. A negative dataBytes makes no claim: the frames held stand in for it
                // and no shortfall arises.
                const auto frameBytes = header->channels * 8;
                const auto held = framesHeld (*header, fileSize);
                const auto claimed = header->dataBytes >= 0 ? header->dataBytes / frameBytes : held;

                if (header->dataStart < 0)
                    return notAudio;

                juce::String shortfall;
                if (held < claimed)
                    shortfall = "the header claims " + juce::String (claimed) + " frames ("
                                + describeDuration (claimed, header->sampleRate) + "), the file holds "
                                + juce::String (held) + " (" + describeDuration (held, header->sampleRate) + ")";

                // This reader gets the layout straight from the parsed header; the JUCE formats
                // below are not involved.
                reader = makeFloat64WavReader (std::move (stream), header->sampleRate, static_cast<int> (header->channels),
                                               header->dataStart, std::min (claimed, held), shortfall);
                break;
            }

            // The casts give both branches one common type, without which the conditional would
            // not compile.
            auto& format = header->container == PcmHeader::Container::aiff ? static_cast<juce::AudioFormat&> (aiff)
                                                                          : static_cast<juce::AudioFormat&> (wav);
            // createReaderFor takes over the released stream, and the `true` makes it delete the
            // stream when it fails, so nothing leaks on the null path.
            std::unique_ptr<juce::AudioFormatReader> source (format.createReaderFor (withoutMetadata (std::move (stream), *header).release(), true));
            if (source == nullptr)
                return notAudio;

            // What the decoder will read with, which must be what was checked.
            if (static_cast<juce::int64> (source->numChannels) != header->channels
                || static_cast<juce::int64> (source->bitsPerSample) != header->bitsPerSample
                || source->usesFloatingPointData != header->isFloat)
                return Outcome::input (shown + ": the format fields contradict each other");

            const auto claimed = source->lengthInSamples;
            const auto held = framesHeld (*header, fileSize);

            if (claimed < 0)
                return Outcome::input (shown + ": has no valid length");

            // A claim of 0 frames passes, as an empty file is not an error here; a claim with no
            // data behind it is. With 1000 claimed and 600 held, the reader gets 600 frames and a
            // shortfall text.
            if (claimed > 0 && held == 0)
                return Outcome::input (shown + ": the header claims " + juce::String (claimed)
                                       + " frames but the file holds no audio data");

            juce::String shortfall;
            if (held < claimed)
                shortfall = "the header claims " + juce::String (claimed) + " frames ("
                            + describeDuration (claimed, source->sampleRate) + "), the file holds "
                            + juce::String (held) + " (" + describeDuration (held, source->sampleRate) + ")";

            reader = makePcmReader (std::move (source), std::min (claimed, held), shortfall);
            break;
        }

        case Container::flac:
            reader = openFlac (std::move (stream), problem);
            break;

        case Container::ogg:
            reader = openVorbis (std::move (stream), problem);
            break;

        case Container::unknown:
            break;
    }

    // Tested before the null reader, so a specific reason wins over the general "not an audio
    // file".
    if (problem.isNotEmpty())
        return Outcome::input (shown + ": " + problem);

    // Still empty when the container is unknown, or when an opener returned nothing and gave no
    // reason.
    if (reader == nullptr)
        return notAudio;

    if (auto outcome = checkChannelsAndRate (reader->numChannels, reader->sampleRate, shown); ! outcome.ok())
    {
        // Released so that the caller does not receive a reader along with an error.
        reader.reset();
        return outcome;
    }

    return Outcome::success();
}

FileFormat nativeFormatOf (const juce::AudioFormatReader& reader)
{
    // Goes by the start of the reader's format name; whatever begins with neither AIFF nor FLAC
    // counts as WAV, and there is no case for Ogg.
    const auto name = reader.getFormatName();

    if (name.startsWithIgnoreCase ("AIFF"))
        return FileFormat::aiff;

    if (name.startsWithIgnoreCase ("FLAC"))
        return FileFormat::flac;

    return FileFormat::wav;
}
} // namespace render
