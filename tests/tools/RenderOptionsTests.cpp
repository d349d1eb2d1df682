/*
 * Checks how command-line arguments become a RenderOptions value, in process and without starting
 * the renderer. Some tests send a whole command line through parseArguments, whose result holds
 * either the options or a one-line error. The others call the helpers directly: the strict number
 * parsers, the job count, the conversion of raw argument bytes to text and the help text. The
 * tests share no state, so they can run in any order.
 */
#if defined(ZEM_RENDER_EXE)

#include "common/NativeName.h"
#include "common/StrictUtf8.h"
#include "render/RenderOptions.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace render;

namespace
{
// Decodes each literal as UTF-8, because some tests pass the three-byte minus sign U+2212, and
// hands the list over in the order given.
ParseResult parse (std::initializer_list<const char*> arguments)
{
    juce::StringArray list;
    for (auto* a : arguments)
        list.add (juce::String::fromUTF8 (a));

    return parseArguments (list);
}
} // namespace

TEST (RenderOptions, ReadsEveryOptionInBothSpellings)
{
    // In --set=output=-3.5 the first equals sign ends the option name and the second splits id
    // from value, giving output and -3.5. The -16 after --loudness begins with a dash yet is taken
    // as its value, not as an option.
    const auto result = parse ({ "-o", "out.wav", "--preset=Brick Limit", "--set", "press=60", "--set=output=-3.5",
                                 "--state", "s.bin", "--block=64", "--no-latency-comp", "--plot", "p.png",
                                 "--format", "flac", "--bits=24", "--force", "-q", "--loudness", "-16",
                                 "--true-peak=-2", "--report", "r.json", "-j", "3", "in.wav" });
    ASSERT_TRUE (result.options.has_value()) << result.error;
    const auto& o = *result.options;

    EXPECT_EQ (o.inputs, juce::StringArray { "in.wav" });
    EXPECT_EQ (o.output, "out.wav");
    EXPECT_EQ (o.preset, "Brick Limit");
    ASSERT_EQ (o.settings.size(), 2u);
    EXPECT_EQ (o.settings[0].id, "press");
    EXPECT_FLOAT_EQ (o.settings[0].value, 60.0f);
    EXPECT_EQ (o.settings[1].id, "output");
    EXPECT_FLOAT_EQ (o.settings[1].value, -3.5f);
    EXPECT_EQ (o.stateFile, "s.bin");
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_FALSE (o.latencyCompensation);
    EXPECT_EQ (o.plotFile, "p.png");
    EXPECT_EQ (o.format, FileFormat::flac);
    EXPECT_EQ (o.bits, SampleBits::int24);
    EXPECT_TRUE (o.force);
    EXPECT_TRUE (o.quiet);
    EXPECT_EQ (o.loudnessTarget, -16.0);
    EXPECT_EQ (o.truePeakCeiling, -2.0);
    EXPECT_EQ (o.reportFile, "r.json");
    EXPECT_EQ (o.jobs, 3);

    // The value is the minus sign U+2212 followed by 23. The literal is split because a hex escape
    // takes in every hex digit that follows, so \x92 directly before 23 would be read as one
    // oversized escape.
    const auto longJobs = parse ({ "--jobs=2", "--loudness", "\xe2\x88\x92" "23", "in.wav" });
    ASSERT_TRUE (longJobs.options.has_value()) << longJobs.error;
    EXPECT_EQ (longJobs.options->jobs, 2);
    EXPECT_EQ (longJobs.options->loudnessTarget, -23.0);
}

TEST (RenderOptions, DefaultsAndInputsAfterDoubleDash)
{
    // After the bare -- everything is a file name, so --force lands in the inputs and the force
    // flag stays false.
    const auto result = parse ({ "a.wav", "--", "-b.wav", "--force" });
    ASSERT_TRUE (result.options.has_value()) << result.error;
    const auto& o = *result.options;

    EXPECT_EQ (o.inputs, (juce::StringArray { "a.wav", "-b.wav", "--force" }));
    EXPECT_FALSE (o.force);
    EXPECT_EQ (o.blockSize, 512);
    EXPECT_TRUE (o.latencyCompensation);
    EXPECT_EQ (o.format, FileFormat::asInput);
    EXPECT_EQ (o.bits, SampleBits::asInput);
    EXPECT_TRUE (o.settings.empty());
    EXPECT_FALSE (o.loudnessTarget.has_value());
    EXPECT_EQ (o.truePeakCeiling, -1.0);
    EXPECT_TRUE (o.reportFile.isEmpty());
    EXPECT_EQ (o.jobs, 0);
}

