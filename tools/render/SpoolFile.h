#pragma once

#include "ExitCodes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace render
{
// Processed audio parked between the render and the writing of a loudness-
// normalised output: raw interleaved floats, exactly as the processor made
// them, in a hidden file beside the output (in the temporary folder for a
// device). The file goes with the object, however the job ends.
class SpoolFile
{
public:
    SpoolFile() = default;

    Outcome open (const juce::File& output, int channels);
    Outcome write (const juce::AudioBuffer<float>& buffer, int start, int count);

    // Back to the start for reading; may be called again for another pass.
    Outcome rewind();

    // Fills the buffer from its first sample; `count` is 0 at the end.
    Outcome read (juce::AudioBuffer<float>& buffer, int& count);

private:
    juce::File output;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> writer;
    std::unique_ptr<juce::FileInputStream> reader;
    std::vector<float> interleaved;
    int numChannels = 0;

    Outcome failure (const juce::String& what, const juce::Result& status) const;

    JUCE_DECLARE_NON_COPYABLE (SpoolFile)
};
} // namespace render
