/*
 * Turns the command line into a RenderOptions value or a one-line error, supplies the help text
 * and settles how many files run at once. parseArguments walks the arguments once from left to
 * right: inputs and flags are handled on the spot, while an option with a value is split into name
 * and value, looked up in valueOptions and dispatched on its long name. The first mistake ends the
 * walk. Rules that tie several options together are checked after it, so the order of options does
 * not matter to them. The small value parsers return nothing on bad text and leave the wording of
 * the message to parseArguments.
 */
#include "RenderOptions.h"

#include "ExitCodes.h"

#include "common/NativeName.h"
#include "common/NumberText.h"
#include "common/StrictUtf8.h"
#include "common/Typography.h"

#include <cmath>
#include <limits>

namespace render
{
namespace
{
// Case is ignored. FileFormat::asInput has no spelling here, so leaving --format out is the way to
// get it.
std::optional<FileFormat> parseFormat (const juce::String& text)
{
    const auto t = text.toLowerCase();
    if (t == "wav")              return FileFormat::wav;
    if (t == "aiff" || t == "aif") return FileFormat::aiff;
    if (t == "flac")             return FileFormat::flac;
    return std::nullopt;
}

// Compared as text, not as a number: a plain "32" is refused, because 32 bits are offered as float
// and the f has to be typed.
std::optional<SampleBits> parseBits (const juce::String& text)
{
    if (text == "16")                    return SampleBits::int16;
    if (text == "24")                    return SampleBits::int24;
    if (text == "32f" || text == "32F")  return SampleBits::float32;
    return std::nullopt;
}

// The result carries no options, so a caller cannot pick up the half-filled RenderOptions of a
// parse that stopped midway.
ParseResult failure (const juce::String& message)
{
    return { std::nullopt, message };
}

// Options that take a value, under both spellings.
struct ValueOption
{
    // Null when the option has no short form; findValueOption tests for that before it compares.
    const char* shortName;
    // Set for every entry, since parseArguments dispatches on it whichever spelling was typed.
    const char* longName;
};

// Each entry needs its own branch in parseArguments. That chain has no final else, so a name
// listed here without a branch would take its value and drop it without an error.
constexpr ValueOption valueOptions[] = {
    { "-o", "--output" }, { "-p", "--preset" }, { nullptr, "--set" },  { nullptr, "--state" },
    { nullptr, "--block" }, { nullptr, "--plot" }, { nullptr, "--format" }, { nullptr, "--bits" },
    { nullptr, "--loudness" }, { nullptr, "--true-peak" }, { nullptr, "--report" }, { "-j", "--jobs" },
};

// Matches the exact, case-sensitive spelling. The pointer leads into the constant table, so it
// stays valid; null means that the name takes no value or is unknown.
const ValueOption* findValueOption (const juce::String& name)
{
    for (const auto& option : valueOptions)
        if ((option.shortName != nullptr && name == option.shortName) || name == option.longName)
            return &option;

    return nullptr;
}

// A level in dB within the range the meter can measure.
std::optional<double> parseLevel (const juce::String& value)
{
    const auto parsed = parseNumber (value);

    // Both ends are allowed, and an infinity from parseNumber fails here. Bad text and a level out
    // of range both give nothing, so a caller that wants separate messages has to call parseNumber
    // first.
    if (parsed.has_value() && *parsed >= minLevelDb && *parsed <= maxLevelDb)
        return parsed;

    return std::nullopt;
}

juce::String levelRangeText (const char* unit)
{
    // The sign is added by hand so that the message shows the typographic minus; the negated limit
    // then prints without a hyphen of its own. This relies on minLevelDb being negative.
    return "from " + Typography::minusSign() + juce::String (-minLevelDb, 0) + " to " + juce::String (maxLevelDb, 0) + " " + unit;
}

// Returns false and keeps the first value when the option was seen before. Both spellings share
// one flag, so "-o a --output b" counts as a repeat.
bool setOnce (juce::String& field, bool& seen, const juce::String& value)
{
    if (seen)
        return false;

    seen = true;
    field = value;
    return true;
}
} // namespace

juce::String argumentFromBytes (const char* bytes, size_t numBytes)
{
    return NativeName::fromBytes (bytes, numBytes);
}

std::optional<double> parseNumber (const juce::String& typed)
{
    // The product writes negative values with U+2212; accept it when pasted back.
    const auto text = typed.startsWithChar (Typography::minusCharacter) ? "-" + typed.substring (1) : typed;
    // Just a leading U+2212 has been swapped for a hyphen; one further inside the text stays and
    // is left to wholeDecimal.
    return NumberText::wholeDecimal (text);
}

std::optional<int> parseInteger (const juce::String& text, int minimum, int maximum)
{
    // The accepted range is bounded by two ints, so narrowing the result to int loses nothing.
    if (const auto value = NumberText::wholeInteger (text, minimum, maximum))
        return static_cast<int> (*value);

    return std::nullopt;
}

const char* formatName (FileFormat format)
{
    switch (format)
    {
        case FileFormat::wav:  return "wav";
        case FileFormat::aiff: return "aiff";
        case FileFormat::flac: return "flac";
        // Leaves the switch for the return below it. With no default label, a compiler that checks
        // switches over enums can point out a FileFormat added later.
        case FileFormat::asInput: break;
    }

    return "as input";
}

// Inputs and options may be mixed freely up to "--". Inputs and --set add up, a repeated flag
// changes nothing, and any other option given twice is an error.
ParseResult parseArguments (const juce::StringArray& arguments)
{
    RenderOptions options;
    // The stored values cannot tell a typed option from one left out: "--block 512" equals the
    // default. These flags record that an option was typed.
    bool seenOutput = false, seenPreset = false, seenState = false, seenPlot = false;
    bool seenBlock = false, seenFormat = false, seenBits = false;
    bool seenReport = false, seenTruePeak = false, seenJobs = false;
    bool onlyInputsFollow = false;

    // Counted by index because an option may take the following argument as its value and move i
    // past it.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // An empty argument and a lone "-" are let in here as well, so that each gets its own
        // message instead of being reported as an unknown option.
        if (onlyInputsFollow || ! argument.startsWithChar ('-') || argument == "-")
        {
            if (argument.isEmpty())
                return failure ("empty input file name");

            // After "--" a lone hyphen is an ordinary file name and passes.
            if (argument == "-" && ! onlyInputsFollow)
                return failure ("reading from standard input is not supported: -");

            options.inputs.add (argument);
            continue;
        }

        // Just the first "--" gets this far; a second one is caught by the branch above and taken
        // as an input name.
        if (argument == "--")
        {
            onlyInputsFollow = true;
            continue;
        }

        // Flags are compared whole, so they cannot be bundled: "-qh" ends as an unknown option.
        // The walk goes on after --help, and a mistake further along still makes the parse fail.
        if (argument == "-h" || argument == "--help")         { options.showHelp = true; continue; }
        if (argument == "--version")                          { options.showVersion = true; continue; }
        if (argument == "--list-presets")                     { options.listPresets = true; continue; }
        if (argument == "--no-latency-comp")                  { options.latencyCompensation = false; continue; }
        if (argument == "--force")                            { options.force = true; continue; }
        if (argument == "-q" || argument == "--quiet")        { options.quiet = true; continue; }

        // --name=value, --name value, -x value or -xvalue
        auto name = argument;
        juce::String value;
        bool hasValue = false;

        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            // Split at the first "=", so the value may hold more of them: "--set=press=60" gives
            // "--set" and "press=60".
            name = argument.upToFirstOccurrenceOf ("=", false, false);
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            // Set even when nothing follows the "=". "--output=" then has an empty value and is
            // refused below, instead of taking the next argument.
            hasValue = true;
        }
        else if (! argument.startsWith ("--") && argument.length() > 2 && findValueOption (argument.substring (0, 2)) != nullptr)
        {
            // "-j4" becomes "-j" and "4". The short form has no "=" syntax, so an equals sign here
            // would be part of the value.
            name = argument.substring (0, 2);
            value = argument.substring (2);
            hasValue = true;
        }