TEST (RenderOptions, JobsAreOnePerCoreAndNeverMoreThanTheFiles)
{
    RenderOptions options;
    options.inputs = { "a.wav", "b.wav", "c.wav" };

    // With jobs left at 0 the count is the smaller of files and cores: 3 files on 8 cores give 3,
    // on 2 cores 2. An explicit count is capped by the files as well, so 8 becomes 3 here and 1
    // once a single input is left.
    EXPECT_EQ (jobsFor (options), std::min (3, juce::SystemStats::getNumCpus()));
    options.jobs = 1;
    EXPECT_EQ (jobsFor (options), 1);
    options.jobs = 8;
    EXPECT_EQ (jobsFor (options), 3);
    options.inputs = { "a.wav" };
    EXPECT_EQ (jobsFor (options), 1);
}

TEST (RenderOptions, HelpVersionAndListNeedNoInput)
{
    EXPECT_TRUE (parse ({ "--help" }).options->showHelp);
    // Two inputs with --plot are refused in an ordinary run, as a case in the next test shows, but
    // a request for help wins over that check.
    EXPECT_TRUE (parse ({ "-h", "a.wav", "b.wav", "--plot", "p.png" }).options->showHelp);
    EXPECT_TRUE (parse ({ "--version" }).options->showVersion);
    EXPECT_TRUE (parse ({ "--list-presets" }).options->listPresets);
}

TEST (RenderOptions, RefusesBadCommandLinesWithAMessageNamingTheCulprit)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* mentions;
    };

    // Several values are picked to catch one particular slip. 6O ends in a letter O, not a zero.
    // 4294967808 is 2^32 + 512, which would pass as a block size of 512 if cut to 32 bits. 65537
    // and 257 are one past their upper limits.
    const Case cases[] = {
        { {}, "no input" },
        { { "--quiet" }, "no input" },
        { { "--bogus", "a.wav" }, "--bogus" },
        { { "-x", "a.wav" }, "-x" },
        { { "a.wav", "-o" }, "-o" },
        { { "-o", "x.wav", "-o", "y.wav", "a.wav" }, "more than once" },
        { { "--set", "press", "a.wav" }, "press" },
        { { "--set", "=5", "a.wav" }, "=5" },
        { { "--set", "press=loud", "a.wav" }, "loud" },
        { { "--set", "press=", "a.wav" }, "press=" },
        { { "--set", "press=6O", "a.wav" }, "6O" },
        { { "--set", "press=1e999", "a.wav" }, "1e999" },
        { { "--set", "press=nan", "a.wav" }, "nan" },
        { { "--set", "press=1e99999999999", "a.wav" }, "out of range" },
        { { "--set", "press=-2e9", "a.wav" }, "out of range" },
        { { "--block", "0", "a.wav" }, "--block" },
        { { "--block", "65537", "a.wav" }, "65537" },
        { { "--block", "-5", "a.wav" }, "--block" },
        { { "--block", "12x", "a.wav" }, "12x" },
        { { "--block", "99999999999", "a.wav" }, "1 to 65536" },
        { { "--block=4294967808", "a.wav" }, "1 to 65536" },
        { { "--format", "mp3", "a.wav" }, "mp3" },
        { { "--bits", "32", "a.wav" }, "--bits" },
        { { "--bits", "32f", "--format", "flac", "a.wav" }, "FLAC" },
        { { "--bits", "32f", "--format", "aiff", "a.wav" }, "AIFF" },
        { { "--plot", "p.png", "a.wav", "b.wav" }, "--plot" },
        { { "-" }, "standard input" },
        { { "" }, "empty" },
        { { "--output=", "a.wav" }, "--output" },
        { { "--loudness", "-71", "a.wav" }, "from \xe2\x88\x92" "70 to 0 LUFS" },
        { { "--loudness", "0.5", "a.wav" }, "--loudness 0.5" },
        { { "--loudness", "1e999", "a.wav" }, "from \xe2\x88\x92" "70 to 0 LUFS" },
        { { "--loudness", "loud", "a.wav" }, "loud" },
        { { "--loudness", "-16", "--loudness", "-23", "a.wav" }, "more than once" },
        { { "--loudness", "-16", "--true-peak", "0.5", "a.wav" }, "from \xe2\x88\x92" "70 to 0 dBTP" },
        { { "--loudness", "-16", "--true-peak", "-99", "a.wav" }, "--true-peak -99" },
        { { "--true-peak", "-1", "a.wav" }, "needs --loudness" },
        { { "--report", "", "a.wav" }, "--report" },
        { { "--report", "a.json", "--report", "b.json", "a.wav" }, "more than once" },
        { { "-j", "0", "a.wav" }, "1 to 256" },
        { { "--jobs", "257", "a.wav" }, "1 to 256" },
        { { "-j", "two", "a.wav" }, "-j two" },
        { { "-j", "2", "--jobs", "2", "a.wav" }, "more than once" },
    };

    for (const auto& c : cases)
    {
        // The list is built here because parse takes an initializer_list, which cannot be made
        // from the vector in a Case.
        juce::StringArray list;
        for (auto* a : c.arguments)
            list.add (juce::String::fromUTF8 (a));

        const auto result = parseArguments (list);
        EXPECT_FALSE (result.options.has_value()) << list.joinIntoString (" ");
        EXPECT_TRUE (result.error.contains (juce::String::fromUTF8 (c.mentions))) << list.joinIntoString (" ") << " -> " << result.error;
        EXPECT_FALSE (result.error.containsChar ('\n'));
    }
}

