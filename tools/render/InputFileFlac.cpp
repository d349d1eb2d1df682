/*
 * Decodes FLAC through libFLAC one frame at a time and hands samples out as full-scale 32-bit
 * integers. start reads and checks the metadata and settles the length, and has to succeed before
 * readSamples is called. readSamples copies from the last decoded frame and asks decodeFrame for
 * another once that is used up. During each decoder call libFLAC calls back into the reader, and
 * the callbacks report only through members such as frame, frameLength, info and error. When
 * decoding ends early, stop lowers the length to the position reached and records the reason.
 */
#include "InputFileDecoders.h"

#include <FLAC/stream_decoder.h>

#include <limits>
#include <vector>

namespace render
{
namespace
{
// Calls of the decoder that neither deliver a frame nor take any input
// before it counts as stalled; metadata blocks and sync searches in its
// buffer need a few.
constexpr int maxIdleSteps = 1000;

const char* describeError (FLAC__StreamDecoderErrorStatus status)
{
    // There is no default label, so a status outside these five gets the general text below.
    switch (status)
    {
        case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:          return "lost sync";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:         return "bad frame header";
        case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "frame checksum mismatch";
        case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM: return "unparseable stream";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA:       return "bad metadata";
    }

    return "damaged data";
}

class FlacReader final : public InputReader
{
public:
    // The base class owns the stream and deletes it, which is why startReader passes a released
    // pointer.
    explicit FlacReader (juce::InputStream* stream) : InputReader (stream, "FLAC file") {}

    // This body runs before the base destructor frees input, so the stream outlives the decoder
    // whose callbacks use it.
    ~FlacReader() override
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    // False with an empty problem means that no stream header was found; the other failures fill
    // problem.
    bool start (juce::String& problem)
    {
        if (decoder == nullptr
            || FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback, lengthCallback,
                                                 eofCallback, writeCallback, metadataCallback, errorCallback, this)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        {
            problem = "the FLAC decoder cannot start";
            return false;
        }

        // The result is not looked at: metadataCallback and errorCallback leave what happened in
        // gotInfo and error.
        FLAC__stream_decoder_process_until_end_of_metadata (decoder);

        if (! gotInfo)
            return false; // no stream header: not a FLAC file

        if (error.isNotEmpty())
        {
            problem = "FLAC stream header: " + error;
            return false;
        }

        if (auto field = checkInfo(); field.isNotEmpty())
        {
            problem = "FLAC stream header: " + field;
            return false;
        }

        // These base class fields must be set before any frame is decoded, as takeFrame compares
        // each frame with numChannels.
        sampleRate = info.sample_rate;
        numChannels = info.channels;
        bitsPerSample = info.bits_per_sample;

        // In FLAC a total of 0 means the length is unknown, so the stream has to be decoded once
        // to count it.
        if (info.total_samples > 0)
        {
            lengthInSamples = static_cast<juce::int64> (info.total_samples);
            return true;
        }

        return measureLength (problem);
    }

    // Copies frame by frame until the request is met or the audio ends. A null channel pointer is
    // skipped.
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 startSample, int numSamples) override
    {
        if (startSample != position && ! moveTo (startSample))
            stop ("the decoder cannot seek");

        while (numSamples > 0)
        {
            // The order matters: a new frame is decoded only when the last one is used up and the
            // length is not yet reached, so audio past the known length is never asked for.
            if (ended || position >= lengthInSamples || (used == frameLength && ! decodeFrame()))
                break;

            // The smallest of what is wanted, what the frame still has and what the length allows.
            // With 1000 wanted and 4000 of 4096 used, 96 are copied now and 904 come from the next
            // frame.
            const auto count = static_cast<int> (std::min<juce::int64> ({ numSamples, frameLength - used,
                                                                          lengthInSamples - position }));

            // Destinations beyond the file's channels repeat the last one, so a mono file fills
            // both sides of a stereo request.
            for (int c = 0; c < numDest; ++c)
                if (dest[c] != nullptr)
                    std::copy_n (frame[static_cast<size_t> (std::min (c, static_cast<int> (numChannels) - 1))].data() + used,
                                 count, dest[c] + offset);

            used += count;
            position += count;
            offset += count;
            numSamples -= count;
        }

        // Whatever was not delivered becomes silence. The read still succeeds; an early end shows
        // in lengthInSamples and shortfall instead.
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr && numSamples > 0)
                std::fill_n (dest[c] + offset, numSamples, 0);

