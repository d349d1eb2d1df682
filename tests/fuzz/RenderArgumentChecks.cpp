/*
 * Turns the fuzz bytes into an argument list and holds the renderer's parsing against independent
 * expectations. Each argument, and the text after its last equals sign, is first read as a number
 * by the renderer and by the C library, which must agree. Then the whole list goes through
 * render::parseArguments, and an accepted result is tested against the renderer's limits. The
 * first disagreement is returned as text; an empty string means the input passed.
 */
#include "FuzzChecks.h"

#if ZEM_FUZZ_RENDER_ARGUMENTS

#include "render/RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzzchecks
{
namespace
{
// Arguments as the renderer's main() makes them from argv: the bytes between
// zero bytes.
juce::StringArray argumentsOf (const std::uint8_t* data, std::size_t size)
{
    juce::StringArray arguments;
    const auto* bytes = reinterpret_cast<const char*> (data);
    // Start may equal size, so an empty input gives one empty argument and a trailing zero byte an
    // empty last one. The three bytes a, 0, b give "a" (end 1, start moves to 2) and "b" (end 3,
    // start 4 leaves the loop).
    for (std::size_t start = 0; start <= size;)
    {
        const auto* zero = static_cast<const char*> (std::memchr (bytes + start, 0, size - start));
        const auto end = zero != nullptr ? static_cast<std::size_t> (zero - bytes) : size;
        arguments.add (render::argumentFromBytes (bytes + start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The sign is compared too because == takes 0 and -0 as equal. A NaN on either side never matches.
bool sameDouble (double a, double b)
{
    return a == b && std::signbit (a) == std::signbit (b);
}

// The strict number readers against the C library reading the same ASCII text.
juce::String numberProblem (const juce::String& text)
{
    const std::string ascii = text.toStdString();
    // Keeps out forms that strtod takes beyond plain decimals, such as hex, inf, nan and leading
    // spaces.
    const bool plain = text.containsOnly ("0123456789+-.eE");

    const auto value = render::parseNumber (text);

    if (plain && ! value.has_value())
    {
        char* end = nullptr;
        std::strtod (ascii.c_str(), &end);
        // Empty text counts as plain and also stops at the final zero, so end must have moved
        // before strtod has read a number.
        if (end != ascii.c_str() && *end == 0)
            return "parseNumber refused '" + text + "', which strtod reads whole";
    }

    if (value.has_value())
    {
        // Text with other characters may be read only when it starts with U+2212, the typographic
        // minus. strtod does not know that sign, so such a value is not compared.
        if (! plain && ! text.startsWithChar (0x2212))
            return "parseNumber read " + juce::String (*value) + " from '" + text + "'";

        if (plain)
        {
            char* end = nullptr;
            const double expected = std::strtod (ascii.c_str(), &end);
            if (*end != 0 || ! sameDouble (*value, expected))
                return "parseNumber read " + juce::String (*value, 17) + " from '" + text + "', strtod "
                       + juce::String (expected, 17);
        }
    }

    const auto integer = render::parseInteger (text, render::minBlockSize, render::maxBlockSize);
    const bool digitsOnly = text.isNotEmpty() && text.containsOnly ("0123456789");
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number look out of range. The digits test matters as well: strtoull would take -1 and wrap
    // it.
    errno = 0;
    const auto expected = digitsOnly ? std::strtoull (ascii.c_str(), nullptr, 10) : 0;
    const bool inRange = digitsOnly && errno == 0 && expected >= static_cast<unsigned long long> (render::minBlockSize)
                         && expected <= static_cast<unsigned long long> (render::maxBlockSize);

    if (integer.has_value() != inRange || (inRange && static_cast<unsigned long long> (*integer) != expected))
        return "parseInteger on '" + text + "' gave " + (integer ? juce::String (*integer) : juce::String ("nothing"));

    return {};
}
} // namespace

juce::String parseRenderArguments (const std::uint8_t* data, std::size_t size)
{
    const auto arguments = argumentsOf (data, size);

    for (const auto& argument : arguments)
    {
        if (auto problem = numberProblem (argument); problem.isNotEmpty())
            return problem;

        // The value part of --set=id=value and --block=n.
        if (auto problem = numberProblem (argument.fromLastOccurrenceOf ("=", false, false)); problem.isNotEmpty())
            return problem;
    }

    const auto result = render::parseArguments (arguments);

    if (! result.options.has_value())
        return result.error.isEmpty() ? juce::String ("refused without a message") : juce::String();

    const auto& options = *result.options;
    if (result.error.isNotEmpty())
        return "accepted with the message " + result.error;
    if (options.blockSize < render::minBlockSize || options.blockSize > render::maxBlockSize)
        return "block size " + juce::String (options.blockSize);
    for (const auto& setting : options.settings)
        if (! std::isfinite (setting.value) || std::abs (setting.value) > render::maxSettingMagnitude)
            return "--set " + setting.id + " to " + juce::String (setting.value);
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // reported too.
    if (options.loudnessTarget.has_value()
        && ! (*options.loudnessTarget >= render::minLevelDb && *options.loudnessTarget <= render::maxLevelDb))
        return "--loudness " + juce::String (*options.loudnessTarget);
    if (! (options.truePeakCeiling >= render::minLevelDb && options.truePeakCeiling <= render::maxLevelDb))
        return "--true-peak " + juce::String (options.truePeakCeiling);
    if (options.jobs < 0 || options.jobs > render::maxJobs)
        return "--jobs " + juce::String (options.jobs);
    if (options.inputs.isEmpty() && ! (options.showHelp || options.showVersion || options.listPresets))
        return "accepted without an input";

    return {};
}
} // namespace fuzzchecks

#endif
