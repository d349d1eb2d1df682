// Runs SornProcessor directly, as the hosts' checks' reference: writes a test
// signal and its processed output, and describes what a host should see.
#include "processor/SornProcessor.h"

#include "Describe.h"
#include "TestSignal.h"
#include "WavFiles.h"

#include <cstdio>

namespace
{
// What the command line asked for. An empty file means that output or input was not asked for, a
// program of -1 leaves the current one, and a tone of 0 Hz selects the program signal instead of a
// sine.
struct Options
{
    juce::File signalFile, outputFile, describeFile, settingsFile, stateOutFile;
    juce::StringArray assignments;
    int program = -1;
    bool printState = false;
    double sampleRate = 48000.0;
    int block = 512;
    double toneHz = 0.0, levelDb = -12.0, seconds = 3.0;
    bool valid = true;
};

// Walks the arguments as key and value pairs from index 1, past the program name. It does not stop
// at an unknown key but marks the result invalid, and main then prints the usage and returns 2.
Options parse (const juce::StringArray& args)
{
    Options o;
    for (int i = 1; i < args.size(); i += 2)
    {
        const auto& key = args[i];
        if (key == "--print-state")
        {
            o.printState = true;
            // This key takes no value, so stepping back turns the loop's += 2 into a step of one:
            // found at index 3, the next key is read at 4.
            --i;
            continue;
        }
        // A key at the very end has no value to read, so the walk ends before args[i + 1] is used.
        if (i + 1 >= args.size())
        {
            o.valid = false;
            break;
        }
        const auto& value = args[i + 1];
        if (key == "--signal")        o.signalFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (key == "--out")      o.outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (key == "--describe") o.describeFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (key == "--block")    o.block = value.getIntValue();
        else if (key == "--tone")     o.toneHz = value.getDoubleValue();
        else if (key == "--level")    o.levelDb = value.getDoubleValue();
        else if (key == "--seconds")  o.seconds = value.getDoubleValue();
        else if (key == "--settings") o.settingsFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (key == "--write-state") o.stateOutFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (key == "--program")  o.program = value.getIntValue();
        else if (key == "--set")      o.assignments.add (value);
        else                          o.valid = false;
    }
    // The block must be positive because render() advances by it; text that is no number reads as
    // 0 and is refused here. The length must exceed one second because rmsDb() measures the last
    // second. A settings file that was named must exist, while an unnamed one passes.
    o.valid = o.valid && o.block > 0 && o.seconds > 1.0
           && (o.settingsFile == juce::File() || o.settingsFile.existsAsFile());
    return o;
}

// The processor state the stand-alone app keeps in its settings file.
bool restoreFromSettings (SornProcessor& processor, const juce::File& settingsFile)
{
    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings (settingsFile, options);
    juce::MemoryBlock state;
    // A missing entry, text that does not decode and an empty state all end here, before the
    // processor is touched.
    if (! state.fromBase64Encoding (settings.getValue ("filterState")) || state.isEmpty())
        return false;

    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    return true;
}

// id=value with the plain value, as a user would set it.
bool assign (SornProcessor& processor, const juce::String& assignment)
{
    // Without a "=" the whole text would be taken as the ID, so the test below asks for the sign
    // as well as for a known parameter.
    auto* parameter = processor.parameters.getParameter (assignment.upToFirstOccurrenceOf ("=", false, false));
    if (parameter == nullptr || ! assignment.contains ("="))
        return false;

    // The processor takes normalised values, so the plain one is converted first. For a linear
    // range of 0 to 50, "x=20" would be set as 0.4.
    const auto plain = assignment.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    return true;
}

// Lists the preset name, then one line per ranged parameter with its plain value. These lines have
// the ID=VALUE form that assign() reads.
juce::String stateSummary (SornProcessor& processor)
{
    juce::String text;
    text << "preset=" << processor.presetManager.currentName.get() << "\n";
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (p))
            text << withId->getParameterID() << "=" << withId->convertFrom0to1 (withId->getValue()) << "\n";
    return text;
}

