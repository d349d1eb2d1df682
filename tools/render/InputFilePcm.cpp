#include "InputFileDecoders.h"

namespace render
{
namespace
{
// JUCE's WAV or AIFF reader, with the length the file really holds: past
// the data the decoder would go on with silence.
class PcmReader final : public InputReader
{
public:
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
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);

        return numSamples <= 0
            || source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    }

    juce::AudioChannelSet getChannelLayout() override { return source->getChannelLayout(); }

private:
    std::unique_ptr<juce::AudioFormatReader> source;
};
} // namespace

std::unique_ptr<InputReader> makePcmReader (std::unique_ptr<juce::AudioFormatReader> source, juce::int64 length,
                                            const juce::String& shortfall)
{
    return std::make_unique<PcmReader> (std::move (source), length, shortfall);
}
} // namespace render
