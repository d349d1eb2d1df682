#include "Report.h"

#include "common/ProductInfo.h"

#include <cmath>

namespace render
{
namespace
{
// Hundredths are finer than any meter reads; infinities become null.
juce::var number (double value)
{
    return std::isfinite (value) ? juce::var (std::round (value * 100.0) / 100.0) : juce::var();
}

juce::var figures (const LoudnessFigures& f)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("integratedLufs", number (f.integratedLufs));
    object->setProperty ("rangeLu", number (f.rangeLu));
    object->setProperty ("truePeakDbtp", number (f.truePeakDbtp));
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

juce::var entry (const ReportEntry& e)
{
    const auto& r = e.result;
    juce::Array<juce::var> warnings;

    if (r.clippedSamples > 0)
        warnings.add (juce::String (r.clippedSamples) + " samples clipped at full scale");

    if (r.truePeakWarning.isNotEmpty())
        warnings.add (r.truePeakWarning);

    auto* object = new juce::DynamicObject();
    object->setProperty ("input", e.input.getFullPathName());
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
    root->setProperty ("loudnessTargetLufs", target.has_value() ? number (target->lufs) : juce::var());
    root->setProperty ("truePeakCeilingDbtp", target.has_value() ? number (target->truePeakCeiling) : juce::var());
    root->setProperty ("exitCode", exitCode);
    root->setProperty ("files", files);
    return juce::JSON::toString (juce::var (root)) + "\n";
}

Outcome writeReport (const juce::File& file, const std::optional<LoudnessTarget>& target,
                     const std::vector<ReportEntry>& entries, int exitCode)
{
    if (! file.replaceWithText (reportText (target, entries, exitCode), false, false, "\n"))
        return Outcome::output (file.getFullPathName() + ": cannot be written");

    return Outcome::success();
}
} // namespace render
