/*
 * Runs the renderer on unusable arguments, inputs and output targets and checks that it fails in
 * an orderly way: the right exit code, a message that names the cause, and no stray or altered
 * files. SetUp fills the fixture's folder with one good input, in.wav, and a set of bad files that
 * the tests refer to by full path. In the cases here, 1 stands for a request that cannot be
 * carried out, 2 for an unreadable or unsupported input, preset or state, and 3 for an output that
 * cannot be written. Later tests mix good and bad files in one run.
 */
#if defined(ZEM_RENDER_EXE)

#include "RenderTestSupport.h"

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;

class RenderErrors : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // 0.5 s at 48 kHz make 24000 stereo frames; other tests here rely on that length and on
        // the two channels.
        writeWav (file ("in.wav"), sine (2, rate, 0.5, 0.3f, 440.0), rate, 16);
        file ("notes.txt").replaceWithText ("not audio\n");
        file ("fake.wav").replaceWithText ("RIFF but not really a wave file at all");
        writeWav (file ("quad.wav"), sine (4, rate, 0.1, 0.3f, 440.0), rate, 16);
        writeWav (file ("slow.wav"), sine (1, 4000.0, 0.1, 0.3f, 440.0), 4000.0, 16);
        // Serves as an output target that must not be touched, so its text is compared at the end
        // of the first test.
        file ("exists.wav").replaceWithText ("keep me");
        file ("garbage.zemp").replaceWithText ("<not a preset");
        file ("other.zemp").replaceWithText ("<?xml version=\"1.0\"?>\n<SOMETHING/>\n");
        file ("state.bin").replaceWithText ("VC2! nonsense");
        juce::AudioBuffer<float> silence (2, 24000);
        silence.clear();
        writeWav (file ("silent.wav"), silence, rate, 16);
    }

    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }
};
} // namespace

TEST_F (RenderErrors, EachBadInputEndsWithOneLineAndItsExitCodeAndWritesNothing)
{
    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String mentions;
    };

    // With several inputs, -o has to name an existing folder, hence the cases with in.wav given
    // twice. With one input and a folder, the output keeps the input's name, so the fixture's own
    // folder leads back to in.wav, and --force does not lift that refusal. The silent file fails
    // because no gain can bring silence to -16 LUFS.
    const Case cases[] = {
        { { path ("missing.wav") }, 2, "missing.wav" },
        { { path ("notes.txt") }, 2, "not an audio file" },
        { { path ("fake.wav") }, 2, "fake.wav" },
        { { path ("quad.wav") }, 2, "4 channels" },
        { { path ("slow.wav") }, 2, "4000 Hz" },
        { { folder.getFullPathName() }, 2, "is a folder" },
        { { "-p", "No Such Preset", path ("in.wav") }, 1, "No Such Preset" },
        { { "-p", path ("absent.zemp"), path ("in.wav") }, 2, "absent.zemp" },
        { { "-p", path ("garbage.zemp"), path ("in.wav") }, 2, "garbage.zemp" },
        { { "-p", path ("other.zemp"), path ("in.wav") }, 2, "other.zemp" },
        { { "-p", folder.getFullPathName(), path ("in.wav") }, 2, "is a folder" },
        { { "--state", path ("absent.bin"), path ("in.wav") }, 2, "absent.bin" },
        { { "--state", path ("other.zemp"), path ("in.wav") }, 2, "other.zemp" },
        { { "--state", path ("state.bin"), path ("in.wav") }, 2, "state.bin" },
        { { "--set", "loudness=3", path ("in.wav") }, 1, "loudness" },
        { { "--set", "press=hard", path ("in.wav") }, 1, "hard" },
        { { "--frobnicate", path ("in.wav") }, 1, "--frobnicate" },
        { { "--block", "0", path ("in.wav") }, 1, "--block" },
        { { "--block", "99999999999", path ("in.wav") }, 1, "1 to 65536" },
        { { "--set", "mix=1e99999999999", path ("in.wav") }, 1, "out of range" },
        { { "-o", path ("exists.wav"), path ("in.wav") }, 3, "exists.wav" },
        { { "-o", path ("nowhere/out.wav"), path ("in.wav") }, 3, "does not exist" },
        { { "-o", path ("nowhere"), path ("in.wav"), path ("in.wav") }, 3, "does not exist" },
        { { "-o", path ("exists.wav"), path ("in.wav"), path ("in.wav") }, 3, "not a folder" },
        { { "-o", path ("in.wav"), "--force", path ("in.wav") }, 3, "overwrite the input" },
        { { "-o", folder.getFullPathName(), "--force", path ("in.wav") }, 3, "overwrite the input" },
        { { "-o", path ("out.wav"), "--format", "flac", path ("in.wav") }, 1, "--format flac" },
        { { "-o", path ("out.flac"), "--bits", "32f", path ("in.wav") }, 1, "32f" },
        { { "--plot", path ("exists.wav"), path ("in.wav") }, 3, "exists.wav" },
        { { "--report", path ("exists.wav"), path ("in.wav") }, 3, "exists.wav" },
        { { "--report", path ("in.wav"), "--force", path ("in.wav") }, 3, "overwrite the input" },
        { { "--loudness", "-80", path ("in.wav") }, 1, juce::String::fromUTF8 ("from \xe2\x88\x92" "70 to 0 LUFS") },
        { { "--loudness", "3", path ("in.wav") }, 1, "--loudness 3" },
        { { "--loudness", "-16", "--true-peak", "1", path ("in.wav") }, 1, "--true-peak 1" },
        { { "-j", "0", path ("in.wav") }, 1, "1 to 256" },
        { { "--loudness", "-16", "-o", path ("out.wav"), path ("silent.wav") }, 1, "silent after processing" },
        { { "--loudness", "-16", path ("silent.wav") }, 1, "nothing written" },
    };

    const auto before = listFolder();
    juce::MemoryBlock original, after;
    ASSERT_TRUE (file ("in.wav").loadFileAsData (original));

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" "));

        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.mentions)) << result.output;
        // trimEnd drops the final line break, so one that is still found means a second line of
        // output.
        EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << result.output;
        EXPECT_EQ (listFolder(), before);
    }

    EXPECT_EQ (file ("exists.wav").loadFileAsString(), "keep me");
    ASSERT_TRUE (file ("in.wav").loadFileAsData (after));
    EXPECT_EQ (after, original);
}

