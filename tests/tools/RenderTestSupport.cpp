/*
 * Drives the renderer executable from tests and supplies the audio they feed it and check. A test
 * makes a signal, writes it into the fixture's folder, starts the renderer as a child process,
 * then reads the rendered file back and compares buffers. The helpers share no state beyond that
 * folder. A run that fails to start or times out keeps the exit code -1, and an unreadable file
 * gives an empty buffer, so tests should check those results before the samples.
 */
#include "RenderTestSupport.h"

#if defined(ZEM_RENDER_EXE)

#include <cmath>

namespace rendertest
{
void RenderFixture::SetUp()
{
    // The random 64-bit suffix keeps test processes that run at the same time out of each other's
    // folders.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("zem-render-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder; TearDown is still called.
    ASSERT_TRUE (folder.createDirectory().wasOk());
}

void RenderFixture::TearDown()
{
    folder.deleteRecursively();
}

juce::StringArray RenderFixture::listFolder() const
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());

    // Directory order differs between file systems; a case-sensitive sort lets tests compare
    // against a fixed list.
    names.sort (false);
    return names;
}

namespace
{
RunResult run (const juce::StringArray& command)
{
    RunResult result;
    juce::ChildProcess process;

    // On a failed start the result keeps exit code -1 and empty output, which cannot be mistaken
    // for a success with code 0.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    // Reading comes before waiting because it drains the pipe until the child closes it. Waiting
    // first could hang both sides once a talkative child fills the pipe. The two-minute limit
    // below therefore starts only after the output has ended, so renders that may never end belong
    // in runRendererFor.
    result.output = process.readAllProcessOutput();

    if (process.waitForProcessToFinish (120000))
        result.exitCode = static_cast<int> (process.getExitCode());

    return result;
}
} // namespace

RunResult runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { ZEM_RENDER_EXE };
    command.addArray (arguments);
    return run (command);
}

RunResult runRendererFor (const juce::StringArray& arguments, int milliseconds)
{
    juce::StringArray command { ZEM_RENDER_EXE };
    command.addArray (arguments);

    RunResult result;
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    // Here the wait comes first so that the limit holds even if the child never closes its output.
    // Until it exits, the output has to fit in the pipe: a child blocked on a full pipe counts as
    // timed out.
    if (! process.waitForProcessToFinish (milliseconds))
    {
        process.kill();
        result.output = "still running after " + juce::String (milliseconds) + " ms";
        return result;
    }

    result.output = process.readAllProcessOutput();
    result.exitCode = static_cast<int> (process.getExitCode());
    return result;
}

RunResult runRendererScript (const juce::String& script)
{
    return run ({ "/bin/sh", "-c", script, ZEM_RENDER_EXE });
}

RunResult runRendererWithFileSizeLimit (const juce::StringArray& arguments, int blocks)
{
    // The limit set by ulimit survives exec, and exec replaces the shell, so the exit code is the
    // renderer's own. The quoted "$@" keeps arguments with spaces whole.
    juce::StringArray command { "/bin/sh", "-c", "ulimit -f " + juce::String (blocks) + " && exec \"$0\" \"$@\"",
                                ZEM_RENDER_EXE };
    command.addArray (arguments);
    return run (command);
}

juce::AudioBuffer<float> sine (int channels, double sampleRate, double seconds, float amplitude, double hz)
{
    const int n = static_cast<int> (sampleRate * seconds);
    juce::AudioBuffer<float> audio (channels, n);

    // Each channel starts 0.3 radians after the one before, so stereo channels differ and a swap
    // or a copy between them shows up in a comparison.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            audio.setSample (c, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate
                                                                            + 0.3 * c)));

    return audio;
}

juce::AudioBuffer<float> toneBurst (int channels, double sampleRate, int total, int start, int length,
                                    float amplitude, double hz)
{
    juce::AudioBuffer<float> audio (channels, total);
    audio.clear();

    // The burst is cut at the buffer's end: total 1000, start 900 and length 200 fill samples 900
    // to 999. The phase counts from start, so the tone begins at zero. start must not be negative.
    for (int c = 0; c < channels; ++c)
        for (int i = start; i < std::min (total, start + length); ++i)
            audio.setSample (c, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * (i - start) / sampleRate)));

    return audio;
}

juce::AudioBuffer<float> programme (int channels, double sampleRate, double seconds)
{
    const int n = static_cast<int> (sampleRate * seconds);
    juce::AudioBuffer<float> audio (channels, n);
    // The fixed seed gives the same noise on each call, so two renders of this signal can be
    // compared.
    juce::Random random (1234);
    double phase = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        // The phase is summed from the momentary frequency, 60 Hz rising towards 4060 Hz. Putting
        // the changing frequency straight into sin (2 pi f t) would make it climb twice as fast.
        phase += juce::MathConstants<double>::twoPi * (60.0 + 4000.0 * t / seconds) / sampleRate;
        // Loud and quiet passages, so the gain cell attacks and releases.
        const double level = (static_cast<int> (t * 4.0) % 3 == 0) ? 0.9 : 0.08;

        // The weights 0.7 and 0.3 add up to 1, so samples stay within the level, at most 0.9, and
        // do not clip in integer formats.
        for (int c = 0; c < channels; ++c)
            audio.setSample (c, i, static_cast<float> (level * (0.7 * std::sin (phase + c) + 0.3 * (random.nextDouble() * 2.0 - 1.0))));
    }

    return audio;
}

void writeWith (juce::AudioFormat& format, const juce::File& target, const juce::AudioBuffer<float>& audio,
                double sampleRate, int bits, int quality)
{
    // FileOutputStream appends to an existing file, so an old one has to go first.
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    ASSERT_TRUE (stream->openedOk());

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bits, {}, quality));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream only once it has been created. Releasing before the null check
    // would leak the stream when the format refuses the settings. The writer's destructor then
    // completes the file as this function returns.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    juce::WavAudioFormat wav;
    writeWith (wav, target, audio, sampleRate, bits);
}

Audio readAudio (const juce::File& source)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();

    Audio result;
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (source.createInputStream()));

    if (reader == nullptr)
        return result;

    result.buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    // Integer formats are converted to floats here, so buffers from files of different bit depths
    // can be compared directly.
    reader->read (&result.buffer, 0, result.buffer.getNumSamples(), 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    result.isFloat = reader->usesFloatingPointData;
    result.formatName = reader->getFormatName();
    return result;
}

float rms (const juce::AudioBuffer<float>& audio, int channel, int start, int count)
{
    return audio.getRMSLevel (channel, start, count);
}

// Compares only the channels both buffers have; the range must lie within both.
float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int count)
{
    float worst = 0.0f;

    for (int c = 0; c < std::min (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = start; i < start + count; ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return worst;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    // Compares bit patterns, not values: 0.0 and -0.0 count as different, while NaNs with the same
    // bits count as equal.
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;

    return true;
}

juce::StringArray unityArguments()
{
    return { "--set", "press=0", "--set", "makeup=0", "--set", "mix=100", "--set", "warmth=0", "--set", "hpf=0",
             "--set", "tone=0", "--set", "output=0" };
}
} // namespace rendertest

#endif