TEST (RenderOptions, NumbersAreStrict)
{
    EXPECT_EQ (parseNumber ("60"), 60.0);
    EXPECT_EQ (parseNumber ("-3.5"), -3.5);
    EXPECT_EQ (parseNumber ("+2"), 2.0);
    EXPECT_EQ (parseNumber (".5"), 0.5);
    EXPECT_EQ (parseNumber ("5."), 5.0);
    EXPECT_EQ (parseNumber ("1e1"), 10.0);
    EXPECT_EQ (parseNumber (juce::String::fromUTF8 ("\xe2\x88\x92" "3.5")), -3.5); // as the product displays it

    // These break the number grammar: a digit is needed in the mantissa and after e, and spaces,
    // hexadecimal, words such as inf, a decimal comma and a doubled sign are refused.
    for (const char* bad : { "", "-", ".", "e5", "1e", "1.2.3", " 5", "5 ", "0x10", "inf", "1,5", "--5" })
        EXPECT_FALSE (parseNumber (bad).has_value()) << bad;

    // Past double's range the text is still a number, but an infinite one.
    EXPECT_EQ (parseNumber ("1e99999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ (parseNumber ("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (parseNumber ("1e-99999999999"), 0.0);

    EXPECT_EQ (parseInteger ("4096", 1, 65536), 4096);
    // The limit is on the value and not on the number of digits, so leading zeros are allowed.
    EXPECT_EQ (parseInteger ("0000000000000065536", 1, 65536), 65536);
    // 4294967297 is 2^32 + 1 and 18446744073709551617 is 2^64 + 1. Both would wrap round to 1, a
    // value in range, if the digits were summed without an overflow check.
    for (const char* bad : { "", "+1", "-1", "0", "65537", "4294967297", "99999999999", "18446744073709551617",
                             "99999999999999999999999999999999999999" })
        EXPECT_FALSE (parseInteger (bad, 1, 65536).has_value()) << bad;
}

// Arguments are bytes: text only when they are UTF-8 in its strict form,
// else each byte escaped, so nothing reads differently from its bytes and
// the bytes come back unchanged for the file system.
TEST (RenderOptions, ArgumentsFromBytes)
{
    const std::string minusThreePointFive = "\xe2\x88\x92" "3.5";
    // Six bytes become four characters, since the first three encode the single minus sign.
    const auto minus = argumentFromBytes (minusThreePointFive.data(), minusThreePointFive.size());
    EXPECT_EQ (minus.length(), 4);
    EXPECT_EQ (parseNumber (minus), -3.5);

    // An overlong "1" and an overlong "-1" are not numbers.
    for (const std::string& overlong : { std::string ("\xc0\xb1"), std::string ("\xc0\xad\xc0\xb1") })
    {
        // A lenient decoder would turn c0 b1 into 1 and c0 ad into a dash. Here the length equals
        // the byte count, which shows one character for each byte, and toBytes must restore the
        // original bytes.
        const auto text = argumentFromBytes (overlong.data(), overlong.size());
        EXPECT_EQ (text.length(), (int) overlong.size());
        EXPECT_FALSE (parseNumber (text).has_value());
        EXPECT_EQ (NativeName::toBytes (text), overlong);
    }
}

TEST (RenderOptions, HelpListsTheExitCodes)
{
    const auto help = helpText();

    // The two spaces between code and meaning are part of the match, so the layout of this list in
    // the help text matters.
    for (const char* line : { "0  success", "1  usage error", "2  input error", "3  output error" })
        EXPECT_TRUE (help.contains (line)) << line;
}

#endif
