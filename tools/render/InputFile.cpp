#include "InputFile.h"

namespace render
{
InputFormats::InputFormats()
{
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

Outcome InputFormats::open (const juce::File& file, std::unique_ptr<juce::AudioFormatReader>& reader)
{
    const auto shown = file.getFullPathName();
    reader.reset();

    if (! file.exists())
        return Outcome::input (shown + ": no such file");

    if (file.isDirectory())
        return Outcome::input (shown + ": is a folder");

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return Outcome::input (shown + ": cannot be read");

    reader.reset (manager.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return Outcome::input (shown + ": not an audio file (WAV, AIFF, FLAC or Ogg Vorbis)");

    if (reader->numChannels < 1)
        return Outcome::input (shown + ": has no audio channels");

    if (reader->numChannels > 2)
        return Outcome::input (shown + ": has " + juce::String (reader->numChannels)
                               + " channels; only mono and stereo files can be rendered");

    if (! (reader->sampleRate >= minSampleRate && reader->sampleRate <= maxSampleRate))
        return Outcome::input (shown + ": sample rate " + juce::String (reader->sampleRate, 0)
                               + " Hz is outside 8000 to 384000 Hz");

    if (reader->lengthInSamples < 0)
        return Outcome::input (shown + ": has no valid length");

    return Outcome::success();
}

FileFormat nativeFormatOf (const juce::AudioFormatReader& reader)
{
    const auto name = reader.getFormatName();

    if (name.startsWithIgnoreCase ("AIFF"))
        return FileFormat::aiff;

    if (name.startsWithIgnoreCase ("FLAC"))
        return FileFormat::flac;

    return FileFormat::wav;
}
} // namespace render
