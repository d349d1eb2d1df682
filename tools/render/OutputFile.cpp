#include "OutputFile.h"

#include "FileChecks.h"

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
        case FileFormat::asInput: break;
    }

    return std::make_unique<juce::WavAudioFormat>();
}
} // namespace

Outcome OutputFile::writeFailure (const juce::String& what) const
{
    juce::String reason;

    if (stream != nullptr && stream->getStatus().failed())
        reason = ": " + stream->getStatus().getErrorMessage();

    return Outcome::output (target.file.getFullPathName() + ": " + what + reason);
}

Outcome OutputFile::open (const OutputTarget& newTarget, double rate, int channels)
{
    target = newTarget;
    sampleRate = rate;
    numChannels = channels;
    format = makeFormat (target.format);
    countClipping = target.bits != SampleBits::float32;

    auto file = target.file;

    if (! target.file.exists() || isRegularFile (target.file))
    {
        temporary = std::make_unique<juce::TemporaryFile> (target.file, juce::TemporaryFile::useHiddenFile);
        file = temporary->getFile();
    }

    auto fileStream = std::make_unique<juce::FileOutputStream> (file);

    if (fileStream->failedToOpen())
        return Outcome::output (target.file.getFullPathName() + ": cannot be written: "
                                + fileStream->getStatus().getErrorMessage());

    const int quality = target.format == FileFormat::flac ? flacQualityIndex : 0;
    writer.reset (format->createWriterFor (fileStream.get(), sampleRate, static_cast<unsigned int> (channels),
                                           bitDepthOf (target.bits), {}, quality));

    if (writer == nullptr)
        return Outcome::output (target.file.getFullPathName() + ": cannot write " + format->getFormatName()
                                + " with " + juce::String (bitDepthOf (target.bits)) + " bits at "
                                + juce::String (sampleRate, 0) + " Hz");

    stream = fileStream.release();
    return Outcome::success();
}

Outcome OutputFile::restart()
{
    writer.reset();
    stream = nullptr;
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

            for (int i = 0; i < count; ++i)
                if (std::abs (data[i]) > 1.0f)
                    ++clipped;
        }

    if (! writer->writeFromAudioSampleBuffer (buffer, start, count) || stream->getStatus().failed())
        return writeFailure ("write failed");

    framesWritten += count;
    return Outcome::success();
}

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

    stream->flush();
    if (stream->getStatus().failed())
        return writeFailure ("write failed");

    // Closing writes the header; its errors only show when reading back.
    writer.reset();
    stream = nullptr;

    if (temporary == nullptr)
        return Outcome::success();

    if (auto outcome = verifyWrittenFile(); ! outcome.ok())
        return outcome;

    if (! temporary->overwriteTargetFileWithTemporary())
        return Outcome::output (target.file.getFullPathName() + ": cannot be replaced");

    return Outcome::success();
}
} // namespace render
