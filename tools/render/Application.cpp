/*
 * Turns a command line into one batch run and its exit code. runCommandLine answers help, version
 * and preset listing at once; otherwise prepareRun settles what the inputs share, planInput fixes
 * where each one goes, and runBatch renders them while a callback prints results and collects
 * report entries. Run carries the state between these steps, and prepareRun must have filled its
 * inputs and side files before planInput compares targets with them. A failure in prepareRun ends
 * the run, whereas a planning failure stays with its own file and the others still render.
 */
#include "Application.h"

#include "Batch.h"
#include "ExitCodes.h"
#include "FileChecks.h"
#include "FileJob.h"
#include "InputFile.h"
#include "Interruption.h"
#include "OutputPlan.h"
#include "ProcessorSetup.h"
#include "Progress.h"
#include "RenderOptions.h"
#include "Report.h"
#include "TerminalText.h"
#include "common/ProductInfo.h"

#include <cstdio>
#include <optional>

namespace render
{
namespace
{
constexpr const char* programName = "zem-sorn-render";

void printLine (std::FILE* stream, const juce::String& text)
{
    std::fputs ((terminalText (text) + "\n").toRawUTF8(), stream);
    // Flushed line by line so that stdout and stderr keep their order when both go to one place.
    std::fflush (stream);
}

void reportError (const juce::String& message)
{
    printLine (stderr, juce::String (programName) + ": " + message);
}

// Everything shared by the inputs of one run.
struct Run
{
    // A reference, so the parsed options must outlive the run; in runCommandLine both live in the
    // same scope.
    const RenderOptions& options;
    JobSettings job;
    std::optional<juce::File> output;
    bool outputIsFolder = false;
    std::optional<juce::File> report;
    InputFormats formats;
    // Complete before the first output is planned, so a target is also compared with inputs that
    // come later.
    juce::Array<juce::File> inputs;
    juce::Array<juce::File> claimed; // outputs planned so far
};

// No output may land on any input of the run, not only its own.
Outcome checkNotAnInput (const Run& run, const juce::File& target)
{
    for (const auto& input : run.inputs)
        if (isSameFile (target, input))
            return Outcome::output (target.getFullPathName() + ": would overwrite the input");

    return Outcome::success();
}

// Two outputs that are not on disk yet can only match by path; the file comparison adds existing
// files reached under two names.
bool sameTarget (const juce::File& a, const juce::File& b) { return a == b || isSameFile (a, b); }

// Where one input goes, decided in input order before any file is rendered,
// so that a later input can never take an earlier one's output.
Outcome planInput (Run& run, PlannedFile& planned)
{
    const auto& input = planned.input;
    // Serves planning only: it gives the format, length and rate and is closed on return. The job
    // opens the input again when it renders.
    std::unique_ptr<InputReader> reader;

    if (auto outcome = run.formats.open (input, reader); ! outcome.ok())
        return outcome;

    const InputInfo info { input, nativeFormatOf (*reader), reader->usesFloatingPointData,
                           static_cast<int> (reader->bitsPerSample) };
    OutputTarget target;

    if (auto outcome = planOutput (run.options, info, run.output, run.outputIsFolder, target); ! outcome.ok())
        return outcome;

    // When two inputs lead to one output, the first keeps it and the second fails here, even with
    // options.force, which this test does not look at.
    for (const auto& done : run.claimed)
        if (sameTarget (done, target.file))
            return Outcome::output (target.file.getFullPathName() + ": already written in this run");

    if (auto outcome = checkWritable (target.file, input, run.options.force); ! outcome.ok())
        return outcome;

    if (auto outcome = checkNotAnInput (run, target.file); ! outcome.ok())
        return outcome;

    // prepareRun has compared the side files with the inputs, but the audio target is known only
    // now.
    if (run.job.plot.has_value() && sameTarget (*run.job.plot, target.file))
        return Outcome::usage ("--plot " + run.job.plot->getFullPathName() + ": same file as the audio output");

    if (run.report.has_value() && sameTarget (*run.report, target.file))
        return Outcome::usage ("--report " + run.report->getFullPathName() + ": same file as the audio output");

    // Claimed after every check has passed, so a refused input does not block the name for a later
    // one.
    run.claimed.add (target.file);
    // Stays empty when planning fails; the progress label and the report test for that.
    planned.target = target;
    planned.lengthInSamples = reader->lengthInSamples;
    planned.sampleRate = reader->sampleRate;
    return Outcome::success();
}

int listPresets()
{
    SornProcessor processor;

    for (const auto& name : listPresetNames (processor))
        printLine (stdout, name);

    return exitSuccess;
}

// A file of the run's own (--plot, --report): not an input, not overwritten unasked.
Outcome checkSideFile (const Run& run, const juce::File& file)
{
    // checkWritable takes a single input, so it gets the first one; checkNotAnInput then goes
    // through the whole list.
    if (auto outcome = checkWritable (file, run.inputs.getFirst(), run.options.force); ! outcome.ok())
        return outcome;

    return checkNotAnInput (run, file);
}

// Checks that apply to the run as a whole, before anything is written.
Outcome prepareRun (Run& run)
{
    const auto& options = run.options;
    SornProcessor configured;

    // Comes first because the side file checks further down compare against run.inputs.
    for (const auto& input : options.inputs)
        run.inputs.add (fileFromArgument (input));

    juce::StringArray warnings;

    if (auto outcome = configureProcessor (configured, options, warnings); ! outcome.ok())
        return outcome;

    // Reached only when the configuration succeeded; after a failure the error is printed alone.
    for (const auto& warning : warnings)
        reportError ("warning: " + warning);

    // The settings travel to the jobs as saved state, so this processor is not shared with the
    // worker threads and every file starts from the same state.
    configured.getStateInformation (run.job.render.processorState);
    run.job.render.blockSize = options.blockSize;
    run.job.render.latencyCompensation = options.latencyCompensation;
    run.job.presetName = configured.presetManager.currentName.get();

    // Left empty without a target, and the jobs then write straight to the output instead of
    // spooling first.
    if (options.loudnessTarget.has_value())
        run.job.loudness = LoudnessTarget { *options.loudnessTarget, options.truePeakCeiling };

    if (options.output.isNotEmpty())
    {
        run.output = fileFromArgument (options.output);
        run.outputIsFolder = isFolder (*run.output);

        // A path that does not exist is not a folder either: a missing `-o mixes` passes this test
        // with one input and is refused with two.
        if (options.inputs.size() > 1 && ! run.outputIsFolder)
            return Outcome::output ("-o " + run.output->getFullPathName()
                                    + (pathExists (*run.output) ? ": is not a folder" : ": output folder does not exist")
                                    + " (several inputs need an existing folder)");

        // The slash is looked for in the option as typed, because juce::File drops it and `out/`
        // would then look the same as `out`.
        if (options.output.endsWithChar ('/') && ! run.outputIsFolder)
            return Outcome::output ("-o " + run.output->getFullPathName() + ": output folder does not exist");
    }

    if (options.plotFile.isNotEmpty())
    {
        run.job.plot = fileFromArgument (options.plotFile);

        if (auto outcome = checkSideFile (run, *run.job.plot); ! outcome.ok())
            return outcome;
    }

    if (options.reportFile.isNotEmpty())
    {
        run.report = fileFromArgument (options.reportFile);

        if (auto outcome = checkSideFile (run, *run.report); ! outcome.ok())
            return outcome;

        if (run.job.plot.has_value() && sameTarget (*run.job.plot, *run.report))
            return Outcome::usage ("--report " + run.report->getFullPathName() + ": same file as --plot");
    }

    return Outcome::success();
}

// Prints one file's outcome: its line with the loudness figures, then its
// warnings, then its error.
void printResult (const Run& run, Progress& progress, const PlannedFile& planned, const FileResult& result)
{
    const bool quiet = run.options.quiet;
    const auto warning = juce::String (programName) + ": warning: ";

    if (result.written)
    {
        // A written file has a target, since a job whose planning failed returns before it writes.
        const auto name = planned.target->file.getFileName();

        if (! quiet)
        {
            auto line = result.progressLine;

            if (result.loudness.has_value())
                line << "; " << describeLoudness (*result.loudness);

            if (result.truePeakWarning.isNotEmpty())
                line << "; warning: " << result.truePeakWarning;

            progress.print (line);
        }
        else if (result.truePeakWarning.isNotEmpty())
        {
            // Normally the true peak warning rides on the progress line. Quiet mode drops that
            // line, so the warning gets one of its own with the file name; clipped samples are not
            // mentioned at all in that mode.
            progress.print (warning + name + ": " + result.truePeakWarning);
        }

        if (result.clippedSamples > 0 && ! quiet)
            progress.print (warning + name + ": " + juce::String (result.clippedSamples)
                            + " samples clipped at full scale (use --bits 32f or lower --set output)");
    }

    // Not an alternative to the part above: a file can be written and still fail, for instance
    // when its plot cannot be saved, and then both are printed.
    if (! result.outcome.ok())
        progress.print (juce::String (programName) + ": " + result.outcome.message);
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
        printLine (stdout, juce::String (programName) + " " + ProductInfo::version);
        return exitSuccess;
    }

