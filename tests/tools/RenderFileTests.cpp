/*
 * Checks what the renderer writes when it succeeds: container, sample size, length, the plot, the
 * listings and the progress line. Settings are tested by comparison: two command lines that should
 * mean the same parameters are rendered from one input, and their audio must be identical.
 * renderTo does the rendering for those comparisons and checks the exit code. Where a saved state
 * or a preset in the user's library is needed, the plug-in's own SornProcessor produces it in the
 * test process, and the renderer then loads it as a separate program.
 */
#if defined(ZEM_RENDER_EXE)

#include "RenderTestSupport.h"

#include "common/ProductInfo.h"
#include "presets/PresetLibrary.h"
#include "processor/SornProcessor.h"

#include <juce_graphics/juce_graphics.h>

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;

class RenderFiles : public RenderFixture
{
protected:
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // Puts -q, -o and the output path before the caller's arguments by inserting at 0, 1 and 2,
    // then reads the result back. A failing exit code is noted with EXPECT, as ASSERT cannot be
    // used in a function that returns a value, so the read still follows.
    Audio renderTo (const juce::String& outName, juce::StringArray arguments)
    {
        arguments.insert (0, "-q");
        arguments.insert (1, "-o");
        arguments.insert (2, path (outName));
        const auto result = runRenderer (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAudio (file (outName));
    }
};
} // namespace

TEST_F (RenderFiles, OutputFormatAndSampleSizeFollowTheInputUnlessAsked)
{
    struct Case
    {
        const char* input;
        int inputBits;
        juce::StringArray options;
        const char* expectedFile;
        const char* expectedFormat;
        int expectedBits;
        bool expectedFloat;
    };

    // Without options the container and sample size of the input are kept, and a 32-bit WAV comes
    // back as float. Ogg Vorbis is the exception: its output becomes a 32-bit float WAV. FLAC
    // stores integers, so 32-bit input drops to 24 there. The AIFF extension follows the input,
    // .aif, unless --format names the container, which gives .aiff.
    const Case cases[] = {
        { "a.wav", 16, {}, "a.zem.wav", "WAV file", 16, false },
        { "a.wav", 24, {}, "a.zem.wav", "WAV file", 24, false },
        { "a.wav", 32, {}, "a.zem.wav", "WAV file", 32, true },
        { "a.flac", 24, {}, "a.zem.flac", "FLAC file", 24, false },
        { "a.aif", 16, {}, "a.zem.aif", "AIFF file", 16, false },
        { "a.ogg", 16, {}, "a.zem.wav", "WAV file", 32, true },
        { "a.wav", 24, { "--format", "flac" }, "a.zem.flac", "FLAC file", 24, false },
        { "a.wav", 32, { "--format", "flac" }, "a.zem.flac", "FLAC file", 24, false },
        { "a.wav", 16, { "--bits", "32f" }, "a.zem.wav", "WAV file", 32, true },
        { "a.wav", 16, { "--format", "aiff", "--bits", "24" }, "a.zem.aiff", "AIFF file", 24, false },
        { "a.flac", 16, { "--bits", "24" }, "a.zem.flac", "FLAC file", 24, false },
    };

    const auto signal = sine (2, rate, 0.25, 0.4f, 500.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " " + juce::String (c.inputBits) + " " + c.options.joinIntoString (" "));

        const auto input = file (c.input);
        const auto ext = input.getFileExtension();

        if (ext == ".flac")
        {
            juce::FlacAudioFormat flac;
            writeWith (flac, input, signal, rate, c.inputBits);
        }
        else if (ext == ".aif")
        {
            juce::AiffAudioFormat aiff;
            writeWith (aiff, input, signal, rate, c.inputBits);
        }
        else if (ext == ".ogg")
        {
            juce::OggVorbisAudioFormat ogg;
            writeWith (ogg, input, signal, rate, 16, 5);
        }
        else
        {
            writeWav (input, signal, rate, c.inputBits);
        }

        auto arguments = c.options;
        // No -o is passed, so the output name comes from the input: a.wav becomes a.zem.wav in the
        // same folder.
        arguments.addArray ({ "-q", input.getFullPathName() });
        const auto result = runRenderer (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto out = readAudio (file (c.expectedFile));
        EXPECT_EQ (out.formatName, c.expectedFormat);
        EXPECT_EQ (out.bitsPerSample, c.expectedBits);
        EXPECT_EQ (out.isFloat, c.expectedFloat);
        EXPECT_EQ (out.sampleRate, rate);
        EXPECT_EQ (out.buffer.getNumChannels(), 2);
        // 0.25 s at 48 kHz, 12000 frames, must come back exactly, for the lossy Ogg input as well.
        EXPECT_EQ (out.buffer.getNumSamples(), signal.getNumSamples());

        // The cases share file names and run without --force, so an output left behind would make
        // the next one end with exit code 3.
        input.deleteFile();
        file (c.expectedFile).deleteFile();
    }
}

