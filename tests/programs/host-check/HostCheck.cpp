// Loads the built VST3 or LV2 bundle through JUCE's own hosting code and checks
// what a host sees and hears against the processor run directly (the files
// written by zem-reference).
#include "Describe.h"
#include "Hosting.h"
#include "SessionChecks.h"
#include "WavFiles.h"

#include <cstdio>
#include <functional>

namespace
{
using namespace hostcheck;

// The furthest shift bestLag tries either way. It also leaves this many samples out at both ends
// of the search, so that i - lag stays inside the reference for every shift.
constexpr int maxLag = 64;

// Plays the audio through the instance in host-sized blocks, in place;
// bypassedAt tells per block whether the host's bypass is on.
void play (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int block,
           const std::function<bool (int)>& bypassedAt = {})
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> work (2, block);
    // Null when the format offers no bypass parameter; the audio then plays through without any
    // switching.
    auto* bypass = instance.getBypassParameter();

    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        // The last block may be short: 1000 samples at a block of 512 play as 512 and then 488.
        const int n = std::min (block, audio.getNumSamples() - start);
        // The switch is set before the block it applies to, and bypassedAt is given the block's
        // first sample position, not a block number.
        if (bypass != nullptr && bypassedAt)
            bypass->setValueNotifyingHost (bypassedAt (start) ? 1.0f : 0.0f);

        // The plug-in processes as many samples as the buffer says it holds, so the size must
        // follow n. The last argument keeps the existing allocation, and the old contents need no
        // care because both channels are overwritten next.
        work.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            work.copyFrom (c, 0, audio, c, start, n);
        instance.processBlock (work, midi);
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, start, work, c, 0, n);
        // processBlock may leave MIDI output in this buffer, which would otherwise go back in as
        // input to the next block.
        midi.clear();
    }
}

// Compares a[i] with b[i - lag], so a positive lag means that a runs late. Starting no earlier
// than lag keeps the index into b from going negative, and the loop also stops at the end of b.
// Nothing here limits the index into a, so to must not exceed its length. An empty range gives 0.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int lag, int from, int to)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = std::max (from, lag); i < to && i - lag < b.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i - lag)));
    return largest;
}

// Tries each shift from -64 to 64 and keeps the one with the smallest sum of squared differences.
// Both buffers must be equally long, which checkAudio ensures before calling. Each shift sums over
// the same samples of hosted, so the sums can be compared directly.
int bestLag (const juce::AudioBuffer<float>& hosted, const juce::AudioBuffer<float>& reference)
{
    int best = 0;
    double bestError = -1.0;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double error = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = maxLag; i < hosted.getNumSamples() - maxLag; ++i)
            {
                const double d = hosted.getSample (c, i) - reference.getSample (c, i - lag);
                error += d * d;
            }
        // The negative start value marks that no shift has been tried yet. Because the comparison
        // is strict, the lowest of several equal shifts stays: two silent buffers give -64, not 0.
        if (bestError < 0.0 || error < bestError)
        {
            bestError = error;
            best = lag;
        }
    }
    return best;
}

// Takes its argument by value, so the caller's list keeps its duplicates. First occurrences stay
// in order and case matters: Off, Off, On, On, On becomes Off, On.
juce::StringArray distinct (juce::StringArray texts)
{
    texts.removeDuplicates (false);
    return texts;
}

juce::StringPairArray valuesOf (const juce::String& line)
{
    juce::StringPairArray values;
    auto fields = juce::StringArray::fromTokens (line, "\t", {});
    // Fields 0 and 1 are the line's tag and the program name. Splitting at the last equals sign
    // keeps a parameter name whole even if it contains one itself.
    for (int i = 2; i < fields.size(); ++i)
        values.set (fields[i].upToLastOccurrenceOf ("=", false, false), fields[i].fromLastOccurrenceOf ("=", false, false));
    return values;
}

