/*
 * Works out where and in what form an input's output is written, then checks that the path may be
 * written. planOutput settles the format first, because both the sample size and the extension
 * follow from it, and fills the target last. checkWritable is a separate step that takes the
 * finished path and asks the disk about it. Both report a refusal through the returned Outcome,
 * with text meant for the user.
 */
#include "OutputPlan.h"

#include "DeviceOutput.h"
#include "FileChecks.h"

namespace render
{
namespace
{
bool formatStoresFloat (FileFormat format) noexcept { return format == FileFormat::wav; }

bool namesOtherAudioFormat (const juce::File& file)
{
    // Entries are lower case and contains() is case-sensitive by default, so the extension is
    // lowered before the lookup.
    static const juce::StringArray others { ".mp3", ".mp2", ".ogg", ".oga", ".opus", ".spx", ".m4a", ".m4b", ".mp4",
                                            ".aac", ".alac", ".wma", ".raw", ".pcm", ".caf", ".w64", ".ape",
                                            ".wv", ".tta", ".mpc", ".mka", ".ac3", ".amr", ".au", ".snd", ".dsf", ".dff" };
    return others.contains (file.getFileExtension().toLowerCase());
}

juce::String formatTitle (FileFormat format)
{
    switch (format)
    {
        case FileFormat::aiff: return "AIFF";
        case FileFormat::flac: return "FLAC";
        case FileFormat::wav:
        case FileFormat::asInput: break;
    }

    return "WAV";
}
} // namespace

// An empty result means the name says nothing about a format this program writes, which planOutput
// treats differently from a name that contradicts --format.
std::optional<FileFormat> formatFromExtension (const juce::File& file)
{
    const auto ext = file.getFileExtension().toLowerCase();

    if (ext == ".wav" || ext == ".wave")                     return FileFormat::wav;
    if (ext == ".aif" || ext == ".aiff" || ext == ".aifc")   return FileFormat::aiff;
    if (ext == ".flac")                                      return FileFormat::flac;
    return std::nullopt;
}

// The result includes the dot. An input take.aif that stays AIFF gives ".aif", and the same input
// written as FLAC gives ".flac".
juce::String extensionFor (FileFormat format, const juce::File& input)
{
    // Keep the input's own spelling (.aif, .wave) when the format stays.
    if (formatFromExtension (input) == format)
        return input.getFileExtension();

    switch (format)
    {
        case FileFormat::aiff: return ".aiff";
        case FileFormat::flac: return ".flac";
        case FileFormat::wav:
        case FileFormat::asInput: break;
    }

    return ".wav";
}

int bitDepthOf (SampleBits bits) noexcept
{
    switch (bits)
    {
        case SampleBits::int16:   return 16;
        case SampleBits::float32: return 32;
        case SampleBits::int24:
        case SampleBits::asInput: break;
    }

    return 24;
}

Outcome planOutput (const RenderOptions& options, const InputInfo& input,
                    const std::optional<juce::File>& output, bool outputIsFolder,
                    OutputTarget& target)
{
    // A folder's own name must not choose the format, so an output folder called mixes.flac has no
    // say here.
    const bool namedFile = output.has_value() && ! outputIsFolder;
    const auto namedFormat = namedFile ? formatFromExtension (*output) : std::nullopt;

    // A name that promises another audio format (out.mp3) would hold data it
    // does not claim; any other name (take.out, /dev/null) promises nothing.
    if (namedFile && ! namedFormat.has_value() && namesOtherAudioFormat (*output))
        return Outcome::usage ("-o " + output->getFileName() + ": " + output->getFileExtension()
                               + " is not a format this program writes; name the file .wav, .aiff or .flac");

    FileFormat format = input.nativeFormat;

    if (options.format != FileFormat::asInput)
    {
        // --format beats the input's own format but not the name: out.wav with --format flac is
        // refused rather than written under a misleading extension.
        format = options.format;

        if (namedFormat.has_value() && *namedFormat != format)
            return Outcome::usage (output->getFileName() + " does not match --format " + formatName (format));
    }
    else if (namedFormat.has_value())
    {
        format = *namedFormat;
    }

    SampleBits bits = options.bits;

    // The format must be final by now. A 24-bit input stays at 24 bits and a 16-bit one at 16,
    // while a float input gives 32-bit float in WAV but 24-bit integers in FLAC or AIFF.
    if (bits == SampleBits::asInput)
    {
        // 32-bit integers go to 32-bit float where the format has it: the
        // processing runs in float, so that keeps all it produces.
        if (input.isFloat || input.bitsPerSample > 24)
            bits = formatStoresFloat (format) ? SampleBits::float32 : SampleBits::int24;
        else
            bits = input.bitsPerSample <= 16 ? SampleBits::int16 : SampleBits::int24;
    }
    else if (bits == SampleBits::float32 && ! formatStoresFloat (format))
    {
        return Outcome::usage ("--bits 32f: " + formatTitle (format) + " stores 16 or 24 bits");
    }

    const auto ext = extensionFor (format, input.file);

    // Beside the input, song.wav becomes song.zem.wav, so the name differs from the input's. In a
    // given folder the plain song.wav is used, which can be the input itself; checkWritable tests
    // for that. A file named with -o keeps its name exactly.
    if (! output.has_value())
        target.file = childFile (input.file.getParentDirectory(), input.file.getFileNameWithoutExtension() + ".zem" + ext);
    else if (outputIsFolder)
        target.file = childFile (*output, input.file.getFileNameWithoutExtension() + ext);
    else
        target.file = *output;

    // No refusal comes after the target is first touched, so a failed plan leaves the caller's
    // target as it was.
    target.format = format;
    target.bits = bits;
    return Outcome::success();
}

Outcome checkWritable (const juce::File& target, const juce::File& input, bool force)
{
    const auto shown = target.getFullPathName();

    if (! isFolder (target.getParentDirectory()))
        return Outcome::output (shown + ": output folder " + target.getParentDirectory().getFullPathName()
                                + " does not exist");

    // Tested whatever the value of force, so --force cannot turn the input into the output.
    if (isSameFile (target, input))
        return Outcome::output (shown + ": would overwrite the input");

    if (isFolder (target))
        return Outcome::output (shown + ": is a folder");

    // A device takes what is written without losing anything.
    if (isCharacterDevice (target))
        return Outcome::success();

    if (pathExists (target) && ! isRegularFile (target))
        return Outcome::output (shown + ": is neither a regular file nor a device (a FIFO or socket cannot be written)");

    // The only check that force lifts. It comes after the one for special files, so a FIFO is not
    // answered with advice to use --force.
    if (pathExists (target) && ! force)
        return Outcome::output (shown + ": exists (use --force to overwrite)");

    return Outcome::success();
}
} // namespace render