        const auto* option = findValueOption (name);

        // A flag written with a value, such as "--force=1", ends here too, because the table holds
        // just the options that take one.
        if (option == nullptr)
            return failure ("unknown option " + name + " (see --help)");

        // Lets both spellings share one branch below, while name keeps what was typed for the
        // messages.
        const juce::String longName (option->longName);

        if (! hasValue)
        {
            if (i + 1 >= arguments.size())
                return failure ("option " + name + " needs a value");

            // Taken whatever it looks like, leading hyphen included; "--loudness -16" depends on
            // that.
            value = arguments[++i];
        }

        if (longName == "--output")
        {
            // Refused because an empty string in RenderOptions stands for an option left out, so
            // the typed option would vanish unnoticed. The other path and name options follow the
            // same rule.
            if (value.isEmpty())
                return failure ("option " + name + " needs a path");
            if (! setOnce (options.output, seenOutput, value))
                return failure ("option " + name + " given more than once");
        }
        else if (longName == "--preset")
        {
            if (value.isEmpty())
                return failure ("option " + name + " needs a preset name or file");
            if (! setOnce (options.preset, seenPreset, value))
                return failure ("option " + name + " given more than once");
        }
        else if (longName == "--state")
        {
            if (value.isEmpty())
                return failure ("option --state needs a file");
            if (! setOnce (options.stateFile, seenState, value))
                return failure ("option --state given more than once");
        }
        else if (longName == "--plot")
        {
            if (value.isEmpty())
                return failure ("option --plot needs a file");
            if (! setOnce (options.plotFile, seenPlot, value))
                return failure ("option --plot given more than once");
        }
        else if (longName == "--set")
        {
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto number = value.fromFirstOccurrenceOf ("=", false, false).trim();

            // Without an "=" the id would be the whole text, so the sign is tested for itself;
            // "=60" fails on the empty id. Spaces around both parts have been trimmed, so "press =
            // 60" works as one quoted argument.
            if (! value.containsChar ('=') || id.isEmpty())
                return failure ("--set " + value + ": expected ID=VALUE, for example press=60");

            const auto parsed = parseNumber (number);
            if (! parsed)
                return failure ("--set " + value + ": '" + number + "' is not a number");

            // Every parameter's range lies far inside a float's.
            if (std::abs (*parsed) > static_cast<double> (maxSettingMagnitude))
                return failure ("--set " + value + ": '" + number + "' is out of range");

            // parseNumber can return an infinity, as for 1e400, but the magnitude test has stopped
            // it, so the float is finite. Repeated ids are kept in the order typed, and whether an
            // id exists is not checked here.
            options.settings.push_back ({ id, static_cast<float> (*parsed) });
        }
        else if (longName == "--block")
        {
            const auto parsed = parseInteger (value, minBlockSize, maxBlockSize);
            if (! parsed)
                return failure ("--block " + value + ": expected a whole number from "
                                + juce::String (minBlockSize) + " to " + juce::String (maxBlockSize));
            // The value is checked before the repeat, so a second --block with a bad value is
            // reported for its value. The numeric and choice options below do the same.
            if (seenBlock)
                return failure ("option --block given more than once");

            seenBlock = true;
            options.blockSize = *parsed;
        }
        else if (longName == "--format")
        {
            const auto parsed = parseFormat (value);
            if (! parsed)
                return failure ("--format " + value + ": expected wav, aiff or flac");
            if (seenFormat)
                return failure ("option --format given more than once");

            seenFormat = true;
            options.format = *parsed;
        }
        else if (longName == "--report")
        {
            if (value.isEmpty())
                return failure ("option --report needs a file");
            if (! setOnce (options.reportFile, seenReport, value))
                return failure ("option --report given more than once");
        }
        else if (longName == "--loudness")
        {
            // Tested ahead of parseLevel to tell two mistakes apart: "abc" is not a number, while
            // -80 is one but lies outside the range.
            if (! parseNumber (value).has_value())
                return failure ("--loudness " + value + ": '" + value + "' is not a number");
            const auto parsed = parseLevel (value);
            if (! parsed)
                return failure ("--loudness " + value + ": expected a target " + levelRangeText ("LUFS"));
            // The optional has no default, so it serves as its own seen flag; the true-peak
            // ceiling has one and needs seenTruePeak.
            if (options.loudnessTarget.has_value())
                return failure ("option --loudness given more than once");

            options.loudnessTarget = *parsed;
        }
        else if (longName == "--true-peak")
        {
            if (! parseNumber (value).has_value())
                return failure ("--true-peak " + value + ": '" + value + "' is not a number");
            const auto parsed = parseLevel (value);
            if (! parsed)
                return failure ("--true-peak " + value + ": expected a ceiling " + levelRangeText ("dBTP"));
            if (seenTruePeak)
                return failure ("option --true-peak given more than once");

            seenTruePeak = true;
            options.truePeakCeiling = *parsed;
        }
        else if (longName == "--jobs")
        {
            // Starts at 1, so the 0 that stands for one job per core cannot be typed; it comes
            // from leaving the option out.
            const auto parsed = parseInteger (value, 1, maxJobs);
            if (! parsed)
                return failure (name + " " + value + ": expected a whole number from 1 to " + juce::String (maxJobs));
            if (seenJobs)
                return failure ("option --jobs given more than once");

            seenJobs = true;
            options.jobs = *parsed;
        }
        else if (longName == "--bits")
        {
            const auto parsed = parseBits (value);
            if (! parsed)
                return failure ("--bits " + value + ": expected 16, 24 or 32f");
            if (seenBits)
                return failure ("option --bits given more than once");

            seenBits = true;
            options.bits = *parsed;
        }
    }

    // Returned before the checks below, so that --help, --version and --list-presets work without
    // an input file.
    if (options.showHelp || options.showVersion || options.listPresets)
        return { options, {} };

    if (options.inputs.isEmpty())
        return failure ("no input files (see --help)");

    // There is one plot path for the whole run, which several inputs would have to share.
    if (options.plotFile.isNotEmpty() && options.inputs.size() > 1)
        return failure ("--plot takes a single input file");

    // Asks whether the option was typed, not what it holds: the ceiling has a value even when left
    // out, and typing the default of -1.0 still counts.
    if (seenTruePeak && ! options.loudnessTarget.has_value())
        return failure ("--true-peak needs --loudness: the ceiling applies to the loudness gain");

    // Catches just a format that was asked for. With --format left out the output follows the
    // input, whose type is unknown here, so "--bits 32f" passes for a FLAC input.
    if (options.bits == SampleBits::float32 && options.format == FileFormat::flac)
        return failure ("--bits 32f: FLAC stores 16 or 24 bits");

    if (options.bits == SampleBits::float32 && options.format == FileFormat::aiff)
        return failure ("--bits 32f: AIFF stores 16 or 24 bits");

    return { options, {} };
}