// LV2 knows no order of parameters or presets and no texts for numbers:
// there, parameters and presets are matched by name and only choices are compared as texts.
void checkDescription (Checks& checks, juce::AudioPluginInstance& instance, const juce::StringArray& expected, bool isLv2,
                       const juce::StringArray& programValuesThroughState)
{
    // Describing the instance steps through all its programs and then restores the state it had
    // before.
    const auto seen = juce::StringArray::fromLines (describe (instance));

    for (const auto* key : { "name", "latency", "programs" })
        checks.check (linesStartingWith (seen, key) == linesStartingWith (expected, key),
                      juce::String (key) + ": " + linesStartingWith (seen, key).joinIntoString (" | "));

    auto seenPrograms = linesStartingWith (seen, "program");
    auto expectedPrograms = linesStartingWith (expected, "program");
    juce::StringArray seenNames, expectedNames;
    for (const auto& line : seenPrograms)     seenNames.add (field (line, 2));
    for (const auto& line : expectedPrograms) expectedNames.add (field (line, 2));
    // Joined before any sorting, so the message shows the names in the order the host listed them.
    const auto listed = seenNames.joinIntoString (", ");
    if (isLv2)
    {
        seenNames.sort (false);
        expectedNames.sort (false);
    }
    checks.check (seenNames == expectedNames, "program names: " + listed);

    const auto& parameters = instance.getParameters();
    for (const auto& want : linesStartingWith (expected, "param"))
    {
        // The reference line gives the expected position, but the lookup goes by name, so a
        // parameter that moved is reported as misplaced rather than missing.
        const auto index = field (want, 1).getIntValue();
        const auto name = field (want, 2);
        auto* p = findByName (instance, name);
        if (p == nullptr)
        {
            checks.check (false, "parameter \"" + name + "\" is missing");
            continue;
        }

        const auto got = describeParameter (p->getParameterIndex(), *p);
        juce::StringArray wantTexts, gotTexts;
        // The texts follow the tag, index, name and default, so the five described values sit in
        // fields 4 to 8.
        for (int k = 4; k < 4 + (int) std::size (describedValues); ++k)
        {
            wantTexts.add (field (want, k));
            gotTexts.add (field (got, k));
        }

        // A parameter counts as a choice if it lists its value texts or is a switch.
        const bool enumerated = ! p->getAllValueStrings().isEmpty() || p->isBoolean();
        const bool samePlace = isLv2 || p->getParameterIndex() == index;
        // The reference default was written with four decimals, so a default of one third reads
        // back as 0.3333 and needs some tolerance.
        const bool sameDefault = std::abs (p->getDefaultValue() - field (want, 3).getFloatValue()) < 1.0e-3f;
        // For an LV2 choice, the texts must be the same and in the same order, but the point where
        // one gives way to the next may differ: Off, Off, On, On, On matches Off, Off, Off, On,
        // On. Other formats must match at all five values.
        const bool sameTexts = isLv2 ? (! enumerated || distinct (gotTexts) == distinct (wantTexts)) : gotTexts == wantTexts;

        checks.check (samePlace && sameDefault && sameTexts,
                      "parameter " + juce::String (p->getParameterIndex()) + " \"" + name + "\" default " + juce::String (p->getDefaultValue(), 4)
                          + ": " + gotTexts.joinIntoString (" | ")
                          + (sameTexts ? juce::String() : "  expected: " + wantTexts.joinIntoString (" | "))
                          + (samePlace ? juce::String() : "  expected at " + juce::String (index)));
    }

    // Anything beyond our nine may only be what the format's wrapper adds itself.
    for (auto* p : parameters)
        if (! expected.joinIntoString ("\n").contains ("\t" + p->getName (256) + "\t"))
            checks.check (isWrapperOwn (instance, p), "extra parameter added by the format: " + p->getName (64));

    // Every program sets the parameters as the processor's own does.
    for (const auto& line : (programValuesThroughState.isEmpty() ? linesStartingWith (seen, "preset") : programValuesThroughState))
    {
        // Stays empty when the reference has no program of this name, which the check below counts
        // as a failure.
        juce::String wantLine;
        for (const auto& candidate : linesStartingWith (expected, "preset"))
            if (field (candidate, 1) == field (line, 1))
                wantLine = candidate;

        const auto got = valuesOf (line);
        const auto want = valuesOf (wantLine);
        juce::String mismatches;
        // Goes through the reference's parameters, so additional ones in the plug-in's line are
        // ignored here. A missing value would read as 0 and match a wanted 0.0000, hence the
        // separate test for an empty text.
        for (const auto& key : want.getAllKeys())
            if (std::abs (got[key].getFloatValue() - want[key].getFloatValue()) > 1.0e-3f || got[key].isEmpty())
                mismatches << " " << key << " " << got[key] << " != " << want[key];

        // Without a reference line there are no keys and thus no mismatches, so the line itself
        // must be required too.
        checks.check (wantLine.isNotEmpty() && mismatches.isEmpty(), "program \"" + field (line, 1) + "\" sets the parameters" + mismatches);
    }
}