TEST_F (RenderFiles, OutputExtensionPicksTheFormatAndForceReplaces)
{
    writeWav (file ("in.wav"), sine (1, rate, 0.2, 0.3f, 440.0), rate, 16);

    EXPECT_EQ (renderTo ("take.flac", { path ("in.wav") }).formatName, "FLAC file");
    EXPECT_EQ (renderTo ("take.aiff", { path ("in.wav") }).formatName, "AIFF file");
    EXPECT_EQ (renderTo ("take.out", { path ("in.wav") }).formatName, "WAV file"); // unknown: as the input

    file ("old.wav").replaceWithText ("old");
    EXPECT_EQ (renderTo ("old.wav", { "--force", path ("in.wav") }).buffer.getNumSamples(), 9600);
}

TEST_F (RenderFiles, RendersAtTheEdgesOfTheSampleRateRange)
{
    for (double sampleRate : { 8000.0, 22050.0, 384000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto input = programme (2, sampleRate, 0.5);
        writeWav (file ("in.wav"), input, sampleRate, 32);

        const auto out = renderTo ("out.wav", { "--force", path ("in.wav") });
        EXPECT_EQ (out.sampleRate, sampleRate);
        // ASSERT rather than EXPECT: the loop below reads as many samples as the input has, which
        // a shorter output would not hold.
        ASSERT_EQ (out.buffer.getNumSamples(), input.getNumSamples());

        for (int c = 0; c < 2; ++c)
        {
            // Wide limits: an RMS above 0.01, about -40 dB, rules out silence, and a peak below
            // 4.0, about +12 dB, rules out a runaway level.
            EXPECT_GT (out.buffer.getRMSLevel (c, 0, input.getNumSamples()), 0.01f);
            EXPECT_LT (out.buffer.getMagnitude (c, 0, input.getNumSamples()), 4.0f);
        }
    }
}

TEST_F (RenderFiles, PresetsAndStateGiveTheSameResultAsTheirParameters)
{
    writeWav (file ("in.wav"), programme (2, rate, 1.0), rate, 32);

    const auto byName = renderTo ("name.wav", { "-p", "Brick Limit", path ("in.wav") });
    // The parameters of the preset written out; if the factory preset changes, these values and
    // those of setOnly below must change with it.
    const auto bySet = renderTo ("set.wav", { "--set", "press=55", "--set", "makeup=10.5", "--set", "character=2",
                                              "--set", "warmth=10", "--set", "tone=0", "--set", "mix=100", path ("in.wav") });
    const auto byDefault = renderTo ("default.wav", { path ("in.wav") });

    EXPECT_TRUE (identical (byName.buffer, bySet.buffer));
    // Guards the line above, which would also hold if both options were ignored.
    EXPECT_FALSE (identical (byName.buffer, byDefault.buffer));

    // --set comes after the preset wherever it stands on the command line.
    const auto setFirst = renderTo ("sf.wav", { "--set", "hpf=0", "-p", "Brick Limit", "--set", "output=-3.5", path ("in.wav") });
    const auto setOnly = renderTo ("so.wav", { "--set", "press=55", "--set", "makeup=10.5", "--set", "character=2",
                                               "--set", "warmth=10", "--set", "output=-3.5", "--set", "hpf=0", path ("in.wav") });
    // Applied in the order given, the preset would switch hpf back on after "hpf=0" and the two
    // would differ.
    EXPECT_TRUE (identical (setFirst.buffer, setOnly.buffer));

    // A saved state, including the output level that presets leave alone.
    {
        SornProcessor processor;
        // Chosen by position here and by name in the reference below, so a changed order of
        // factory presets shows up as a difference.
        processor.presetManager.applyFactoryPreset (8); // Parallel Crush
        PresetManager::setPlainValue (*processor.parameters.getParameter ("output"), -6.0f);
        PresetManager::setPlainValue (*processor.parameters.getParameter ("hpf"), 0.0f);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        ASSERT_TRUE (file ("crush.state").replaceWithData (state.getData(), state.getSize()));
        // The same state as plain XML text, since --state takes both the binary form that a host
        // stores and the XML inside it.
        ASSERT_TRUE (file ("crush.xml").replaceWithText (juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())->toString()));
    }

    const auto byState = renderTo ("state.wav", { "--state", path ("crush.state"), path ("in.wav") });
    const auto byStateXml = renderTo ("statexml.wav", { "--state", path ("crush.xml"), path ("in.wav") });
    const auto byStateSet = renderTo ("stateset.wav", { "-p", "Parallel Crush", "--set", "output=-6", "--set", "hpf=0", path ("in.wav") });
    EXPECT_TRUE (identical (byState.buffer, byStateSet.buffer));
    EXPECT_TRUE (identical (byStateXml.buffer, byStateSet.buffer));

    // The state comes first; a preset then resets what it does not list ("hpf" back on).
    const auto stateThenPreset = renderTo ("sp.wav", { "-p", "Brick Limit", "--state", path ("crush.state"), path ("in.wav") });
    // The reference has output=-6 from the state, which the preset leaves alone, but no hpf=0,
    // which the preset undoes. -p stands before --state in the other call, so the order of loading
    // does not follow the command line.
    const auto presetWithOutput = renderTo ("po.wav", { "-p", "Brick Limit", "--set", "output=-6", path ("in.wav") });
    EXPECT_TRUE (identical (stateThenPreset.buffer, presetWithOutput.buffer));

    // Out-of-range values are clamped as the parameter does (with a warning).
    const auto clamped = renderTo ("clamped.wav", { "--set", "press=250", "--set", "output=-40", path ("in.wav") });
    // press=250 ends at 100 and output=-40 at -12; renderTo expects exit code 0, so clamping is
    // not an error.
    const auto limits = renderTo ("limits.wav", { "--set", "press=100", "--set", "output=-12", path ("in.wav") });
    EXPECT_TRUE (identical (clamped.buffer, limits.buffer));
}