TEST_F (RenderErrors, TextStatesTheXmlParserCannotTakeAreRefused)
{
    const auto nestedState = [] (int bytes)
    {
        // The opening tag has 20 characters, so 1000000 bytes leave room for (1000000 - 20) / 3 =
        // 333326 tags, none of them closed.
        const juce::String open ("<ZEMSORN preset=\"x\">");
        return open + juce::String::repeatedString ("<a>", (bytes - open.length()) / 3);
    };

    const std::pair<const char*, juce::String> cases[] = {
        // The parser would loop for ever on the text after the instruction.
        { "instruction.xml", "<ZEMSORN preset=\"x\">a<?pi ?>b</ZEMSORN>" },
        // One recursion per tag: a megabyte of them overflows the stack.
        { "nested.xml", nestedState (1000000) },
        { "entities.xml", "<!DOCTYPE ZEMSORN [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                          "<ZEMSORN preset=\"&b;\"/>" },
    };

    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (file (name).replaceWithText (text));
        // Listed after the case's own file is written, so that file belongs to the expected state.
        const auto before = listFolder();

        // Waits a while only, so a renderer that hangs fails here instead of stalling the run.
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { ZEM_RENDER_EXE, "-q", "--state", path (name), path ("in.wav") }));
        const bool finished = process.waitForProcessToFinish (30000);
        if (! finished)
            process.kill();
        const auto output = process.readAllProcessOutput();

        // Stops here after a kill, because the exit code of a killed process says nothing about
        // the refusal.
        ASSERT_TRUE (finished);
        EXPECT_EQ (process.getExitCode(), 2u) << output;
        EXPECT_TRUE (output.contains (path (name) + ": not a ZEM-SORN state")) << output;
        EXPECT_EQ (output.trimEnd().indexOfChar ('\n'), -1) << output;
        EXPECT_EQ (listFolder(), before);
    }
}

