/*
 * Decodes Ogg Vorbis with libvorbisfile, which pulls its bytes from a JUCE stream through
 * callbacks. `start` has to succeed before `readSamples` is used: it opens the stream and settles
 * channels, rate and length, decoding everything once if no usable length is stated. Reading then
 * follows the decoder's own position and seeks only when a request does not continue the last one.
 * The first decoder failure is final: `stop` shortens the length to what was delivered, and the
 * rest is silence.
 */
#include "InputFileDecoders.h"

#include <vorbis/vorbisfile.h>

#include <limits>

namespace render
{
namespace
{
// The most frames asked of the decoder at once; it may return fewer, so callers loop.
constexpr int maxChunk = 4096;
// 2^40 frames, about 265 days at 48 kHz.
constexpr juce::int64 maxClaim = juce::int64 { 1 } << 40;

juce::String describeError (long code)
{
    switch (code)
    {
        case OV_HOLE:     return "a gap in the data";
        case OV_EBADLINK: return "a damaged link";
        case OV_EINVAL:   return "an unreadable stream";
        default:          return "damaged data (" + juce::String (static_cast<juce::int64> (code)) + ")";
    }
}

class VorbisReader final : public InputReader
{
public:
    explicit VorbisReader (juce::InputStream* stream) : InputReader (stream, "Ogg-Vorbis file")
    {
        usesFloatingPointData = true;
        bitsPerSample = 16; // what the encoder started from, as JUCE's own reader says
    }

    ~VorbisReader() override
    {
        // Only an opened file has decoder state to free. The close callback is null, so ov_clear
        // leaves the stream itself to the base class.
        if (opened)
            ov_clear (&file);
    }

    // False with `problem` untouched means the stream is not Vorbis; false with a text means it
    // is, but cannot be used.
    bool start (juce::String& problem)
    {
        const ov_callbacks callbacks { readCallback, seekCallback, nullptr, tellCallback };

        // Not a Vorbis stream (Opus, FLAC in Ogg, damaged): not a file we read.
        if (ov_open_callbacks (input, &file, nullptr, 0, callbacks) != 0)
            return false;

        opened = true;
        const auto* info = ov_info (&file, -1);

        if (info == nullptr || info->channels < 1 || info->rate < 1)
        {
            problem = "Ogg Vorbis stream header: no channels or no sample rate";
            return false;
        }

        numChannels = static_cast<unsigned int> (info->channels);
        sampleRate = static_cast<double> (info->rate);

        // A claim past any real recording is as good as none.
        const auto total = ov_pcm_total (&file, -1);
        // A negative total is an error code, while zero is accepted as an empty stream.
        if (total >= 0 && total < maxClaim)
        {
            lengthInSamples = total;
            return true;
        }

        return measureLength (problem);
    }

    // Returns true even when decoding fails: the failure shows in `shortfall` and the reduced
    // length, and the missing samples are zeros.
    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 startSample, int numSamples) override
    {
        // Consecutive blocks skip the seek. Once `ended` is set nothing is sought or decoded
        // again, so each later request is silent.
        if (startSample != position && ! ended)
        {
            if (ov_pcm_seek (&file, startSample) == 0)
                position = startSample;
            else
                stop ("the decoder cannot seek");
        }

        while (numSamples > 0 && ! ended && position < lengthInSamples)
        {
            float** pcm = nullptr;
            int section = 0;
            // The smallest of the request, the chunk limit and the frames left: 10000 asked with
            // 3000 left gives 3000, with plenty left 4096. This also keeps the value within int.
            const auto wanted = static_cast<int> (std::min<juce::int64> ({ numSamples, maxChunk, lengthInSamples - position }));
            const auto got = ov_read_float (&file, &pcm, wanted, &section);

            // The loop runs only while frames are still due, so even a plain end of stream (0)
            // means the stream is shorter than its stated length.
            if (got <= 0)
            {
                stop (got == 0 ? juce::String ("the decoder ended") : "decoder error (" + describeError (got) + ")");
                break;
            }

            // Chained streams can change format at each link. This is checked before copying,
            // because `pcm` has only as many channels as the current link.
            const auto* info = ov_info (&file, section);
            if (info == nullptr || info->channels != static_cast<int> (numChannels) || info->rate != static_cast<long> (sampleRate))
            {
                stop ("the stream changes its channels or sample rate");
                break;
            }

            const auto count = static_cast<int> (std::min<long> (got, wanted));

            for (int c = 0; c < numDest; ++c)
                if (dest[c] != nullptr)
                    std::copy_n (pcm[std::min (c, static_cast<int> (numChannels) - 1)], count,
                                 reinterpret_cast<float*> (dest[c]) + offset);

            position += count;
            offset += count;
            numSamples -= count;
        }

        // By now `offset` and `numSamples` describe just the part that was not decoded.
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr && numSamples > 0)
                std::fill_n (reinterpret_cast<float*> (dest[c]) + offset, numSamples, 0.0f);

