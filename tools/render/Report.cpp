/*
 * Builds the JSON report of a run and writes it to a file or a device. reportText nests one object
 * per file under a root object, turns the tree into text and passes it through strictJson;
 * writeReport then picks the way to write it. A value that does not exist appears as null under
 * its usual key, so scripts find the same keys in each entry.
 */
#include "Report.h"

#include "DeviceOutput.h"
#include "FileChecks.h"

#include "common/FileReplace.h"
#include "common/ProductInfo.h"

#include <cmath>

namespace render
{
namespace
{
// Hundredths are finer than any meter reads; infinities become null.
juce::var number (double value)
{
    // -16.237 becomes -16.24. An empty var is written as null, which also covers a NaN.
    return std::isfinite (value) ? juce::var (std::round (value * 100.0) / 100.0) : juce::var();
}

juce::var figures (const LoudnessFigures& f)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("integratedLufs", number (f.integratedLufs));
    object->setProperty ("rangeLu", number (f.rangeLu));
    object->setProperty ("truePeakDbtp", number (f.truePeakDbtp));
    // The var made from the pointer takes shared ownership of the object, so nothing here deletes
    // it.
    return object;
}

juce::var loudness (const LoudnessResult& r)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("before", figures (r.before));
    object->setProperty ("after", figures (r.after));
    object->setProperty ("gainDb", number (r.gainDb));
    object->setProperty ("truePeakOverDb", number (r.truePeakOverDb));
    return object;
}

// JUCE writes BEL as "\a", which JSON does not have; every other escape it
// writes is JSON's. Each backslash in its output starts a two-character
// escape, so walking them in pairs finds exactly the ones to mend.
juce::String strictJson (const juce::String& text)
{
    // A quick test that may also hit a harmless text: a path with "\audio" is written as
    // "\\audio", which contains the same two characters. The walk below takes the two backslashes
    // as one pair and leaves the "a" alone.
    if (! text.contains ("\\a"))
        return text;

    juce::String mended;
    mended.preallocateBytes (text.getNumBytesAsUTF8() + 16);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // The second test keeps a backslash at the very end from being read as the start of a
        // pair.
        if (c != '\\' || p.isEmpty())
        {
            mended += juce::String::charToString (c);
            continue;
        }

        const auto escaped = p.getAndAdvance();

        if (escaped == 'a')
            mended += "\\u0007";
        else
            mended << "\\" << juce::String::charToString (escaped);
    }

    return mended;
}

juce::var entry (const ReportEntry& e)
{
    const auto& r = e.result;
    juce::Array<juce::var> warnings;

    // With nothing to warn about, the report holds an empty array, not null.
    if (r.clippedSamples > 0)
        warnings.add (juce::String (r.clippedSamples) + " samples clipped at full scale");

    if (r.truePeakWarning.isNotEmpty())
        warnings.add (r.truePeakWarning);

    auto* object = new juce::DynamicObject();
    object->setProperty ("input", e.input.getFullPathName());
    // A path here does not mean that the file exists; "written" tells that.
    object->setProperty ("output", e.output.has_value() ? juce::var (e.output->getFullPathName()) : juce::var());
    object->setProperty ("written", r.written);
    object->setProperty ("exitCode", r.outcome.code);
    object->setProperty ("error", r.outcome.ok() ? juce::var() : juce::var (r.outcome.message));
    object->setProperty ("warnings", warnings);
    object->setProperty ("loudness", r.loudness.has_value() ? loudness (*r.loudness) : juce::var());
    return object;
}
} // namespace

juce::String reportText (const std::optional<LoudnessTarget>& target, const std::vector<ReportEntry>& entries, int exitCode)
{
    juce::Array<juce::var> files;
    for (const auto& e : entries)
        files.add (entry (e));

    auto* root = new juce::DynamicObject();
    root->setProperty ("program", "zem-sorn-render");
    root->setProperty ("version", ProductInfo::version);
    // The ceiling belongs to the loudness gain, so without a target both are null, even though the
    // options hold a default ceiling.
    root->setProperty ("loudnessTargetLufs", target.has_value() ? number (target->lufs) : juce::var());
    root->setProperty ("truePeakCeilingDbtp", target.has_value() ? number (target->truePeakCeiling) : juce::var());
    root->setProperty ("exitCode", exitCode);
    root->setProperty ("files", files);
    return strictJson (juce::JSON::toString (juce::var (root))) + "\n";
}

Outcome writeReport (const juce::File& file, const std::optional<LoudnessTarget>& target,
                     const std::vector<ReportEntry>& entries, int exitCode)
{
    // A character device, such as a terminal, is a stream to write into, not a file to be
    // replaced.
    if (isCharacterDevice (file))
    {
        DeviceOutputStream out (file);
        const auto text = reportText (target, entries, exitCode);

        if (! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return Outcome::output (file.getFullPathName() + ": the report cannot be written: " + out.getStatus().getErrorMessage());

        return Outcome::success();
    }

    // The path is looked at after the failure, to choose the ending of the message.
    if (! FileReplace::replaceWithText (file, reportText (target, entries, exitCode)))
        return Outcome::output (file.getFullPathName() + ": the report cannot be written (disk full or not writable); "
                                + (pathExists (file) ? "the old report is left as it was" : "no report was written"));

    return Outcome::success();
}
} // namespace render
