/*
 * Feeds the bytes to a processor as saved state, directly or through the renderer's state file
 * loader, and inspects its parameters and what it saves afterwards. Both checks share one
 * processor that is built on first use and lives for the whole run, so they begin by restoring the
 * defaults captured at its construction. They return the first problem as text, or an empty
 * string.
 */
#include "FuzzChecks.h"

#include "processor/SornProcessor.h"

#if ZEM_FUZZ_RENDER_ARGUMENTS
 #include "render/ProcessorSetup.h"
#endif

#include <cmath>

namespace fuzzchecks
{
namespace
{
struct StateRig
{
    SornProcessor processor;
    // Taken in the constructor, before any input has been restored; the checks go back to it.
    juce::MemoryBlock defaults;

    StateRig() { processor.getStateInformation (defaults); }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (const void* data, size_t size)
    {
        processor.setStateInformation (data, static_cast<int> (size));
    }
};

// One processor for the whole run: building one per input would dominate the
// time. Each input starts from the saved defaults.
StateRig& rig()
{
    static StateRig instance;
    return instance;
}

juce::String parameterProblem (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            return "a parameter without an identifier";

        const auto& range = ranged->getNormalisableRange();
        const float plain = parameters.getRawParameterValue (ranged->getParameterID())->load();
        const float normalised = ranged->getValue();

        // NaN passes both range comparisons, so finiteness needs its own test.
        if (! std::isfinite (plain) || plain < range.start || plain > range.end)
            return ranged->getParameterID() + " has the value " + juce::String (plain);
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            return ranged->getParameterID() + " has the normalised value " + juce::String (normalised);
        // An exact comparison: a value on its step must come back unchanged. With a start of 0 and
        // a step of 0.5, 1.3 would snap to 1.5 and be reported.
        if (range.snapToLegalValue (plain) != plain)
            return ranged->getParameterID() + " is off its step: " + juce::String (plain);
    }
    return {};
}

// The saved block must name every parameter exactly once and nothing else.
juce::String layoutProblem (const juce::MemoryBlock& block, juce::AudioProcessorValueTreeState& parameters)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (xml == nullptr)
        return "the saved block is not readable";

    juce::StringArray ids;
    for (const auto* child : xml->getChildIterator())
    {
        if (! child->hasTagName ("PARAM") || child->getNumAttributes() != 2)
            return "the saved block holds " + child->toString (juce::XmlElement::TextFormat().singleLine());
        ids.add (child->getStringAttribute ("id"));
    }

    juce::StringArray expected;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            expected.add (ranged->getParameterID());

    // Sorting takes the order out of the comparison but keeps duplicates, so an id saved twice
    // still makes the lists differ.
    ids.sort (false);
    expected.sort (false);
    if (ids != expected)
        return "the saved block names " + ids.joinIntoString (",");

    return {};
}
} // namespace

juce::String restoreState (const std::uint8_t* data, std::size_t size)
{
    auto& r = rig();
    r.restore (r.defaults.getData(), r.defaults.getSize());
    r.restore (data, size);

    if (auto problem = parameterProblem (r.processor.parameters); problem.isNotEmpty())
        return "after restoring: " + problem;

    const auto first = r.save();
    if (auto problem = layoutProblem (first, r.processor.parameters); problem.isNotEmpty())
        return problem;

    // The first save may differ from the fuzzed input, but it has to be a fixed point: restoring
    // it and saving again must give the same bytes.
    r.restore (first.getData(), first.getSize());
    if (r.save() != first)
        return "saving, restoring and saving again changed the block";

    return {};
}
} // namespace fuzzchecks

#if ZEM_FUZZ_RENDER_ARGUMENTS
namespace fuzzchecks
{
juce::String loadStateFile (const std::uint8_t* data, std::size_t size)
{
    auto& r = rig();
    r.restore (r.defaults.getData(), r.defaults.getSize());
    r.processor.presetManager.currentName.set ("Before");
    const auto before = r.save();

    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzzed.state");
    // For no bytes replaceWithData deletes the file instead of writing an empty one, so an empty
    // input tries a path without a file.
    if (! file.replaceWithData (data, size) && size > 0)
        return "cannot write " + file.getFullPathName();

    const auto outcome = render::loadStateFile (r.processor, file);
    file.deleteFile();

    // Tested before the outcome is looked at, so it covers accepted and refused files alike.
    if (auto problem = parameterProblem (r.processor.parameters); problem.isNotEmpty())
        return "after loading: " + problem;

    if (outcome.ok())
        return {};

    if (outcome.code != render::exitInput || ! outcome.message.startsWith ("state file " + file.getFullPathName() + ": "))
        return "refused with exit code " + juce::String (outcome.code) + " and '" + outcome.message + "'";

    // The snapshot was taken after the reset to defaults, so a file refused halfway, with some
    // parameters already set, shows here.
    if (r.save() != before)
        return "a refused state file changed the processor";

    return {};
}
} // namespace fuzzchecks
#endif
