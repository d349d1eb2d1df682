/*
 * Renders one planned input into a finished output, possibly on a worker thread. Without a
 * loudness target, blocks go straight from the renderer to the output; with one, renderToLoudness
 * first spools and measures them, then writes them with a gain. Both routes end in
 * output.finish(), and only then does the result count as written. An earlier return leaves that
 * flag false, which tells renderPlanned to close the progress entry itself.
 */
#include "FileJob.h"

#include "InputFile.h"
#include "Interruption.h"
#include "PlotImage.h"
#include "SpoolFile.h"
#include "common/Typography.h"

namespace render
{
namespace
{
// The processed audio spooled and measured, then written with the gain that
// brings it to the target. Nothing is written when there is no loudness to match.
Outcome renderToLoudness (const JobSettings& settings, juce::AudioFormatReader& reader, const PlannedFile& file,
                          OutputFile& output, LevelTrace* trace, const ProgressCallback& progress,
                          FileResult& result)
{
    const int channels = static_cast<int> (reader.numChannels);
    // The gain depends on the loudness of the whole file, known only after the last block, so the
    // processed audio is kept here until then.
    SpoolFile spool;
    LoudnessMeter meter (channels, reader.sampleRate);

    if (auto outcome = spool.open (file.target->file, channels); ! outcome.ok())
        return outcome;

    // Unlike the direct route, this sink records no output levels for the plot: the samples have
    // no gain yet, and the trace is passed on to writeNormalised.
    const auto sink = [&] (const juce::AudioBuffer<float>& buffer, int start, int count)
    {
        meter.add (buffer, start, count);
        return spool.write (buffer, start, count);
    };

    if (auto outcome = renderFile (reader, file.input.getFullPathName(), settings.render, sink, trace, progress); ! outcome.ok())
        return outcome;

    const auto before = meter.figures();

    // Returning here means that output.finish() is not called, although the output has been
    // opened.
    if (! before.measurable())
        return Outcome::usage (file.input.getFullPathName() + ": silent after processing (below " + Typography::minusSign()
                               + "70 LUFS, or shorter than 0.4 s): no loudness to bring to "
                               + signedText (settings.loudness->lufs) + " LUFS; nothing written");

    LoudnessResult loudness;

    if (auto outcome = writeNormalised (spool, before, *settings.loudness, channels, reader.sampleRate, output, trace,
                                        file.input.getFullPathName(), loudness);
        ! outcome.ok())
        return outcome;

    result.loudness = loudness;
    result.truePeakWarning = truePeakWarning (loudness, *settings.loudness);
    return Outcome::success();
}

Outcome renderPlannedFile (const JobSettings& settings, const PlannedFile& file, int index, Progress& progress,
                           FileResult& result)
{
    // A file refused in planning passes through the batch like any other and brings its error
    // along. This must come before file.target is used, which is empty in that case.
    if (! file.planning.ok())
        return file.planning;

    // After a signal no further file starts.
    if (interrupted())
        return interruptedOutcome (file.input.getFullPathName());

    // Formats and reader belong to this job alone, so jobs on different threads share no decoder.
    InputFormats formats;
    std::unique_ptr<InputReader> reader;

    if (auto outcome = formats.open (file.input, reader); ! outcome.ok())
        return outcome;

    OutputFile output;

    if (auto outcome = output.open (*file.target, reader->sampleRate, static_cast<int> (reader->numChannels)); ! outcome.ok())
        return outcome;

    std::optional<LevelTrace> trace;
    if (settings.plot.has_value())
        trace.emplace (plotColumns(), reader->lengthInSamples, reader->sampleRate);

    // Null without a plot, which the sink below takes as a sign to record nothing.
    auto* tracePointer = trace.has_value() ? &*trace : nullptr;
    const ProgressCallback onProgress = [&progress, index] (juce::int64 done, juce::int64 total)
    {
        progress.update (index, done, total);
    };

    progress.start (index);

    if (settings.loudness.has_value())
    {
        if (auto outcome = renderToLoudness (settings, *reader, file, output, tracePointer, onProgress, result); ! outcome.ok())
            return outcome;
    }
    else
    {
        juce::int64 position = 0;
        const auto sink = [&] (const juce::AudioBuffer<float>& buffer, int start, int count)
        {
            if (tracePointer != nullptr)
                tracePointer->addOutput (buffer, start, count, position);

            // Moved on only after the trace has used it, since addOutput takes the block's start:
            // blocks of 512 samples arrive at 0, 512 and 1024.
            position += count;
            return output.write (buffer, start, count);
        };

        if (auto outcome = renderFile (*reader, file.input.getFullPathName(), settings.render, sink, tracePointer, onProgress);
            ! outcome.ok())
            return outcome;
    }

    if (auto outcome = output.finish(); ! outcome.ok())
        return outcome;

    // Set before the plot is drawn, because the audio is in place by now. If the plot fails, the
    // result is both written and failed.
    result.written = true;
    result.progressLine = progress.finish (index, reader->getShortfall());
    result.clippedSamples = output.getClippedSamples();

    // --plot takes a single input, so this runs on the main thread, as drawing text should.
    if (trace.has_value())
    {
        const auto title = file.input.getFileName() + "  ->  " + file.target->file.getFileName()
                           + "    preset: " + settings.presetName;
        return writePng (drawPlot (*trace, title), *settings.plot);
    }

    return Outcome::success();
}
} // namespace

FileResult renderPlanned (const JobSettings& settings, const PlannedFile& file, int index, Progress& progress)
{
    FileResult result;
    result.outcome = renderPlannedFile (settings, file, index, progress, result);

    // A written file has closed its entry already, with its shortfall. Every other ending closes
    // it here, including files that stopped before progress.start.
    if (! result.written)
        progress.finish (index);

    return result;
}
} // namespace render
