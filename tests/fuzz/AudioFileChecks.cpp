#include "FuzzChecks.h"

#if ZEM_FUZZ_RENDER_ARGUMENTS

#include "render/InputFile.h"

namespace fuzzchecks
{
namespace
{
constexpr int blockSize = 4096;

// The most frames `size` bytes of the reader's format can hold. PCM holds
// its frames whole. A FLAC frame costs at least 10 bytes (header, one
// constant subframe, checksums) and holds at most 65535 samples. A Vorbis
// packet costs at least two bytes with its lacing and gives at most 4096
// samples, half its longest block.
juce::int64 mostFramesIn (const juce::AudioFormatReader& reader, std::size_t size)
{
    const auto bytes = static_cast<juce::int64> (size);
    const auto format = reader.getFormatName();

    if (format.startsWith ("FLAC"))
        return (bytes / 10 + 1) * 65535;

    if (format.startsWith ("Ogg"))
        return (bytes / 2 + 1) * 4096;

    return bytes / (static_cast<juce::int64> (reader.numChannels) * reader.bitsPerSample / 8);
}
} // namespace

juce::String openAudioFile (const std::uint8_t* data, std::size_t size)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzzed-input");

    if (! file.deleteFile() || ! file.create() || (size > 0 && ! file.appendData (data, size)))
        return "cannot write " + file.getFullPathName();

    render::InputFormats formats;
    std::unique_ptr<render::InputReader> reader;
    const auto outcome = formats.open (file, reader);

    if (! outcome.ok())
    {
        if (outcome.code != render::exitInput || outcome.message.isEmpty() || reader != nullptr)
            return "refused with exit code " + juce::String (outcome.code) + ": " + outcome.message;
        return {};
    }

    if (reader->numChannels < 1 || reader->numChannels > 2 || ! (reader->sampleRate >= render::minSampleRate)
        || ! (reader->sampleRate <= render::maxSampleRate) || reader->lengthInSamples < 0)
        return "opened with " + juce::String (reader->numChannels) + " channels at " + juce::String (reader->sampleRate)
               + " Hz and " + juce::String (reader->lengthInSamples) + " frames";

    const auto bound = mostFramesIn (*reader, size);

    // Block by block as the renderer reads, to the reader's own end; a reader
    // that spins instead is caught by libFuzzer's time limit per input.
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), blockSize);
    juce::int64 position = 0;

    while (position < reader->lengthInSamples)
    {
        if (position >= bound)
            return "more than " + juce::String (bound) + " frames from " + juce::String (size) + " bytes (the reader claims "
                   + juce::String (reader->lengthInSamples) + ")";

        const auto count = static_cast<int> (std::min<juce::int64> (blockSize, reader->lengthInSamples - position));
        if (! reader->read (&buffer, 0, count, position, true, true))
            return "read failed at frame " + juce::String (position);

        position += count;
    }

    file.deleteFile();

    if (position > bound)
        return juce::String (position) + " frames from " + juce::String (size) + " bytes";

    return {};
}
} // namespace fuzzchecks

#endif