// The limits and defaults in this text, such as 65536, 256, -70 and -1.0, are typed in and do not
// follow the constants in the header; change both together. The exit codes do come from their
// constants.
juce::String helpText()
{
    return juce::String (
        "Usage: zem-sorn-render [options] INPUT...\n"
        "\n"
        "Runs audio files through the ZEM-SORN optical vocal compressor.\n"
        "Reads WAV, AIFF, FLAC and Ogg Vorbis, mono or stereo, 8 kHz to 384 kHz.\n"
        "\n"
        "Options:\n"
        "  -o, --output PATH    output file for one input, or an existing folder for\n"
        "                       several (each written under its own name); without it,\n"
        "                       INPUT is written beside itself as NAME.zem.EXT\n"
        "  -p, --preset NAME    factory preset by name (see --list-presets), user preset\n"
        "                       by name, or a preset file (.zemp)\n"
        "      --set ID=VALUE   set a parameter in its own units, after the preset;\n"
        "                       repeatable: press=60 makeup=4 character=2 warmth=30\n"
        "                       tone=-1 mix=100 output=-3.5 hpf=0\n"
        "      --state FILE     load a saved processor state first\n"
        "      --block N        host block size, 1 to 65536 (default 512)\n"
        "      --no-latency-comp  keep the processing delay (38 samples); by default\n"
        "                       the output is aligned with the input, same length\n"
        "      --plot FILE.png  draw input and output level and gain reduction\n"
        "      --format F       wav, aiff or flac (default: as the input; Ogg Vorbis\n"
        "                       input is written as wav)\n"
        "      --bits B         16, 24 or 32f (default: as the input)\n"
        "      --loudness LUFS  after processing, measure each file's integrated loudness\n"
        "                       (ITU-R BS.1770, EBU R128) and apply one gain so it lands\n"
        "                       on LUFS, -70 to 0: -16 podcasts, -23 broadcast, -14 music\n"
        "                       streaming\n"
        "      --true-peak DBTP warn when that gain lifts the true peak above DBTP,\n"
        "                       -70 to 0 (default -1.0); nothing is clipped or limited\n"
        "      --report FILE.json  each file's outcome, and with --loudness its loudness,\n"
        "                       range, true peak and gain before and after, for scripts\n"
        "  -j, --jobs N         render N files at once, 1 to 256 (default: one per core;\n"
        "                       -j 1 renders one after the other)\n"
        "      --force          overwrite existing outputs (never an input)\n"
        "  -q, --quiet          no progress output (errors and true-peak warnings show)\n"
        "      --list-presets   print factory and user presets, one per line\n"
        "  -h, --help           this text\n"
        "      --version        print the version\n"
        "\n"
        "Exit codes:\n")
        + "  " + juce::String (exitSuccess) + "  success\n"
        + "  " + juce::String (exitUsage) + "  usage error (unknown option, preset or parameter, bad value,\n"
           "     a file silent after processing with --loudness)\n"
        + "  " + juce::String (exitInput) + "  input error (missing, unreadable or unsupported file)\n"
        + "  " + juce::String (exitOutput) + "  output error (exists, folder missing, write failed)\n"
        + juce::String (exitInterrupted) + "  interrupted (SIGINT, Ctrl-C)\n"
        + juce::String (exitTerminated) + "  terminated (SIGTERM)\n"
        + "With several inputs, every file is tried; the exit code is the largest failure.\n"
        + "A signal stops the run at the next block: the files being written are\n"
        + "removed, files already finished stay, an existing output is left as it was.\n";
}

// With 3 inputs on 8 cores this gives 3, and with -j 2 it gives 2.
int jobsFor (const RenderOptions& options)
{
    const int asked = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
    // The inner max keeps the upper limit from falling below the lower one when there are no
    // inputs, as after --help; the answer is then 1.
    return juce::jlimit (1, std::max (1, options.inputs.size()), asked);
}
} // namespace render