TEST_F (RenderFiles, UserPresetsByFileAndByName)
{
    writeWav (file ("in.wav"), programme (2, rate, 1.0), rate, 32);

    // Only what the file names changes; "output" is never taken from a preset.
    file ("Hard Vox.zemp").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                             "<ZEMPRESET product=\"ZEM-SORN\">\r\n"
                                             "  <P id=\"press\" v=\"70.0\"/>\r\n"
                                             "  <P id=\"character\" v=\"1.0\"/>\r\n"
                                             "  <P id=\"mix\" v=\"80.0\"/>\r\n"
                                             "  <P id=\"output\" v=\"-9.0\"/>\r\n"
                                             "</ZEMPRESET>\r\n");

    const auto byFile = renderTo ("file.wav", { "-p", path ("Hard Vox.zemp"), path ("in.wav") });
    // Leaves out "output": if the -9 in the file were applied, the levels would differ and the
    // comparison fail.
    const auto bySet = renderTo ("set.wav", { "--set", "press=70", "--set", "character=1", "--set", "mix=80", path ("in.wav") });
    EXPECT_TRUE (identical (byFile.buffer, bySet.buffer));

    // Saved in the user's library (HOME is this run's own), found by name and listed.
    {
        SornProcessor processor;
        PresetManager::setPlainValue (*processor.parameters.getParameter ("press"), 70.0f);
        PresetManager::setPlainValue (*processor.parameters.getParameter ("character"), 1.0f);
        PresetManager::setPlainValue (*processor.parameters.getParameter ("mix"), 80.0f);
        ASSERT_TRUE (processor.presetManager.savePreset ("Render Test Vox"));
    }

    const auto byName = renderTo ("name.wav", { "-p", "Render Test Vox", path ("in.wav") });
    EXPECT_TRUE (identical (byName.buffer, bySet.buffer));

    const auto list = runRenderer ({ "--list-presets" });
    const auto names = juce::StringArray::fromLines (list.output.trim());
    // Factory presets take positions 0 to 9, so a user preset comes at 10 or later.
    EXPECT_GE (names.indexOf ("Render Test Vox"), 10);

    // Removes the preset again, so tests that run later with the same HOME do not list it.
    for (const auto& userPreset : listUserPresets())
        if (userPreset.getFileNameWithoutExtension() == "Render Test Vox")
            userPreset.deleteFile();
}

