/*
 * Writes audio to its destination in the order `open`, `write`, `finish`. A regular file is built
 * as a hidden temporary, read back, and only then moved over the target, so a failed run leaves an
 * existing file alone. A character device is written directly, with no check or move. The writer
 * owns the stream; the raw stream pointers only observe it, to ask for errors, and are cleared
 * whenever the writer is closed.
 */
#include "OutputFile.h"

#include "FileChecks.h"

#include "common/FileReplace.h"

namespace render
{
namespace
{
// libFLAC's own default compression level.
constexpr int flacQualityIndex = 5;

std::unique_ptr<juce::AudioFormat> makeFormat (FileFormat format)
{
    switch (format)
    {
        case FileFormat::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case FileFormat::flac: return std::make_unique<juce::FlacAudioFormat>();
        case FileFormat::wav:
        // `asInput` names no format of its own and falls through to WAV here.
        case FileFormat::asInput: break;
    }

    return std::make_unique<juce::WavAudioFormat>();
}
} // namespace

// At most one of the two pointers is set; with neither, there is no stream that could have failed.
juce::Result OutputFile::streamStatus() const
{
    if (fileStream != nullptr)
        return fileStream->getStatus();

    return deviceStream != nullptr ? deviceStream->getStatus() : juce::Result::ok();
}

Outcome OutputFile::writeFailure (const juce::String& what) const
{
    juce::String reason;

    if (streamStatus().failed())
        reason = ": " + streamStatus().getErrorMessage();

    return Outcome::output (target.file.getFullPathName() + ": " + what + reason);
}

Outcome OutputFile::open (const OutputTarget& newTarget, double rate, int channels)
{
    // Target, rate and channels are kept so that `restart` can open the same output again.
    target = newTarget;
    sampleRate = rate;
    numChannels = channels;
    format = makeFormat (target.format);
    // Float samples can exceed 1.0 without loss, so only the integer formats count clipping.
    countClipping = target.bits != SampleBits::float32;

    std::unique_ptr<juce::OutputStream> output;

    if (isCharacterDevice (target.file))
    {
        auto device = std::make_unique<DeviceOutputStream> (target.file);

        if (! device->openedOk())
            return Outcome::output (target.file.getFullPathName() + ": cannot be written: "
                                    + device->getStatus().getErrorMessage());

        deviceStream = device.get();
        output = std::move (device);
    }
    else
    {
        // TemporaryFile deletes its file when destroyed, which cleans up after each failure that
        // follows.
        temporary = std::make_unique<juce::TemporaryFile> (temporaryBeside (target.file), juce::TemporaryFile::useHiddenFile);
        auto file = std::make_unique<juce::FileOutputStream> (temporary->getFile());

        if (file->failedToOpen())
            return Outcome::output (target.file.getFullPathName() + ": cannot be written: "
                                    + file->getStatus().getErrorMessage());

        // Before any sample is written: a private output stays private.
        if (! FileReplace::takePermissions (temporary->getFile(), target.file))
            return Outcome::output (target.file.getFullPathName() + ": cannot keep its permissions");

        // Noted before ownership moves on, since the stream's status cannot be reached through the
        // writer.
        fileStream = file.get();
        output = std::move (file);
    }

    const int quality = target.format == FileFormat::flac ? flacQualityIndex : 0;
    writer.reset (format->createWriterFor (output.get(), sampleRate, static_cast<unsigned int> (channels),
                                           bitDepthOf (target.bits), {}, quality));

    if (writer == nullptr)
        return Outcome::output (target.file.getFullPathName() + ": cannot write " + format->getFormatName()
                                + " with " + juce::String (bitDepthOf (target.bits)) + " bits at "
                                + juce::String (sampleRate, 0) + " Hz");

    // The writer owns the stream only if it was created. Releasing it after the null check means a
    // failed creation still frees it through `output`.
    stream = output.release();
    return Outcome::success();
}

Outcome OutputFile::restart()
{
    // The writer goes first: it closes the file, which some systems require before the temporary
    // can be deleted. The counters start again at zero because the next pass writes every frame
    // anew.
    writer.reset();
    stream = nullptr;
    fileStream = nullptr;
    deviceStream = nullptr;
    temporary.reset();
    framesWritten = 0;
    clipped = 0;
    return open (target, sampleRate, numChannels);
}

Outcome OutputFile::write (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    if (count <= 0)
        return Outcome::success();

    if (countClipping)
        for (int c = 0; c < numChannels; ++c)
        {
            const float* data = buffer.getReadPointer (c, start);

            // Counts single samples, not frames, and only beyond full scale: exactly 1.0 is not
            // clipped.
            for (int i = 0; i < count; ++i)
                if (std::abs (data[i]) > 1.0f)
                    ++clipped;
        }

    // The stream is asked as well, because its failure need not show in the writer's result.
    if (! writer->writeFromAudioSampleBuffer (buffer, start, count) || streamStatus().failed())
        return writeFailure ("write failed");

    framesWritten += count;
    return Outcome::success();
}

// Reopens the temporary with the same format and compares frames and channels, so a truncated file
// or a header that was never completed is caught here.
Outcome OutputFile::verifyWrittenFile() const
{
    std::unique_ptr<juce::AudioFormatReader> check (
        format->createReaderFor (temporary->getFile().createInputStream().release(), true));

    if (check == nullptr || check->lengthInSamples != framesWritten
        || static_cast<int> (check->numChannels) != numChannels)
        return Outcome::output (target.file.getFullPathName() + ": write failed (disk full?)");

    return Outcome::success();
}

Outcome OutputFile::finish()
{
    if (writer == nullptr)
        return Outcome::output (target.file.getFullPathName() + ": not open");

    // The last chance to ask the stream for an error: closing the writer destroys it.
    stream->flush();
    if (streamStatus().failed())
        return writeFailure ("write failed");

    // Closing writes the header; its errors only show when reading back.
    writer.reset();
    stream = nullptr;
    fileStream = nullptr;
    deviceStream = nullptr;

    // No temporary means a device was written, so there is nothing to read back or move.
    if (temporary == nullptr)
        return Outcome::success();

    if (auto outcome = verifyWrittenFile(); ! outcome.ok())
        return outcome;

    // Comes last, so the target is replaced only by a file that passed the check.
    if (! FileReplace::moveOver (temporary->getFile(), target.file))
        return Outcome::output (target.file.getFullPathName() + ": cannot be replaced");

    return Outcome::success();
}
} // namespace render
