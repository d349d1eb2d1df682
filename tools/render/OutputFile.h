#pragma once

#include "DeviceOutput.h"
#include "ExitCodes.h"
#include "OutputPlan.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{
// One output being written. A regular file is written beside its target under
// a temporary name, read back, and only then moved into place, so a failed or
// interrupted write leaves neither a partial file nor a damaged old one.
// A character device such as /dev/null is written in place.
class OutputFile
{
public:
    OutputFile() = default;

    Outcome open (const OutputTarget& target, double sampleRate, int channels);
    Outcome write (const juce::AudioBuffer<float>& buffer, int start, int count);
    Outcome finish();

    // Throws away what was written and starts the same output again. Only a
    // file written through a temporary file can start again: a device has
    // taken the samples already.
    bool canRestart() const noexcept { return temporary != nullptr; }
    Outcome restart();

    // Samples beyond full scale, clipped by an integer format.
    juce::int64 getClippedSamples() const noexcept { return clipped; }

private:
    OutputTarget target;
    std::unique_ptr<juce::AudioFormat> format;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::OutputStream* stream = nullptr;            // owned by the writer
    juce::FileOutputStream* fileStream = nullptr;    // the same stream, for a file
    DeviceOutputStream* deviceStream = nullptr;      // the same stream, for a device
    double sampleRate = 0.0;
    juce::int64 framesWritten = 0;
    juce::int64 clipped = 0;
    int numChannels = 0;
    bool countClipping = false;

    juce::Result streamStatus() const;
    Outcome writeFailure (const juce::String& what) const;
    Outcome verifyWrittenFile() const;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};
} // namespace render
