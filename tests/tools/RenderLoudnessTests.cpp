/*
 * Renders known signals with a loudness target, measures the written files again and holds target,
 * JSON report and printed line against each other. measureFile uses the render code's own
 * LoudnessMeter, so agreement alone wouldn't show that the meter is right; a reference tone of
 * known level and plain RMS and peak comparisons anchor it. The tests cover a single constant
 * gain, a gain that changes which blocks count, a true peak that is reported but not limited, and
 * files with no measurable loudness.
 */
#if defined(ZEM_RENDER_EXE)

#include "RenderTestSupport.h"

#include "render/Loudness.h"

#include <cmath>

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;
// Printed figures carry the real minus sign U+2212, so expected texts are built from this and a
// positive number.
const juce::String minus = juce::String::charToString (juce::juce_wchar (0x2212));

render::LoudnessFigures measureFile (const juce::File& file)
{
    const auto audio = readAudio (file);
    render::LoudnessMeter meter (audio.buffer.getNumChannels(), audio.sampleRate);
    meter.add (audio.buffer, 0, audio.buffer.getNumSamples());
    return meter.figures();
}

class RenderLoudness : public RenderFixture
{
protected:
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    RunResult render (juce::StringArray arguments)
    {
        // Tests write the same output name several times, which is refused without this.
        arguments.insert (0, "--force");
        return runRenderer (arguments);
    }

    juce::var readReport (const juce::String& name) const
    {
        return juce::JSON::parse (file (name).loadFileAsString());
    }
};

const juce::var& loudnessOf (const juce::var& report, int index = 0)
{
    // The result refers into `report`, so the caller has to keep the report in a variable while
    // using it. A missing key gives a void var, not an error.
    return report["files"][index]["loudness"];
}
} // namespace

TEST_F (RenderLoudness, EachTargetIsMetWithinATenthAndReportedBeforeAndAfter)
{
    writeWav (file ("in.wav"), programme (2, rate, 6.0), rate, 32);

    // No target here: this is the level after processing and before any gain, which the report's
    // "before" figures have to match.
    const auto plain = render ({ "-q", "-o", path ("plain.wav"), path ("in.wav") });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    const auto processed = measureFile (file ("plain.wav"));
    const auto plainRms = readAudio (file ("plain.wav")).buffer.getRMSLevel (0, 0, 6 * 48000);

    for (double target : { -16.0, -23.0, -14.0, -40.0 })
    {
        SCOPED_TRACE (target);
        // The 0 dBTP ceiling leaves these targets room, as a true peak warning is ruled out below.
        const auto result = render ({ "-o", path ("out.wav"), "--loudness", juce::String (target),
                                      "--true-peak", "0", "--report", path ("r.json"), path ("in.wav") });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto written = measureFile (file ("out.wav"));
        EXPECT_NEAR (written.integratedLufs, target, 0.1);

        // One constant gain: the range stays, level and peak move by the gain.
        const auto report = readReport ("r.json");
        const auto& loudness = loudnessOf (report);
        const double gain = loudness["gainDb"];
        EXPECT_NEAR (static_cast<double> (loudness["before"]["integratedLufs"]), processed.integratedLufs, 0.01);
        EXPECT_NEAR (static_cast<double> (loudness["before"]["truePeakDbtp"]), processed.truePeakDbtp, 0.01);
        EXPECT_NEAR (static_cast<double> (loudness["after"]["integratedLufs"]), written.integratedLufs, 0.01);
        EXPECT_NEAR (static_cast<double> (loudness["after"]["rangeLu"]), processed.rangeLu, 0.05);
        EXPECT_NEAR (static_cast<double> (loudness["after"]["truePeakDbtp"]), written.truePeakDbtp, 0.01);
        // If processing leaves −20.0 LUFS and the target is −16, the gain has to be +4.0 dB.
        EXPECT_NEAR (gain, target - processed.integratedLufs, 0.02);
        // Checks the gain on the samples themselves, without the meter: twice the RMS would be 20
        // log10(2), about 6.02 dB.
        EXPECT_NEAR (20.0 * std::log10 (readAudio (file ("out.wav")).buffer.getRMSLevel (0, 0, 6 * 48000) / plainRms), gain, 0.01);
        EXPECT_EQ (static_cast<double> (report["loudnessTargetLufs"]), target);
        EXPECT_EQ (static_cast<int> (report["files"][0]["exitCode"]), 0);
        EXPECT_TRUE (static_cast<bool> (report["files"][0]["written"]));

        // The file's line carries the same figures.
        const auto expected = "loudness " + minus + juce::String (-processed.integratedLufs, 1) + " -> "
                              + minus + juce::String (-target, 1) + " LUFS, range ";
        EXPECT_TRUE (result.output.contains ("in.wav -> out.wav: 100 %")) << result.output;
        EXPECT_TRUE (result.output.contains (expected)) << result.output << "\nexpected: " << expected;
        EXPECT_TRUE (result.output.contains (" dBTP, gain ")) << result.output;
        EXPECT_FALSE (result.output.contains ("warning")) << result.output;
    }
}

