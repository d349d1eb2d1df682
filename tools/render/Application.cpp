#include "Application.h"

#include "ExitCodes.h"
#include "FileChecks.h"
#include "InputFile.h"
#include "OutputPlan.h"
#include "PlotImage.h"
#include "ProcessorSetup.h"
#include "Progress.h"
#include "RenderOptions.h"
#include "Renderer.h"

#include <cstdio>
#include <optional>

namespace render
{
namespace
{
constexpr const char* programName = "zem-sorn-render";

void printLine (std::FILE* stream, const juce::String& text)
{
    std::fputs ((text + "\n").toRawUTF8(), stream);
    std::fflush (stream);
}

void reportError (const juce::String& message)
{
    printLine (stderr, juce::String (programName) + ": " + message);
}

// Everything shared by the inputs of one run.
struct Run
{
    const RenderOptions& options;
    RenderSettings settings;
    std::optional<juce::File> output;
    bool outputIsFolder = false;
    std::optional<juce::File> plot;
    juce::String presetName;
    InputFormats formats;
    Progress progress;
    juce::Array<juce::File> inputs;
    juce::Array<juce::File> written;
};

// No output may land on any input of the run, not only its own.
Outcome checkNotAnInput (const Run& run, const juce::File& target)
{
    for (const auto& input : run.inputs)
        if (isSameFile (target, input))
            return Outcome::output (target.getFullPathName() + ": would overwrite the input");

    return Outcome::success();
}

Outcome renderOne (Run& run, const juce::File& input)
{
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (auto outcome = run.formats.open (input, reader); ! outcome.ok())
        return outcome;

    const InputInfo info { input, nativeFormatOf (*reader), reader->usesFloatingPointData,
                           static_cast<int> (reader->bitsPerSample) };
    OutputTarget target;

    if (auto outcome = planOutput (run.options, info, run.output, run.outputIsFolder, target); ! outcome.ok())
        return outcome;

    for (const auto& done : run.written)
        if (isSameFile (done, target.file) || done == target.file)
            return Outcome::output (target.file.getFullPathName() + ": already written in this run");

    if (auto outcome = checkWritable (target.file, input, run.options.force); ! outcome.ok())
        return outcome;

    if (auto outcome = checkNotAnInput (run, target.file); ! outcome.ok())
        return outcome;

    if (run.plot.has_value() && (*run.plot == target.file || isSameFile (*run.plot, target.file)))
        return Outcome::usage ("--plot " + run.plot->getFullPathName() + ": same file as the audio output");

    OutputFile output;

    if (auto outcome = output.open (target, reader->sampleRate, static_cast<int> (reader->numChannels)); ! outcome.ok())
        return outcome;

    std::optional<LevelTrace> trace;
    if (run.plot.has_value())
        trace.emplace (plotColumns(), reader->lengthInSamples, reader->sampleRate);

    run.progress.start (input.getFileName() + " -> " + target.file.getFileName(), reader->lengthInSamples, reader->sampleRate);

    const auto outcome = renderFile (*reader, input.getFullPathName(), run.settings, output,
                                     trace.has_value() ? &*trace : nullptr,
                                     [&run] (juce::int64 done, juce::int64) { run.progress.update (done); });

    run.progress.finish (outcome.ok());

    if (! outcome.ok())
        return outcome;

    run.written.add (target.file);

    if (output.getClippedSamples() > 0 && ! run.options.quiet)
        reportError ("warning: " + target.file.getFileName() + ": " + juce::String (output.getClippedSamples())
                     + " samples clipped at full scale (use --bits 32f or lower --set output)");

    if (trace.has_value())
    {
        const auto title = input.getFileName() + "  ->  " + target.file.getFileName() + "    preset: " + run.presetName;
        return writePng (drawPlot (*trace, title), *run.plot);
    }

    return Outcome::success();
}

int listPresets()
{
    SornProcessor processor;

    for (const auto& name : listPresetNames (processor))
        printLine (stdout, name);

    return exitSuccess;
}

// Checks that apply to the run as a whole, before anything is written.
Outcome prepareRun (Run& run)
{
    const auto& options = run.options;
    SornProcessor configured;

    for (const auto& input : options.inputs)
        run.inputs.add (fileFromArgument (input));

    if (auto outcome = configureProcessor (configured, options); ! outcome.ok())
        return outcome;

    configured.getStateInformation (run.settings.processorState);
    run.settings.blockSize = options.blockSize;
    run.settings.latencyCompensation = options.latencyCompensation;
    run.presetName = configured.presetManager.currentName.get();

    if (options.output.isNotEmpty())
    {
        run.output = fileFromArgument (options.output);
        run.outputIsFolder = run.output->isDirectory();

        if (options.inputs.size() > 1 && ! run.outputIsFolder)
            return Outcome::output ("-o " + run.output->getFullPathName()
                                    + (run.output->exists() ? ": is not a folder" : ": output folder does not exist")
                                    + " (several inputs need an existing folder)");

        if (options.output.endsWithChar ('/') && ! run.outputIsFolder)
            return Outcome::output ("-o " + run.output->getFullPathName() + ": output folder does not exist");
    }

    if (options.plotFile.isNotEmpty())
    {
        run.plot = fileFromArgument (options.plotFile);

        if (auto outcome = checkWritable (*run.plot, run.inputs.getFirst(), options.force); ! outcome.ok())
            return outcome;

        if (auto outcome = checkNotAnInput (run, *run.plot); ! outcome.ok())
            return outcome;
    }

    return Outcome::success();
}
} // namespace

int runCommandLine (const juce::StringArray& arguments)
{
    const auto parsed = parseArguments (arguments);

    if (! parsed.options.has_value())
    {
        reportError (parsed.error);
        return exitUsage;
    }

    const auto& options = *parsed.options;

    if (options.showHelp)
    {
        std::fputs (helpText().toRawUTF8(), stdout);
        return exitSuccess;
    }

    if (options.showVersion)
    {
        printLine (stdout, juce::String (programName) + " " + ZEM_VERSION_STRING);
        return exitSuccess;
    }

    if (options.listPresets)
        return listPresets();

    Run run { options, {}, {}, false, {}, {}, {}, Progress (options.quiet), {}, {} };

    if (auto outcome = prepareRun (run); ! outcome.ok())
    {
        reportError (outcome.message);
        return outcome.code;
    }

    int exitCode = exitSuccess;

    for (const auto& input : run.inputs)
    {
        if (auto outcome = renderOne (run, input); ! outcome.ok())
        {
            reportError (outcome.message);
            exitCode = combineExitCodes (exitCode, outcome.code);
        }
    }

    return exitCode;
}
} // namespace render
