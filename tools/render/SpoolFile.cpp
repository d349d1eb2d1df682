/*
 * Parks float audio on disk and hands it back in blocks. The calls run in order: open() picks the
 * place and creates the writer, write() appends interleaved frames, rewind() swaps the writer for
 * a reader, and read() splits frames back into channels until none are left. Both directions share
 * one scratch vector, and the channel count given to open() fixes the frame layout for both.
 */
#include "SpoolFile.h"

#include "FileChecks.h"

namespace render
{
Outcome SpoolFile::failure (const juce::String& what, const juce::Result& status) const
{
    // The message leads with the output's path, not the spool's; a status without an error, as
    // after a torn frame, adds no detail.
    return Outcome::output (output.getFullPathName() + ": " + what
                            + (status.failed() ? ": " + status.getErrorMessage() : juce::String()));
}

Outcome SpoolFile::open (const juce::File& target, int channels)
{
    output = target;
    numChannels = channels;

    // Beside the output the spool lands on the disk the output needs anyway.
    if (! pathExists (target) || isRegularFile (target))
        temporary = std::make_unique<juce::TemporaryFile> (temporaryBeside (childFile (target.getParentDirectory(), target.getFileName() + ".spool")),
                                                           juce::TemporaryFile::useHiddenFile);
    else
        temporary = std::make_unique<juce::TemporaryFile> (".spool");

    writer = std::make_unique<juce::FileOutputStream> (temporary->getFile());

    if (writer->failedToOpen())
        return failure ("cannot write the loudness spool " + temporary->getFile().getFullPathName(), writer->getStatus());

    return Outcome::success();
}

Outcome SpoolFile::write (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    if (count <= 0)
        return Outcome::success();

    // Sized exactly, because the vector's size sets how many bytes are written below.
    interleaved.resize (static_cast<size_t> (count * numChannels));

    for (int c = 0; c < numChannels; ++c)
    {
        const float* source = buffer.getReadPointer (c, start);

        for (int i = 0; i < count; ++i)
            interleaved[static_cast<size_t> (i * numChannels + c)] = source[i];
    }

    if (! writer->write (interleaved.data(), interleaved.size() * sizeof (float)) || writer->getStatus().failed())
        return failure ("write failed", writer->getStatus());

    return Outcome::success();
}

Outcome SpoolFile::rewind()
{
    // Null on a later pass, when only the reader is renewed; write() must not follow, as it uses
    // the writer unchecked.
    if (writer != nullptr)
    {
        // Buffered bytes may fail only here, so the status is taken after the flush and before the
        // stream goes.
        writer->flush();
        const auto status = writer->getStatus();
        writer.reset();

        if (status.failed())
            return failure ("write failed", status);
    }

    reader = std::make_unique<juce::FileInputStream> (temporary->getFile());

    if (reader->failedToOpen())
        return failure ("cannot read back the loudness spool", reader->getStatus());

    return Outcome::success();
}

Outcome SpoolFile::read (juce::AudioBuffer<float>& buffer, int& count)
{
    const auto frameBytes = static_cast<int> (sizeof (float)) * numChannels;
    interleaved.resize (static_cast<size_t> (buffer.getNumSamples() * numChannels));

    const int bytes = reader->read (interleaved.data(), buffer.getNumSamples() * frameBytes);

    // In stereo a frame is 8 bytes, so 20 bytes would end mid-frame and fail.
    if (bytes < 0 || bytes % frameBytes != 0 || reader->getStatus().failed())
        return failure ("cannot read back the loudness spool", reader->getStatus());

    // Samples past this count keep their old contents.
    count = bytes / frameBytes;

    for (int c = 0; c < numChannels; ++c)
    {
        float* target = buffer.getWritePointer (c);

        for (int i = 0; i < count; ++i)
            target[i] = interleaved[static_cast<size_t> (i * numChannels + c)];
    }

    return Outcome::success();
}
} // namespace render