// EBU Tech 3341 test 1 through the whole renderer, with the processor set to
// pass the signal: −23 dBFS of 1 kHz in both channels reads −23.0 LUFS.
TEST_F (RenderLoudness, ReferenceToneReadsItsLevelThroughTheRenderer)
{
    // 10^(−23/20) is about 0.0708, the peak amplitude of a −23 dBFS sine.
    auto tone = sine (2, rate, 20.0, std::pow (10.0f, -23.0f / 20.0f), 1000.0);
    tone.copyFrom (1, 0, tone, 0, 0, tone.getNumSamples()); // in phase, as the reference is
    writeWav (file ("ref.wav"), tone, rate, 32);

    auto arguments = unityArguments();
    arguments.addArray ({ "-q", "-o", path ("out.wav"), "--loudness", "-23", "--report", path ("r.json"), path ("ref.wav") });
    const auto result = render (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto report = readReport ("r.json");
    const auto& loudness = loudnessOf (report);
    EXPECT_NEAR (static_cast<double> (loudness["before"]["integratedLufs"]), -23.0, 0.1);
    // The tone is at the target already, so next to no gain is left to apply, and a steady level
    // has no loudness range.
    EXPECT_NEAR (static_cast<double> (loudness["gainDb"]), 0.0, 0.1);
    EXPECT_NEAR (static_cast<double> (loudness["before"]["rangeLu"]), 0.0, 0.1);
    EXPECT_NEAR (measureFile (file ("out.wav")).integratedLufs, -23.0, 0.1);
}

// Raising a quiet take lifts gating blocks over the −70 LUFS absolute gate,
// which changes the measurement beyond the gain: the target is still met.
TEST_F (RenderLoudness, BlocksCrossingTheAbsoluteGateStillLandOnTheTarget)
{
    // Before: only the −60 dBFS part passes the gate. After +44 dB the −72 dBFS
    // part is at −28 LUFS, within 10 LU of the mean, and counts.
    auto quiet = toneBurst (2, rate, static_cast<int> (rate * 12.0), 0, static_cast<int> (rate * 4.0),
                            std::pow (10.0f, -60.0f / 20.0f), 1000.0);
    // Overwrites the last 8 of the 12 seconds. 0.13 radians per sample is about 993 Hz at 48 kHz,
    // close to the first part's tone.
    for (int c = 0; c < 2; ++c)
        for (int i = static_cast<int> (rate * 4.0); i < quiet.getNumSamples(); ++i)
            quiet.setSample (c, i, std::pow (10.0f, -72.0f / 20.0f) * static_cast<float> (std::sin (0.13 * i)));
    writeWav (file ("quiet.wav"), quiet, rate, 32);

    auto arguments = unityArguments();
    arguments.addArray ({ "-q", "-o", path ("out.wav"), "--loudness", "-16", path ("quiet.wav") });
    const auto result = render (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Going by the first measurement alone would add 44 dB and end near −20.3 LUFS: 4 s at −16 and
    // 8 s at −28 average to a power 4.3 dB below the louder part. The gain has to allow for the
    // blocks that begin to count.
    EXPECT_NEAR (measureFile (file ("out.wav")).integratedLufs, -16.0, 0.1);
}

TEST_F (RenderLoudness, TruePeakAboveTheCeilingIsToldAndNothingIsClippedOrLimited)
{
    // Sparse loud clicks over a quiet bed: a gain to −10 LUFS throws the crests far over −1 dBTP.
    auto signal = sine (2, rate, 4.0, 0.02f, 300.0);
    // One click every 24,000 samples, half a second, each 48 samples or 1 ms long; i - start
    // restarts the phase, so they are all alike. Being so short they set the peak while the mean
    // level stays low.
    for (int start = 0; start < signal.getNumSamples(); start += 24000)
        for (int c = 0; c < 2; ++c)
            for (int i = start; i < start + 48; ++i)
                signal.setSample (c, i, 0.5f * static_cast<float> (std::sin (0.7 * (i - start))));
    writeWav (file ("in.wav"), signal, rate, 32);

    auto arguments = unityArguments();
    arguments.addArray ({ "-o", path ("out.wav"), "--loudness", "-10", "--report", path ("r.json"), path ("in.wav") });
    const auto result = render (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto report = readReport ("r.json");
    const auto& loudness = loudnessOf (report);
    const double over = loudness["truePeakOverDb"];
    const double peakAfter = loudness["after"]["truePeakDbtp"];
    EXPECT_GT (over, 3.0);
    // The default ceiling is −1 dBTP, so the excess is the peak minus −1: a peak of +4.0 gives
    // 5.0.
    EXPECT_NEAR (over, peakAfter + 1.0, 0.01);

    // Told on the file's line, by how much, and the samples go over full scale untouched.
    const auto line = result.output.fromFirstOccurrenceOf ("in.wav -> out.wav: 100 %", true, false);
    const auto told = line.fromFirstOccurrenceOf ("; warning: true peak ", false, false);
    EXPECT_TRUE (told.upToFirstOccurrenceOf ("\n", false, false).endsWith (" dB above the " + minus + "1.0 dBTP ceiling")) << result.output;
    // `told` begins with the number itself, so getDoubleValue reads it and stops at the text. 0.06
    // leaves room for a figure rounded to one decimal.
    EXPECT_NEAR (told.getDoubleValue(), over, 0.06) << result.output;
    const auto out = readAudio (file ("out.wav"));
    EXPECT_TRUE (out.isFloat);
    // In decibels the output's crest is the input's plus the gain; a limiter or clipping would
    // make it lower. Float samples can hold values past 1.0.
    EXPECT_NEAR (20.0 * std::log10 (out.buffer.getMagnitude (0, out.buffer.getNumSamples())),
                 20.0 * std::log10 (signal.getMagnitude (0, signal.getNumSamples())) + static_cast<double> (loudness["gainDb"]), 0.2);

    // Quiet still warns; a 16-bit output also says what it clipped.
    const auto quiet = render ({ "-q", "-o", path ("q.wav"), "--bits", "16", "--loudness", "-10", path ("in.wav") });
    EXPECT_EQ (quiet.exitCode, 0) << quiet.output;
    EXPECT_TRUE (quiet.output.contains ("warning: q.wav: true peak")) << quiet.output;

    // 16-bit samples end at full scale, so here the crests are cut and the line has to say so.
    const auto clipped = render ({ "-o", path ("c.wav"), "--bits", "16", "--loudness", "-10", path ("in.wav") });
    EXPECT_TRUE (clipped.output.contains ("samples clipped at full scale")) << clipped.output;

    // Within the ceiling nothing is said.
    const auto lower = render ({ "-o", path ("l.wav"), "--loudness", "-10", "--true-peak", "0", "-q", path ("in.wav") });
    // Both renders may share l.wav, as only their messages are compared. The one before goes over
    // even the raised ceiling and has to name it as given.
    const auto low = render ({ "-o", path ("l.wav"), "--loudness", "-40", path ("in.wav") });
    EXPECT_FALSE (low.output.contains ("warning")) << low.output;
    EXPECT_TRUE (lower.output.contains ("above the 0.0 dBTP ceiling")) << lower.output;
}

TEST_F (RenderLoudness, ASilentFileFailsAloneAndLeavesNothing)
{
    juce::AudioBuffer<float> silence (2, static_cast<int> (rate));
    // AudioBuffer leaves new samples uninitialised, so this is what makes the silence.
    silence.clear();
    writeWav (file ("silent.wav"), silence, rate, 16);
    // Loud, but at 0.3 s shorter than one 400 ms gating block, so it has no integrated loudness
    // and is treated as silent.
    writeWav (file ("short.wav"), sine (2, rate, 0.3, 0.5f, 440.0), rate, 16);
    writeWav (file ("voice.wav"), programme (1, rate, 2.0), rate, 24);
    ASSERT_TRUE (file ("out").createDirectory().wasOk());

    const auto result = runRenderer ({ "-q", "-o", path ("out"), "--loudness", "-16", "--report", path ("r.json"),
                                       path ("silent.wav"), path ("voice.wav"), path ("short.wav") });

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains ("silent.wav: silent after processing")) << result.output;
    EXPECT_TRUE (result.output.contains ("short.wav: silent after processing")) << result.output;
    EXPECT_TRUE (result.output.contains ("nothing written")) << result.output;
    EXPECT_EQ (file ("out").findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    EXPECT_NEAR (measureFile (file ("out/voice.wav")).integratedLufs, -16.0, 0.1);

    const auto report = readReport ("r.json");
    EXPECT_EQ (static_cast<int> (report["exitCode"]), 1);
    // Entries follow the arguments: 0 is silent.wav, 1 is voice.wav. The failed file has no
    // loudness entry, the written one no error.
    EXPECT_EQ (static_cast<int> (report["files"][0]["exitCode"]), 1);
    EXPECT_FALSE (static_cast<bool> (report["files"][0]["written"]));
    EXPECT_TRUE (report["files"][0]["loudness"].isVoid());
    EXPECT_TRUE (report["files"][1]["error"].isVoid());
    EXPECT_TRUE (report["files"][1]["output"].toString().endsWith ("out/voice.wav"));
}

#endif