    if (options.listPresets)
        return listPresets();

    // The values follow the order of Run's fields, so a field added there needs its place here
    // too.
    Run run { options, {}, {}, false, {}, {}, {}, {} };

    if (auto outcome = prepareRun (run); ! outcome.ok())
    {
        reportError (outcome.message);
        return outcome.code;
    }

    // Not resized after this, because jobs on other threads hold references to its elements.
    std::vector<PlannedFile> planned (static_cast<size_t> (run.inputs.size()));
    std::vector<Progress::File> progressFiles;

    for (size_t i = 0; i < planned.size(); ++i)
    {
        auto& file = planned[i];
        file.input = run.inputs[static_cast<int> (i)];
        // Stored instead of returned, so that the file keeps its place and its error is printed in
        // input order.
        file.planning = planInput (run, file);

        const auto label = file.input.getFileName()
                           + (file.target.has_value() ? " -> " + file.target->file.getFileName() : juce::String());
        // Refused files are listed too, with length 0, which keeps progress indices equal to those
        // of `planned`.
        progressFiles.push_back ({ label, file.lengthInSamples, file.sampleRate });
    }

    Progress progress (options.quiet, standardErrorIsTerminal());
    progress.startBatch (progressFiles);

    std::vector<ReportEntry> report;
    // The report, the exit code and the stopped flag change only on this thread, where the results
    // are delivered, so they need no lock.
    int exitCode = exitSuccess;
    bool stopped = false;