TEST_F (RenderFiles, PlotIsADecodablePngOfTheChosenSize)
{
    writeWav (file ("in.wav"), programme (2, rate, 4.0), rate, 24);

    const auto result = runRenderer ({ "-q", "--plot", path ("run.png"), "-p", "Podcast Leveler", path ("in.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto image = juce::PNGImageFormat::loadFrom (file ("run.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 640);

    // The traces are drawn: output amber and gain-reduction blue both appear.
    int amber = 0, blue = 0;
    // Every second pixel in both directions: 600 x 320 = 192000 samples. PlotImageTests has the
    // curve colours: amber ea a4 3c is 234, 164, 60 and passes the first condition, blue 4b b2 dc
    // is 75, 178, 220 and passes the second.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const auto c = image.getPixelAt (x, y);
            amber += (c.getRed() > 200 && c.getGreen() > 130 && c.getGreen() < 190 && c.getBlue() < 100) ? 1 : 0;
            blue += (c.getBlue() > 150 && c.getRed() < 120) ? 1 : 0;
        }

    EXPECT_GT (amber, 200);
    EXPECT_GT (blue, 200);

    const auto review = juce::File (ZEM_TEST_OUTPUT_DIR).getChildFile ("render-plot.png");
    review.getParentDirectory().createDirectory();
    file ("run.png").copyFileTo (review);

    // Without --force an existing plot is kept.
    const auto again = runRenderer ({ "-q", "--force", "-o", path ("x.wav"), "--plot", path ("run.png"), path ("in.wav") });
    EXPECT_EQ (again.exitCode, 0) << again.output;
    const auto refused = runRenderer ({ "-q", "-o", path ("y.wav"), "--plot", path ("run.png"), path ("in.wav") });
    EXPECT_EQ (refused.exitCode, 3) << refused.output;
    // Shows that the plot's target is checked before the audio output is put in place.
    EXPECT_FALSE (file ("y.wav").exists());
}

TEST_F (RenderFiles, HelpVersionPresetListAndProgress)
{
    const auto help = runRenderer ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.contains ("Exit codes"));

    const auto version = runRenderer ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.output.trim(), juce::String ("zem-sorn-render ") + ProductInfo::version);

    const auto list = runRenderer ({ "--list-presets" });
    EXPECT_EQ (list.exitCode, 0);
    const auto names = juce::StringArray::fromLines (list.output.trim());
    ASSERT_GE (names.size(), 10);
    EXPECT_EQ (names[0], "Default");
    EXPECT_EQ (names[2], "Rap Upfront");
    EXPECT_EQ (names[9], "Warm Vintage");

    // Standard error is a pipe here: one line per file, with percent and speed.
    writeWav (file ("in.wav"), sine (1, rate, 0.5, 0.3f, 440.0), rate, 16);
    const auto loud = runRenderer ({ path ("in.wav") });
    EXPECT_EQ (loud.exitCode, 0);
    EXPECT_TRUE (loud.output.contains ("in.wav -> in.zem.wav: 100 %")) << loud.output;
    EXPECT_TRUE (loud.output.contains ("x real time")) << loud.output;
    // A carriage return would mean the redrawn bar, which belongs on a terminal and would clutter
    // a log.
    EXPECT_FALSE (loud.output.containsChar ('\r'));

    // in.zem.wav exists from the run before; without --force this one would end with exit code 3
    // and a message.
    const auto quiet = runRenderer ({ "-q", "--force", path ("in.wav") });
    EXPECT_EQ (quiet.exitCode, 0);
    EXPECT_TRUE (quiet.output.isEmpty()) << quiet.output;
}

#endif
