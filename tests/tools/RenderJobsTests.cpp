/*
 * Runs the same inputs with one worker and with two and demands equal results: outputs byte for
 * byte, the report, and one line per file in input order, however the files finish. outputs()
 * takes a snapshot of the output folder and linesWithoutTimes() strips what differs from run to
 * run. Both runs write to the same folder and the same report, so the first run's results have to
 * be read before the second starts. A second test mixes in files that fail and follows their lines
 * and exit codes.
 */
#if defined(ZEM_RENDER_EXE)

#include "RenderTestSupport.h"

#include <map>

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;

class RenderJobs : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can take the
        // folder as given.
        ASSERT_TRUE (file ("out").createDirectory().wasOk());
    }

    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // The output folder's files and their bytes, by name.
    std::map<juce::String, juce::MemoryBlock> outputs() const
    {
        std::map<juce::String, juce::MemoryBlock> files;

        // Hidden files are listed too, and one that can't be read stays as an empty block, so both
        // show up in a comparison.
        for (const auto& f : file ("out").findChildFiles (juce::File::findFiles, false, "*"))
            f.loadFileAsData (files[f.getFileName()]);

        return files;
    }
};

// The lines of standard error without their timings: "a.wav -> a.wav" for a
// written file, the message itself for anything else.
juce::StringArray linesWithoutTimes (const juce::String& output)
{
    juce::StringArray lines;

    // trimEnd drops the last newline, which would otherwise count as one more, empty line. "x: 100
    // %, T real time; more" comes out as "x; more", so what follows the timing is still compared.
    for (const auto& line : juce::StringArray::fromLines (output.trimEnd()))
        lines.add (line.contains (": 100 %, ") ? line.upToFirstOccurrenceOf (": 100 %, ", false, false)
                                                     + line.fromFirstOccurrenceOf ("real time", false, false)
                                               : line);

    return lines;
}
} // namespace

TEST_F (RenderJobs, ParallelFilesAreTheSameFilesWithTheSameLinesInInputOrder)
{
    // The first file is the longest, so with two jobs it finishes last.
    writeWav (file ("a.wav"), programme (2, rate, 4.0), rate, 32);
    // Other channel counts, rates and depths, so that a worker's next file differs in format from
    // the one before.
    writeWav (file ("b.wav"), programme (1, rate, 0.7), rate, 16);
    writeWav (file ("c.wav"), sine (2, 44100.0, 0.5, 0.4f, 300.0), 44100.0, 24);
    writeWav (file ("d.wav"), programme (2, 96000.0, 0.6), 96000.0, 24);
    const juce::StringArray inputs { path ("a.wav"), path ("b.wav"), path ("c.wav"), path ("d.wav") };

    for (const auto& extra : { juce::StringArray {}, juce::StringArray { "--loudness", "-18", "-p", "Podcast Leveler" } })
    {
        SCOPED_TRACE (extra.joinIntoString (" "));

        juce::StringArray arguments { "--force", "-o", path ("out"), "--report", path ("r.json"), "--set", "output=-12" };
        arguments.addArray (extra);
        arguments.addArray (inputs);

        auto one = arguments;
        one.insert (0, "-j");
        one.insert (1, "1");
        const auto serial = runRenderer (one);
        ASSERT_EQ (serial.exitCode, 0) << serial.output;
        const auto serialFiles = outputs();
        const auto serialReport = file ("r.json").loadFileAsString();

        auto two = arguments;
        two.insert (0, "--jobs=2");
        const auto parallel = runRenderer (two);
        ASSERT_EQ (parallel.exitCode, 0) << parallel.output;

        // Guards against two equal but incomplete sets; a leftover temporary would also change the
        // count.
        ASSERT_EQ (serialFiles.size(), 4u);
        EXPECT_TRUE (serialFiles == outputs());
        // Holds only while the report carries neither timings nor the number of jobs.
        EXPECT_EQ (serialReport, file ("r.json").loadFileAsString());

        const auto lines = linesWithoutTimes (parallel.output);
        EXPECT_EQ (lines, linesWithoutTimes (serial.output));
        ASSERT_EQ (lines.size(), 4) << parallel.output;

        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (lines[i].startsWith (juce::String::charToString ('a' + i) + ".wav -> ")) << parallel.output;
    }
}

TEST_F (RenderJobs, OneBadFileFailsOnlyItselfAndTheWorstCodeWins)
{
    // Three seconds against half a second: later files can be done or refused while a.wav, whose
    // line has to come first, is still rendering.
    writeWav (file ("a.wav"), programme (2, rate, 3.0), rate, 24);
    file ("notes.txt").replaceWithText ("not audio\n");
    writeWav (file ("b.wav"), programme (1, rate, 0.5), rate, 16);
    writeWav (file ("c.wav"), programme (1, rate, 0.5), rate, 16);
    writeWav (file ("d.wav"), programme (2, rate, 0.5), rate, 16);
    file ("out/c.wav").replaceWithText ("keep me");

    const auto result = runRenderer ({ "-j", "2", "--set", "output=-12", "-o", path ("out"), path ("a.wav"), path ("notes.txt"),
                                       path ("b.wav"), path ("c.wav"), path ("d.wav") });

    // notes.txt is worth 2, and c.wav, refused because its output exists and `--force` is absent,
    // is worth 3; the higher code is returned.
    EXPECT_EQ (result.exitCode, 3) << result.output;
    // 3.0 s at 48 kHz are 144,000 samples and 0.5 s are 24,000, so the good files are complete.
    EXPECT_EQ (readAudio (file ("out/a.wav")).buffer.getNumSamples(), 144000);
    EXPECT_EQ (readAudio (file ("out/b.wav")).buffer.getNumSamples(), 24000);
    EXPECT_EQ (readAudio (file ("out/d.wav")).buffer.getNumSamples(), 24000);
    EXPECT_EQ (file ("out/c.wav").loadFileAsString(), "keep me");
    EXPECT_EQ (file ("out").findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 4); // no leftovers

    const auto lines = linesWithoutTimes (result.output);
    ASSERT_EQ (lines.size(), 5) << result.output;
    EXPECT_TRUE (lines[0].startsWith ("a.wav -> a.wav")) << result.output;
    EXPECT_TRUE (lines[1].contains ("notes.txt: not an audio file")) << result.output;
    EXPECT_TRUE (lines[2].startsWith ("b.wav -> b.wav")) << result.output;
    EXPECT_TRUE (lines[3].contains ("out/c.wav: exists")) << result.output;
    EXPECT_TRUE (lines[4].startsWith ("d.wav -> d.wav")) << result.output;

    // An input error alone gives its own code.
    const auto inputOnly = runRenderer ({ "-q", "--force", "-j", "3", "-o", path ("out"), path ("notes.txt"), path ("b.wav"), path ("d.wav") });
    // `--force` keeps the files left by the first run from adding a 3.
    EXPECT_EQ (inputOnly.exitCode, 2) << inputOnly.output;
}

#endif
