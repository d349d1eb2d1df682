/*
 * Two readers for uncompressed audio behind one interface: one passes requests on to a JUCE
 * reader, the other decodes 64-bit float WAV data straight from the stream. Both take their length
 * from the caller and apply it before reading, so a request that runs past the end is silent there
 * instead of failing. Both also carry the caller's note about missing audio in `shortfall`.
 */
#include "InputFileDecoders.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace render
{
namespace
{
// JUCE's WAV or AIFF reader, with the length the file really holds: past
// the data the decoder would go on with silence.
class PcmReader final : public InputReader
{
public:
    // The base is initialised before the members, so getFormatName() still sees a valid `reader`;
    // only then is it moved into `source`. The base gets no stream, as the wrapped reader does the
    // reading.
    PcmReader (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 length, const juce::String& note)
        : InputReader (nullptr, reader->getFormatName()), source (std::move (reader))
    {
        sampleRate = source->sampleRate;
        bitsPerSample = source->bitsPerSample;
        lengthInSamples = length;
        numChannels = source->numChannels;
        usesFloatingPointData = source->usesFloatingPointData;
        metadataValues = source->metadataValues;
        shortfall = note;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // Takes numSamples by reference and cuts it to what is left: with a length of 1000, 256
        // samples from 900 become 100, and from 1100 become -100. Hence the test for zero or less
        // below, which counts as a successful, silent read.
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);

        return numSamples <= 0
            || source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    }

    juce::AudioChannelSet getChannelLayout() override { return source->getChannelLayout(); }

private:
    std::unique_ptr<juce::AudioFormatReader> source;
};
// Reads interleaved little-endian doubles and narrows them to the floats callers expect. The
// data's start, rate and channel count come from outside, so nothing here parses the header.
class Float64WavReader final : public InputReader
{
public:
    Float64WavReader (std::unique_ptr<juce::InputStream> stream, double rate, int channels, juce::int64 start,
                      juce::int64 length, const juce::String& note)
        : InputReader (stream.release(), "WAV file"), dataStart (start)
    {
        sampleRate = rate;
        bitsPerSample = 64;
        lengthInSamples = length;
        numChannels = static_cast<unsigned int> (channels);
        usesFloatingPointData = true;
        shortfall = note;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);

        if (numSamples <= 0)
            return true;

        const auto frameBytes = static_cast<size_t> (numChannels) * sizeof (double);
        // The buffer is reused between calls and a read may come up short. Zeroing it first turns
        // missing bytes into 0.0 instead of samples from the previous block.
        bytes.resize (frameBytes * static_cast<size_t> (numSamples));
        std::fill (bytes.begin(), bytes.end(), char (0));

        // A stereo frame takes 16 bytes, so frame 100 starts 1600 bytes after dataStart.
        if (! input->setPosition (dataStart + startSampleInFile * static_cast<juce::int64> (frameBytes)))
            return false;

        input->read (bytes.data(), static_cast<int> (bytes.size()));

        for (int c = 0; c < numDestChannels; ++c)
        {
            if (destChannels[c] == nullptr)
                continue;

            // The interface passes int pointers, but with usesFloatingPointData set the buffers
            // hold floats.
            auto* dest = reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer;
            // Destinations beyond the file's channels repeat its last one: a mono file fills both
            // sides of a stereo buffer.
            const auto channel = static_cast<size_t> (std::min (c, static_cast<int> (numChannels) - 1));

            for (int i = 0; i < numSamples; ++i)
            {
                // The bytes are put in native order as an integer first, then copied bit for bit
                // into a double, which avoids any alignment or aliasing trouble.
                const auto bits = juce::ByteOrder::littleEndianInt64 (bytes.data() + static_cast<size_t> (i) * frameBytes
                                                                      + channel * sizeof (double));
                double value = 0.0;
                std::memcpy (&value, &bits, sizeof (value));
                dest[i] = static_cast<float> (value);
            }
        }

        return true;
    }

private:
    juce::int64 dataStart;
    std::vector<char> bytes;
};
} // namespace

std::unique_ptr<InputReader> makeFloat64WavReader (std::unique_ptr<juce::InputStream> stream, double sampleRate,
                                                   int channels, juce::int64 dataStart, juce::int64 length,
                                                   const juce::String& shortfall)
{
    return std::make_unique<Float64WavReader> (std::move (stream), sampleRate, channels, dataStart, length, shortfall);
}

std::unique_ptr<InputReader> makePcmReader (std::unique_ptr<juce::AudioFormatReader> source, juce::int64 length,
                                            const juce::String& shortfall)
{
    return std::make_unique<PcmReader> (std::move (source), length, shortfall);
}
} // namespace render