        return true;
    }

private:
    // Null if libFLAC could not allocate it, which start checks before use.
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    FLAC__StreamMetadata_StreamInfo info {};
    bool gotInfo = false;
    juce::String error;                  // the decoder's first complaint
    std::vector<std::vector<int>> frame; // the last decoded frame, full scale 32-bit
    // Samples in the last frame and how many of them are consumed; equal values, as at the start,
    // mean that a new frame is needed.
    juce::int64 frameLength = 0, used = 0;
    juce::int64 position = 0;            // frame of the file the next sample comes from
    bool ended = false;

    // Returns the first field that is out of range as text, or nothing if all are acceptable.
    juce::String checkInfo() const
    {
        if (info.channels < 1 || info.channels > 8)
            return juce::String (info.channels) + " channels is outside 1 to 8";
        if (info.bits_per_sample < 4 || info.bits_per_sample > 32)
            return juce::String (info.bits_per_sample) + " bits per sample is outside 4 to 32";
        if (info.sample_rate == 0)
            return "sample rate 0 Hz";
        if (info.max_blocksize < 16 || info.min_blocksize > info.max_blocksize)
            return "block sizes " + juce::String (info.min_blocksize) + " to " + juce::String (info.max_blocksize)
                   + " are outside 16 to 65535";
        return {};
    }

    // Stops at the decoder's end: the length becomes what it delivered.
    void stop (const juce::String& why)
    {
        ended = true;

        if (position < lengthInSamples)
        {
            // The maximum value marks a length still being measured. There is then no claim to
            // compare with, and reaching the end is normal, so only a decoder error is noted.
            if (lengthInSamples != std::numeric_limits<juce::int64>::max())
                shortfall = why + " at " + describeDuration (position, sampleRate) + " of the "
                            + describeDuration (lengthInSamples, sampleRate) + " the header claims";
            else if (error.isNotEmpty())
                shortfall = why + " at " + describeDuration (position, sampleRate);

            // Comes last, because the text above still needs the old length.
            lengthInSamples = position;
        }
    }

    // Runs the decoder until takeFrame has filled a frame, or calls stop. True means that
    // frameLength is above 0 and used is 0.
    bool decodeFrame()
    {
        frameLength = used = 0;

        for (int idle = 0; ! ended && frameLength == 0;)
        {
            const auto before = input->getPosition();
            const bool ok = FLAC__stream_decoder_process_single (decoder);
            const auto state = FLAC__stream_decoder_get_state (decoder);

            // Errors come first, so a frame delivered in the same call as an error is not used.
            // States from END_OF_STREAM upwards are the end and the decoder's failures.
            if (error.isNotEmpty())
                stop ("decoder error (" + error + ")");
            else if (frameLength > 0)
                break;
            else if (! ok || state >= FLAC__STREAM_DECODER_END_OF_STREAM)
                stop ("the decoder ended");
            else if (input->getPosition() != before)
                idle = 0;
            else if (++idle >= maxIdleSteps)
                stop ("the decoder made no progress");
        }

        return ! ended;
    }

    // Goes forward by decoding and discarding, and backward by starting again from the top. From
    // 10000 to 5000 with frames of 4096, it skips one whole frame and 904 samples of the next.
    bool moveTo (juce::int64 target)
    {
        if (target < position)
        {
            // Decoder and stream must return to the start together, or the decoder would parse
            // from the middle of the file.
            if (! FLAC__stream_decoder_reset (decoder) || ! input->setPosition (0))
                return false;

            FLAC__stream_decoder_process_until_end_of_metadata (decoder);
            position = 0;
            frameLength = used = 0;
        }

        while (position < target && ! ended)
        {
            if (used == frameLength && ! decodeFrame())
                break;

            const auto skip = std::min (frameLength - used, target - position);
            used += skip;
            position += skip;
        }

        // False if the audio ended before the target.
        return position == target;
    }