// JUCE's VST3 host does not refresh its parameter values when the plug-in
// changes them inside a program change, so there a program is judged by the
// state it leaves in the plug-in, read back through a second instance.
juce::StringArray programValuesThroughState (juce::AudioPluginFormat& format, const Options& o)
{
    // An empty result, from a failed load or a plug-in without programs, makes checkDescription
    // use the preset lines of its own instance instead.
    juce::StringArray lines;
    juce::String error;
    auto source = load (format, o, error);
    if (source == nullptr)
        return lines;

    for (int i = 0; i < source->getNumPrograms(); ++i)
    {
        source->setCurrentProgram (i);
        settle (*source);
        juce::MemoryBlock state;
        source->getStateInformation (state);

        // A fresh reader for each program ensures that the values come from this state and not
        // from the program read before it.
        auto reader = load (format, o, error);
        if (reader == nullptr)
            return {};
        reader->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        settle (*reader);
        // The same layout as the preset lines from describe, so valuesOf can read either.
        lines.add ("preset\t" + source->getProgramName (i) + "\t" + describeValues (*reader));
    }
    return lines;
}

void checkState (Checks& checks, juce::AudioPluginFormat& format, const Options& o)
{
    juce::String error;
    auto source = load (format, o, error);
    auto target = load (format, o, error);
    if (source == nullptr || target == nullptr)
        return checks.check (false, "second instance for the state round trip: " + error);

    // Values away from the defaults, on the parameters' own grids.
    for (auto* p : source->getParameters())
    {
        // Moving the program parameter could overwrite the values set here, and neither it nor the
        // bypass is part of the processor's own set.
        if (isWrapperOwn (*source, p))
            continue;
        const bool discrete = p->isDiscrete() || p->isBoolean() || ! p->getAllValueStrings().isEmpty();
        // Moves to the side away from the default. A continuous default of 0.25 goes to 0.8 and
        // one of 0.5 goes to 0.2, at least 0.3 away in every case. Discrete parameters go to an
        // end of their range, which lies on any grid.
        const bool low = p->getDefaultValue() < 0.5f;
        p->setValueNotifyingHost (discrete ? (low ? 1.0f : 0.0f) : (low ? 0.8f : 0.2f));
    }
    // The new values must reach the plug-in before its state is taken, or the state could still
    // hold the old ones.
    settle (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    target->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    settle (*target);

    juce::String mismatches;
    int compared = 0;
    for (auto* a : source->getParameters())
    {
        if (isWrapperOwn (*source, a))
            continue;
        auto* b = findByName (*target, a->getName (256));
        ++compared;
        // The last condition requires that the source really moved. Otherwise two instances both
        // left at their defaults would agree without the state having carried anything.
        if (b == nullptr || std::abs (a->getValue() - b->getValue()) > 1.0e-3f || std::abs (a->getValue() - a->getDefaultValue()) < 0.1f)
            mismatches << " " << a->getName (32) << " " << juce::String (a->getValue(), 4) << " (default "
                       << juce::String (a->getDefaultValue(), 4) << ") -> "
                       << (b != nullptr ? juce::String (b->getValue(), 4) : juce::String ("missing"));
    }
    // The count of nine must follow the processor: adding or removing a parameter there means
    // changing it here.
    checks.check (state.getSize() > 0 && compared == 9 && mismatches.isEmpty(),
                  "state round trip of " + juce::String (compared) + " changed parameters into a fresh instance ("
                      + juce::String ((int) state.getSize()) + " bytes)" + mismatches);
}

void checkAudio (Checks& checks, juce::AudioPluginFormat& format, const Options& o)
{
    juce::AudioBuffer<float> signal, reference;
    double rate = 0.0, referenceRate = 0.0;
    // The comparisons index both buffers by the same positions, so the lengths must agree, and the
    // signal must have the rate that load prepares the instances for.
    if (! readWav (o.signal, signal, rate) || ! readWav (o.reference, reference, referenceRate)
        || signal.getNumChannels() != 2 || reference.getNumSamples() != signal.getNumSamples() || rate != sampleRate)
        return checks.check (false, "reading " + o.signal.getFileName() + " and " + o.reference.getFileName());

    juce::String error;
    auto instance = load (format, o, error);
    if (instance == nullptr)
        return checks.check (false, "instance for audio: " + error);

    // play overwrites its buffer, and the untouched signal is needed again for the bypass run.
    auto hosted = signal;
    play (*instance, hosted, o.block);
    // Only a lag of 0 passes. Searching for the best one lets the message tell a shifted output
    // from one that differs in its samples.
    const int lag = bestLag (hosted, reference);
    const float difference = largestDifference (hosted, reference, lag, maxLag, hosted.getNumSamples());
    checks.check (lag == 0 && difference <= 1.0e-6f,
                  "audio equals the processor run directly: lag " + juce::String (lag) + ", largest difference " + juce::String (difference, 9));
    // The expected 38 samples appear again in the bypass check, so a change of the processor's
    // latency touches both.
    checks.check (instance->getLatencySamples() == 38, "latency reported while running: " + juce::String (instance->getLatencySamples()));

    // The host's own bypass: time-aligned dry signal, and back to the very same
    // processed signal afterwards because the engine kept running.
    auto bypassInstance = load (format, o, error);
    // Ends the bypass checks either way: a missing bypass parameter is a failure for VST3 and
    // accepted for LV2.
    if (bypassInstance == nullptr || bypassInstance->getBypassParameter() == nullptr)
        return checks.check (o.format != "VST3", "the host offers a bypass parameter");

    // Whole multiples of the block, because play asks for the bypass at block starts. With 512
    // samples it is on from 10240 up to 30720.
    const int from = o.block * 20, to = o.block * 60;
    // Leaves 5 ms plus one block after each switch out of the comparison: 240 + 512 = 752 samples
    // at the default block, so comparing begins at 10992 and again at 31472.
    const int fadeDone = juce::roundToInt (sampleRate * 0.005) + o.block;
    auto toggled = signal;
    play (*bypassInstance, toggled, o.block, [&] (int start) { return start >= from && start < to; });
    const int latency = bypassInstance->getLatencySamples();

    // The expected bypass output: silence for the length of the latency, then the input. The copy
    // is shorter by the same amount so that it ends with the buffer.
    juce::AudioBuffer<float> delayed (2, signal.getNumSamples());
    delayed.clear();
    for (int c = 0; c < 2; ++c)
        delayed.copyFrom (c, latency, signal, c, 0, signal.getNumSamples() - latency);

    const float bypassedDifference = largestDifference (toggled, delayed, 0, from + fadeDone, to);
    const float afterDifference = largestDifference (toggled, reference, 0, to + fadeDone, toggled.getNumSamples());
    // No tolerance here, since a delayed dry signal has to come through unchanged, sample for
    // sample.
    checks.check (latency == 38 && bypassedDifference == 0.0f,
                  "bypassed output is the input delayed by " + juce::String (latency) + " samples (largest difference " + juce::String (bypassedDifference, 9) + ")");
    checks.check (afterDifference <= 1.0e-6f,
                  "after bypass the output equals the never-bypassed one (largest difference " + juce::String (afterDifference, 9) + ")");
}

// Reads key and value pairs after the program name. A key left without a value is not reached by
// the loop, but makes the argument count even and fails the final test. A block or seed count that
// is not a number reads as 0 and is refused there too.
bool parse (const juce::StringArray& args, Options& o)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (int i = 1; i + 1 < args.size(); i += 2)
    {
        const auto& key = args[i];
        const auto& value = args[i + 1];
        if (key == "--format")           o.format = value.toUpperCase();
        else if (key == "--plugin")      o.plugin = cwd.getChildFile (value);
        else if (key == "--uri")         o.uri = value;
        else if (key == "--signal")      o.signal = cwd.getChildFile (value);
        else if (key == "--reference")   o.reference = cwd.getChildFile (value);
        else if (key == "--describe")    o.description = cwd.getChildFile (value);
        else if (key == "--block")       o.block = value.getIntValue();
        else if (key == "--seeds")       o.seeds = value.getIntValue();
        else                             return false;
    }
    // The plug-in may be a directory, as bundles are, while the other paths must be plain files.
    // LV2 also needs the URI, by which load finds the plug-in.
    return args.size() % 2 == 1 && (o.format == "VST3" || (o.format == "LV2" && o.uri.isNotEmpty()))
        && o.plugin.exists() && o.signal.existsAsFile() && o.reference.existsAsFile()
        && o.description.existsAsFile() && o.block > 0 && o.seeds > 0;
}
} // namespace

