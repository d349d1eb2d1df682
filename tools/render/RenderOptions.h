#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace render
{
enum class FileFormat
{
    asInput,
    wav,
    aiff,
    flac
};

enum class SampleBits
{
    asInput,
    int16,
    int24,
    float32
};

inline constexpr double defaultTruePeakCeiling = -1.0;
inline constexpr double minLevelDb = -70.0; // the absolute gate of EBU R128
inline constexpr double maxLevelDb = 0.0;
inline constexpr int maxJobs = 256;

struct ParameterSetting
{
    juce::String id;
    float value = 0.0f;
};

// Everything the command line asks for, as typed: paths are not resolved and
// nothing is looked up here.
struct RenderOptions
{
    juce::StringArray inputs;
    juce::String output;
    juce::String preset;
    std::vector<ParameterSetting> settings;
    juce::String stateFile;
    juce::String plotFile;
    juce::String reportFile;
    std::optional<double> loudnessTarget; // LUFS; none leaves the level alone
    double truePeakCeiling = defaultTruePeakCeiling;
    int jobs = 0; // 0: one per processor core
    int blockSize = 512;
    bool latencyCompensation = true;
    FileFormat format = FileFormat::asInput;
    SampleBits bits = SampleBits::asInput;
    bool force = false;
    bool quiet = false;
    bool showHelp = false;
    bool showVersion = false;
    bool listPresets = false;
};

inline constexpr int minBlockSize = 1;
inline constexpr int maxBlockSize = 65536;

// Larger --set values are refused rather than clamped: they are typing errors.
inline constexpr float maxSettingMagnitude = 1.0e9f;

struct ParseResult
{
    std::optional<RenderOptions> options; // empty when the command line is wrong
    juce::String error;                    // one line, naming the option or argument
};

// One command-line argument as text: UTF-8 as it is, each byte of an invalid
// sequence escaped (NativeName), so no string holds broken UTF-8 and a file
// name is opened by the very bytes the shell passed.
juce::String argumentFromBytes (const char* bytes, size_t numBytes);

// Reads the arguments after the program name. Pure: no file system, no output.
ParseResult parseArguments (const juce::StringArray& arguments);

// Strict numbers: the whole text must be the number. A decimal beyond double's
// range reads as an infinity; a whole number outside minimum..maximum (of any
// length) as nothing.
std::optional<double> parseNumber (const juce::String& text);
std::optional<int> parseInteger (const juce::String& text, int minimum, int maximum);

juce::String helpText();

// How many files run at once: the asked number or one per core, never more
// than there are files.
int jobsFor (const RenderOptions& options);

const char* formatName (FileFormat format);
} // namespace render