    // A stream header without a length: decode once to find it.
    bool measureLength (juce::String& problem)
    {
        // Stands for "unknown" while counting; stop recognises it and replaces it with the real
        // count.
        lengthInSamples = std::numeric_limits<juce::int64>::max();

        while (decodeFrame())
        {
            // Each frame is only counted and marked as consumed. Three frames of 4096 followed by
            // a checksum error give a length of 12288 and a shortfall note.
            position += frameLength;
            used = frameLength;
        }

        const auto measured = position;
        const auto note = shortfall;

        if (! FLAC__stream_decoder_reset (decoder) || ! input->setPosition (0))
        {
            problem = "the FLAC decoder cannot return to the start";
            return false;
        }

        FLAC__stream_decoder_process_until_end_of_metadata (decoder);
        lengthInSamples = measured;
        shortfall = note;
        position = frameLength = used = 0;
        // Without clearing these, decodeFrame would give up at once and writeCallback would abort
        // every frame. Reading then stops at the measured length, before it meets the same error
        // again.
        ended = false;
        error.clear();
        return true;
    }

    // Copies the decoder's buffers, which are valid only during the callback, and scales them to
    // 32 bits: at 16 bits a sample of 1 becomes 65536 and -1 becomes -65536.
    FLAC__StreamDecoderWriteStatus takeFrame (const FLAC__Frame& header, const FLAC__int32* const buffer[])
    {
        const auto channels = header.header.channels;
        const auto bits = header.header.bits_per_sample;

        // readSamples indexes the frame by the stream's channel count, so a frame with fewer
        // channels would be read out of bounds.
        if (channels != numChannels)
        {
            error = "a frame has " + juce::String (channels) + " channels in a " + juce::String (numChannels) + "-channel stream";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // Keeps the shift below between 0 and 28; a shift by 32 or more is undefined.
        if (bits < 4 || bits > 32)
        {
            error = "a frame has " + juce::String (bits) + " bits per sample";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        const auto length = static_cast<size_t> (header.header.blocksize);
        frame.resize (channels);

        for (size_t c = 0; c < channels; ++c)
        {
            // Buffers grow but never shrink, so frameLength, not the vector's size, tells how many
            // samples are valid.
            frame[c].resize (std::max (frame[c].size(), length));

            // As unsigned: shifting a negative value is undefined before C++20.
            for (size_t i = 0; i < length; ++i)
                frame[c][i] = static_cast<int> (static_cast<juce::uint32> (buffer[c][i]) << (32 - bits));
        }

        frameLength = static_cast<juce::int64> (length);
        used = 0;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // The pointer is the `this` that start gave to the decoder.
    static FlacReader& self (void* data) { return *static_cast<FlacReader*> (data); }

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
    {
        // The cap of 1 MiB makes the size fit the stream's int; the decoder asks again for the
        // rest.
        const auto wanted = static_cast<int> (std::min<size_t> (*bytes, 1 << 20));
        const auto got = wanted > 0 ? self (data).input->read (buffer, wanted) : 0;

        // A read error counts as the end of the stream too, and decodeFrame then turns it into an
        // early stop.
        if (got <= 0)
        {
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }

        *bytes = static_cast<size_t> (got);
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
    {
        // Checked before the cast, which would otherwise make a huge offset negative.
        return offset <= static_cast<FLAC__uint64> (std::numeric_limits<juce::int64>::max())
                       && self (data).input->setPosition (static_cast<juce::int64> (offset))
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
    {
        *offset = static_cast<FLAC__uint64> (self (data).input->getPosition());
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
    {
        const auto total = self (data).input->getTotalLength();
        // A negative total means that the stream does not know its length.
        if (total < 0)
            return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;

        *length = static_cast<FLAC__uint64> (total);
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* data)
    {
        return self (data).input->isExhausted();
    }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* data)
    {
        // A frame after a reported error is the decoder's stand-in silence.
        if (self (data).error.isNotEmpty())
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

        return self (data).takeFrame (*frame, buffer);
    }

    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
    {
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        {
            // Copied, because the metadata block belongs to the decoder.
            self (data).info = metadata->data.stream_info;
            self (data).gotInfo = true;
        }
    }

    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data)
    {
        // Only the first error is kept, so the message names where the trouble began.
        if (self (data).error.isEmpty())
            self (data).error = describeError (status);
    }
};
} // namespace

std::unique_ptr<InputReader> openFlac (std::unique_ptr<juce::InputStream> stream, juce::String& problem)
{
    // The reader takes the stream with it when start fails, so another attempt needs a new stream.
    return startReader<FlacReader> (std::move (stream), problem);
}
} // namespace render