// Plays the buffer through the processor in host-sized blocks, in place.
void render (SornProcessor& processor, juce::AudioBuffer<float>& audio, int block)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        // The last block may be shorter. At 48000 Hz, 3 seconds are 144000 samples: 281 blocks of
        // 512 cover 143872, and the last one has 128.
        const int n = std::min (block, audio.getNumSamples() - start);
        // The view refers to the channels of audio from start on and copies nothing, which is why
        // the output replaces the input.
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Declared before the processor so that JUCE is up before it is built and shut down only after
    // it is destroyed.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto options = parse (juce::StringArray (argv, argc));
    if (! options.valid)
    {
        std::fprintf (stderr, "usage: zem-reference [--settings APP.settings] [--program N] [--set ID=VALUE]...\n"
                              "                     [--write-state FILE.b64] [--print-state] [--describe FILE.tsv]\n"
                              "                     [--signal IN.wav] [--out OUT.wav] [--block N]\n"
                              "                     [--tone HZ --level DBFS] [--seconds S]\n");
        return 2;
    }

    SornProcessor processor;

    // The order of the next three steps matters: the saved state comes first, a program replaces
    // what it sets, and single assignments come last so that they win over both.
    if (options.settingsFile != juce::File() && ! restoreFromSettings (processor, options.settingsFile))
    {
        std::fprintf (stderr, "zem-reference: no processor state in %s\n", options.settingsFile.getFullPathName().toRawUTF8());
        return 1;
    }

    if (options.program >= 0)
        processor.setCurrentProgram (options.program);

    for (const auto& assignment : options.assignments)
    {
        if (! assign (processor, assignment))
        {
            std::fprintf (stderr, "zem-reference: cannot set %s\n", assignment.toRawUTF8());
            return 2;
        }
    }

    // Taken after all changes and before any audio is played, so the file holds the settings as
    // asked for. It is plain Base64 text of the state block.
    if (options.stateOutFile != juce::File())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        if (! options.stateOutFile.replaceWithText (state.toBase64Encoding()))
        {
            std::fprintf (stderr, "zem-reference: cannot write %s\n", options.stateOutFile.getFullPathName().toRawUTF8());
            return 1;
        }
    }

    if (options.printState)
        std::printf ("%s", stateSummary (processor).toRawUTF8());

    if (options.describeFile != juce::File() && ! options.describeFile.replaceWithText (describe (processor)))
    {
        std::fprintf (stderr, "zem-reference: cannot write %s\n", options.describeFile.getFullPathName().toRawUTF8());
        return 1;
    }

    // A tone alone is enough to render and print the levels, even when no file is written. With
    // none of the three, the run ends after the state and description.
    const bool wantsAudio = options.toneHz > 0.0 || options.signalFile != juce::File() || options.outputFile != juce::File();
    if (! wantsAudio)
        return 0;

    // The level option acts on the tone only; the program signal has its own fixed levels.
    auto audio = options.toneHz > 0.0 ? makeTone (options.sampleRate, options.seconds, options.toneHz, options.levelDb)
                                      : makeProgramSignal (options.sampleRate, options.seconds);

    if (options.signalFile != juce::File() && ! writeWav (options.signalFile, audio, options.sampleRate))
    {
        std::fprintf (stderr, "zem-reference: cannot write %s\n", options.signalFile.getFullPathName().toRawUTF8());
        return 1;
    }

    // render() overwrites the buffer, so the input has to be written and measured before it. Only
    // the first channel's input level is taken.
    const auto inDb = rmsDb (audio, 0, options.sampleRate);
    // The layout and rate are set before preparing. The block given here is the largest one
    // render() passes, so the processor can size its buffers by it.
    processor.setPlayConfigDetails (2, 2, options.sampleRate, options.block);
    processor.prepareToPlay (options.sampleRate, options.block);
    render (processor, audio, options.block);

    if (options.outputFile != juce::File() && ! writeWav (options.outputFile, audio, options.sampleRate))
    {
        std::fprintf (stderr, "zem-reference: cannot write %s\n", options.outputFile.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("in_rms_db=%.3f out_rms_db_1=%.3f out_rms_db_2=%.3f\n",
                 inDb, rmsDb (audio, 0, options.sampleRate), rmsDb (audio, 1, options.sampleRate));
    return 0;
}