    runBatch (static_cast<int> (planned.size()), jobsFor (options),
              [&] (int index) { return renderPlanned (run.job, planned[static_cast<size_t> (index)], index, progress); },
              [&] (int index, const FileResult& result)
              {
                  const auto& file = planned[static_cast<size_t> (index)];

                  // One line says the run was stopped; the files it kept from starting stay silent.
                  if (! (stopped && result.outcome.isInterruption()))
                      printResult (run, progress, file, result);

                  // Updated after printing, so the first interrupted file still shows its message
                  // and only later ones are skipped.
                  stopped = stopped || result.outcome.isInterruption();

                  // An input failure (2) followed by an output failure (3) ends as 3; a SIGINT
                  // (130) beats both.
                  exitCode = combineExitCodes (exitCode, result.outcome.code);

                  if (run.report.has_value())
                      report.push_back ({ file.input, file.target.has_value() ? std::optional<juce::File> (file.target->file)
                                                                              : std::nullopt,
                                          result });
              });

    progress.endBatch();

    if (run.report.has_value())
    {
        // The report gets the exit code as the batch left it; failing to write the report can
        // still raise the code returned.
        if (auto outcome = writeReport (*run.report, run.job.loudness, report, exitCode); ! outcome.ok())
        {
            reportError (outcome.message);
            exitCode = combineExitCodes (exitCode, outcome.code);
        }
    }

    return exitCode;
}
} // namespace render
