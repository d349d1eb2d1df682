/*
 * Streams one input through a SornProcessor in blocks of fixed size. Each pass reads, pads with
 * silence, processes in place, drops what is left of the latency and delivers the rest, until as
 * many samples are written as the input holds. Reading runs ahead of writing by the latency, so
 * the last passes may feed silence alone. A failed read, a sink error or an interruption ends the
 * render at once with its Outcome.
 */
#include "Renderer.h"

#include "Interruption.h"

#include "processor/SornProcessor.h"

namespace render
{
namespace
{
Outcome prepareProcessor (SornProcessor& processor, const RenderSettings& settings,
                          int channels, double sampleRate, const juce::String& inputName)
{
    // Parameters and bus layout are in place before prepareToPlay, where a JUCE processor sets
    // itself up for them.
    processor.setStateInformation (settings.processorState.getData(),
                                   static_cast<int> (settings.processorState.getSize()));

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    if (! processor.setBusesLayout (layout))
        return Outcome::input (inputName + ": the processor refuses " + juce::String (channels) + " channels");

    processor.setNonRealtime (true);
    // prepareToPlay does not store these itself; JUCE's getSampleRate and getBlockSize return what
    // is set here.
    processor.setRateAndBufferSizeDetails (sampleRate, settings.blockSize);
    processor.prepareToPlay (sampleRate, settings.blockSize);
    return Outcome::success();
}
} // namespace

Outcome renderFile (juce::AudioFormatReader& reader, const juce::String& inputName,
                    const RenderSettings& settings, const BlockSink& sink,
                    LevelTrace* trace, const ProgressCallback& progress)
{
    const int channels = static_cast<int> (reader.numChannels);
    juce::int64 length = reader.lengthInSamples;
    const int blockSize = settings.blockSize;

    SornProcessor processor;

    if (auto outcome = prepareProcessor (processor, settings, channels, reader.sampleRate, inputName); ! outcome.ok())
        return outcome;

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    juce::int64 toSkip = settings.latencyCompensation ? processor.getLatencySamples() : 0;
    juce::int64 readPosition = 0;  // input samples consumed
    juce::int64 blockPosition = 0; // input time line position of the current block
    juce::int64 written = 0;

    // With 1000 samples, blocks of 512 and a latency of 38, the passes write 474, 512 and 14
    // samples; the third is fed silence alone.
    while (written < length)
    {
        if (interrupted())
            return interruptedOutcome (inputName);

        const int fromInput = static_cast<int> (std::clamp<juce::int64> (length - readPosition, 0, blockSize));

        if (fromInput > 0 && ! reader.read (&buffer, 0, fromInput, readPosition, true, true))
            return Outcome::input (inputName + ": read failed at sample " + juce::String (readPosition));

        // A compressed input's decoder may end before its header's length:
        // the reader then shortens itself to what it delivered.
        length = std::min (length, reader.lengthInSamples);
        // Less than fromInput when the length has just shrunk: at position 1024 with a new length
        // of 1100, 76 samples count.
        const int got = static_cast<int> (std::clamp<juce::int64> (length - readPosition, 0, fromInput));

        // Past the end the processor is fed silence to flush its delay line.
        for (int c = 0; c < channels; ++c)
            buffer.clear (c, got, blockSize - got);

        // Has to come before processBlock, which overwrites the buffer with the output.
        if (trace != nullptr)
            trace->addInput (buffer, got, readPosition);

        readPosition += got;
        processor.processBlock (buffer, midi);

        if (trace != nullptr)
            trace->addGainReduction (blockPosition, blockSize, processor.getMeters().takeGainReductionDb());

        // A latency longer than a block is spread over passes: 38 with blocks of 16 skips 16, 16
        // and 6. A block skipped whole leaves count at 0, and the sink is not called.
        const int skipped = static_cast<int> (std::min<juce::int64> (toSkip, blockSize));
        toSkip -= skipped;
        const int count = static_cast<int> (std::min<juce::int64> (blockSize - skipped, length - written));

        if (count > 0)
            if (auto outcome = sink (buffer, skipped, count); ! outcome.ok())
                return outcome;

        written += count;
        blockPosition += blockSize;

        if (progress)
            progress (written, length);
    }

    return Outcome::success();
}
} // namespace render