// Returns 0 when all checks pass, 1 when any fails and 2 for unusable arguments.
int main (int argc, char** argv)
{
    // Declared first so that JUCE's message handling outlives the format and every instance.
    const juce::ScopedJuceInitialiser_GUI juce;
    Options options;
    if (! parse (juce::StringArray (argv, argc), options))
    {
        std::fprintf (stderr, "usage: zem-host-check --format VST3|LV2 --plugin BUNDLE [--uri URI] --signal IN.wav\n"
                              "                      --reference OUT.wav --describe FILE.tsv [--block N] [--seeds N]\n");
        return 2;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    if (options.format == "VST3")
        format = std::make_unique<juce::VST3PluginFormat>();
    else
        format = std::make_unique<juce::LV2PluginFormat>();

    Checks checks;
    juce::String error;
    auto instance = load (*format, options, error);
    checks.check (instance != nullptr, "load " + options.format + " " + options.plugin.getFullPathName() + (error.isEmpty() ? "" : ": " + error));

    if (instance != nullptr)
    {
        // An LV2 plug-in reports its latency through a port, read after a run.
        juce::AudioBuffer<float> silence (2, options.block);
        silence.clear();
        play (*instance, silence, options.block);

        // LV2 passes an empty list, which makes checkDescription judge the programs by the values
        // the instance itself shows.
        const bool isLv2 = options.format == "LV2";
        checkDescription (checks, *instance, juce::StringArray::fromLines (options.description.loadFileAsString()), isLv2,
                          isLv2 ? juce::StringArray() : programValuesThroughState (*format, options));
        checkState (checks, *format, options);
        if (! isLv2)
        {
            checkProgramChanges (checks, *format, options, juce::StringArray::fromLines (options.description.loadFileAsString()));
            checkReopenedSession (checks, *format, options);
            checkReadBackAfterRestore (checks, *format, options);
        }
        checkAudio (checks, *format, options);
    }

    std::printf ("%s: %d passed, %d failed\n", options.format.toRawUTF8(), checks.passed, checks.failed);
    return checks.failed == 0 ? 0 : 1;
}