TEST_F (RenderErrors, AFullDeviceIsAnOutputError)
{
    // A Linux device that can be opened but fails each write with "no space left"; other systems
    // may lack it.
    if (! juce::File ("/dev/full").exists())
        GTEST_SKIP() << "no /dev/full here";

    // --force matters here: the device counts as an existing file, and the refusal to replace one
    // would also give exit code 3 and name the path.
    const auto result = runRenderer ({ "-q", "--force", "-o", "/dev/full", path ("in.wav") });
    EXPECT_EQ (result.exitCode, 3) << result.output;
    EXPECT_TRUE (result.output.contains ("/dev/full")) << result.output;
}

TEST_F (RenderErrors, AFileThatCannotGrowLeavesNoPartialOutput)
{
    // 0.5 s of 16-bit stereo is about 94 KiB; allow 16 KiB.
    const auto before = listFolder();
    // 24000 frames of 2 channels and 2 bytes need 96000 bytes; the limit of 32 counts blocks of
    // 512 bytes, 16384 in all, so writing fails part of the way.
    const auto result = runRendererWithFileSizeLimit ({ "-q", "-o", path ("out.wav"), path ("in.wav") }, 32);

    EXPECT_EQ (result.exitCode, 3) << result.output;
    EXPECT_TRUE (result.output.contains ("out.wav")) << result.output;
    EXPECT_EQ (listFolder(), before); // no out.wav and no temporary file

    // An existing output survives a failed --force.
    file ("out.wav").replaceWithText ("old take");
    const auto forced = runRendererWithFileSizeLimit ({ "-q", "--force", "-o", path ("out.wav"), path ("in.wav") }, 32);
    EXPECT_EQ (forced.exitCode, 3) << forced.output;
    // Had the renderer opened out.wav directly for writing, the old text would be gone before the
    // limit was reached.
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "old take");
}

TEST_F (RenderErrors, OneBadFileDoesNotStopTheOthers)
{
    ASSERT_TRUE (file ("out").createDirectory().wasOk());
    writeWav (file ("second.wav"), sine (1, rate, 0.2, 0.3f, 440.0), rate, 24);

    // The bad file stands in the middle, so second.wav shows that the run goes on after a failure.
    const auto result = runRenderer ({ "-q", "-o", path ("out"), path ("in.wav"), path ("notes.txt"), path ("second.wav") });

    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("notes.txt"));
    EXPECT_EQ (readAudio (file ("out/in.wav")).buffer.getNumSamples(), 24000);
    EXPECT_EQ (readAudio (file ("out/second.wav")).buffer.getNumSamples(), 9600);

    // Input and output failures together report the output failure.
    const auto mixed = runRenderer ({ "-q", "-o", path ("out"), path ("in.wav"), path ("notes.txt") });
    // out/in.wav is still there from the run above and --force is not given, so in.wav fails with
    // 3 and notes.txt with 2.
    EXPECT_EQ (mixed.exitCode, 3) << mixed.output;
}

TEST_F (RenderErrors, TwoInputsOfTheSameNameAreNotWrittenOverEachOther)
{
    ASSERT_TRUE (file ("a").createDirectory().wasOk());
    ASSERT_TRUE (file ("out").createDirectory().wasOk());
    // Mono, while the fixture's in.wav is stereo: the channel count of out/in.wav tells whose
    // audio it holds.
    writeWav (file ("a/in.wav"), sine (1, rate, 0.2, 0.3f, 440.0), rate, 16);

    // --force is given to show that it covers files from before the run, not the output of another
    // input.
    const auto result = runRenderer ({ "-q", "--force", "-o", path ("out"), path ("in.wav"), path ("a/in.wav") });

    EXPECT_EQ (result.exitCode, 3) << result.output;
    EXPECT_EQ (readAudio (file ("out/in.wav")).buffer.getNumChannels(), 2); // the first one's

    // Nor over another input of the same run.
    juce::MemoryBlock original, after;
    ASSERT_TRUE (file ("in.wav").loadFileAsData (original));
    // a/in.wav comes first and would land on in.wav, which is yet to be read as the second input.
    const auto crossed = runRenderer ({ "-q", "--force", "-o", folder.getFullPathName(), path ("a/in.wav"), path ("in.wav") });
    EXPECT_EQ (crossed.exitCode, 3) << crossed.output;
    ASSERT_TRUE (file ("in.wav").loadFileAsData (after));
    EXPECT_EQ (after, original);
}

#endif
