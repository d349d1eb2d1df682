#pragma once

#include "ExitCodes.h"
#include "RenderOptions.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace render
{
// What the output plan needs to know about one input.
struct InputInfo
{
    juce::File file;
    FileFormat nativeFormat = FileFormat::wav;
    bool isFloat = false;
    int bitsPerSample = 16;
};

struct OutputTarget
{
    juce::File file;
    FileFormat format = FileFormat::wav;
    SampleBits bits = SampleBits::int24;
};

std::optional<FileFormat> formatFromExtension (const juce::File& file);
juce::String extensionFor (FileFormat format, const juce::File& input);
int bitDepthOf (SampleBits bits) noexcept;

// Name, format and sample size of one input's output. `output` is the -o path
// (or none); `outputIsFolder` says whether it names an existing folder.
// Decides only from names: nothing on disk is looked at.
Outcome planOutput (const RenderOptions& options, const InputInfo& input,
                    const std::optional<juce::File>& output, bool outputIsFolder,
                    OutputTarget& target);

// Refuses to overwrite an input, an existing file without --force, or to write
// into a folder that does not exist.
Outcome checkWritable (const juce::File& target, const juce::File& input, bool force);
} // namespace render