        return true;
    }

private:
    OggVorbis_File file {};
    bool opened = false;
    // The frame the decoder delivers next; it has to move with each read and seek, or the seek
    // test in readSamples goes wrong.
    juce::int64 position = 0;
    bool ended = false;

    void stop (const juce::String& why)
    {
        ended = true;

        // At or past the end nothing is lost, so there is nothing to note. The text is built
        // before the length is overwritten because it quotes both. The maximum int64 stands for a
        // length not yet known, which is no claim to fall short of.
        if (position < lengthInSamples)
        {
            if (lengthInSamples != std::numeric_limits<juce::int64>::max())
                shortfall = why + " at " + describeDuration (position, sampleRate) + " of the "
                            + describeDuration (lengthInSamples, sampleRate) + " the header claims";

            lengthInSamples = position;
        }
    }

    // A stream whose length cannot be looked up: decode once to find it.
    bool measureLength (juce::String& problem)
    {
        lengthInSamples = std::numeric_limits<juce::int64>::max();

        for (;;)
        {
            float** pcm = nullptr;
            int section = 0;
            const auto got = ov_read_float (&file, &pcm, maxChunk, &section);
            // Ends at the end of the stream or at the first error, so the length covers what
            // decodes up to there.
            if (got <= 0)
                break;
            position += got;
        }

        // The decoder has to be back at the first frame before `position` is reset to 0, since
        // readSamples will not seek for a request starting there.
        if (ov_raw_seek (&file, 0) != 0)
        {
            problem = "the Ogg Vorbis decoder cannot return to the start";
            return false;
        }

        lengthInSamples = position;
        position = 0;
        return true;
    }

    static juce::InputStream& streamOf (void* source) { return *static_cast<juce::InputStream*> (source); }

    // Follows fread: the result counts items, not bytes, and may be short. The cap of 1 MiB keeps
    // the size within int; a failed read or an item size of zero gives 0.
    static size_t readCallback (void* buffer, size_t size, size_t count, void* source)
    {
        const auto wanted = std::min<size_t> (size * count, 1 << 20);
        const auto got = streamOf (source).read (buffer, static_cast<int> (wanted));
        return got > 0 && size > 0 ? static_cast<size_t> (got) / size : 0;
    }

    // Follows fseek: 0 for success, -1 for failure, with SEEK_SET as the remaining case, whose
    // base is 0.
    static int seekCallback (void* source, ogg_int64_t offset, int whence)
    {
        auto& stream = streamOf (source);
        const auto base = whence == SEEK_CUR ? stream.getPosition() : whence == SEEK_END ? stream.getTotalLength() : 0;
        return stream.setPosition (base + offset) ? 0 : -1;
    }

    static long tellCallback (void* source)
    {
        return static_cast<long> (streamOf (source).getPosition());
    }
};
} // namespace

std::unique_ptr<InputReader> openVorbis (std::unique_ptr<juce::InputStream> stream, juce::String& problem)
{
    return startReader<VorbisReader> (std::move (stream), problem);
}
} // namespace render
