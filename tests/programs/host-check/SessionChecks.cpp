/*
 * Checks through a hosted plug-in that programs, edits and saved states come back with the right
 * values. Each check loads an instance, changes it, lets it settle and takes its state. The state
 * then goes into a fresh instance, whose normalised values are compared with the expected ones by
 * parameter name. Waiting between a change and the next read is part of every sequence here.
 * Results go to the shared Checks object, and an instance that cannot be loaded counts as a failed
 * check.
 */
#include "SessionChecks.h"

#include "Describe.h"

#include <map>
#include <vector>

namespace hostcheck
{
namespace
{
using Values = std::map<juce::String, float>;

// The plug-in's own parameters by name, as the host reads them.
Values readValues (juce::AudioPluginInstance& instance)
{
    // Values are the normalised 0 to 1 ones. The wrapper's own parameters are left out, so only
    // those of the plug-in are compared.
    Values values;
    for (auto* p : instance.getParameters())
        if (! isWrapperOwn (instance, p))
            values[p->getName (256)] = p->getValue();
    return values;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

// Loads a new instance, gives it the state and waits for it to settle before handing it over. The
// result is null when loading fails, so callers must test it; the error text is not passed on.
std::unique_ptr<juce::AudioPluginInstance> restoredFrom (const juce::MemoryBlock& state, juce::AudioPluginFormat& format,
                                                         const Options& o)
{
    juce::String error;
    auto reader = load (format, o, error);
    if (reader != nullptr)
    {
        reader->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        settle (*reader);
    }
    return reader;
}

// The values a state leaves in a fresh instance; none when it cannot be loaded.
Values valuesThrough (const juce::MemoryBlock& state, juce::AudioPluginFormat& format, const Options& o)
{
    const auto reader = restoredFrom (state, format, o);
    return reader != nullptr ? readValues (*reader) : Values();
}

// " name got != want" for every value further apart than the texts of the description show.
juce::String differences (const Values& got, const Values& want)
{
    // Only the names in want are looked up, so extra ones in got go unmentioned. An empty want
    // gives an empty text, the same as a full match, and callers therefore test for that case
    // themselves.
    juce::String text;
    for (const auto& [name, value] : want)
    {
        const auto found = got.find (name);
        // The missing case is tested first because found cannot be read then. With this tolerance
        // 0.5004 matches 0.5, and 0.502 is reported.
        if (found == got.end() || std::abs (found->second - value) > 1.0e-3f)
            text << " " << name << " " << (found == got.end() ? juce::String ("missing") : juce::String (found->second, 4))
                 << " != " << juce::String (value, 4);
    }
    return text;
}

// Collects the values from the preset lines that carry this program's name. No matching line
// leaves the map empty, which checkProgramChanges() counts as not landed.
Values presetValues (const juce::StringArray& expected, const juce::String& programName)
{
    Values values;
    for (const auto& line : linesStartingWith (expected, "preset"))
    {
        if (field (line, 1) != programName)
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "\t", {});
        // The first two fields are the line's kind and the program name, so values start at index
        // 2. Each is split at its last "=", which keeps a name that has one itself: "A=B=0.5"
        // gives "A=B" and 0.5.
        for (int i = 2; i < fields.size(); ++i)
            values[fields[i].upToLastOccurrenceOf ("=", false, false)] = fields[i].fromLastOccurrenceOf ("=", false, false).getFloatValue();
    }
    return values;
}

// Rounds the value to the nearest step and asks for exact equality. With five steps last is 4:
// 0.75 is 3/4 and passes, while 0.7 rounds to 0.75 and fails. A two-step parameter passes only at
// 0 and 1.
bool onItsStep (const juce::AudioProcessorParameter& p, float value)
{
    const int last = p.getNumSteps() - 1;
    // With fewer than two steps there is nothing to divide by.
    if (last < 1)
        return false;
    const auto step = static_cast<float> (juce::roundToInt (value * static_cast<float> (last))) / static_cast<float> (last);
    return value == step;
}
} // namespace

void checkProgramChanges (Checks& checks, juce::AudioPluginFormat& format, const Options& o, const juce::StringArray& expected)
{
    // Both orders return to program 0 after each other program, so values left over from 1 or 2
    // would show. Each order starts with a new instance.
    for (const auto& order : { std::vector<int> { 2, 0, 1, 0 }, std::vector<int> { 1, 0, 2, 0 } })
    {
        juce::String error;
        auto instance = load (format, o, error);
        if (instance == nullptr)
            return checks.check (false, "instance for program changes: " + error);

        juce::StringArray steps;
        bool allLanded = true;
        for (int program : order)
        {
            instance->setCurrentProgram (program);
            settle (*instance);

            const auto name = instance->getProgramName (program);
            // The name the plug-in gives for the program selects the expected line, so a wrong
            // name fails the step too.
            const auto want = presetValues (expected, name);
            const auto reader = restoredFrom (stateOf (*instance), format, o);
            const auto mismatches = reader == nullptr ? juce::String (" no reader") : differences (readValues (*reader), want);
            const int reported = reader == nullptr ? -1 : reader->getCurrentProgram();
            // An empty want has to fail here, since differences() finds nothing wrong with it.
            // Without a reader, reported is -1 and matches no program.
            const bool landed = ! want.empty() && mismatches.isEmpty() && reported == program;
            // A failed step does not end the run; the message shows every step of the order.
            allLanded = allLanded && landed;
            steps.add (juce::String (program) + " \"" + name + "\"" + (landed ? juce::String() : " (reported " + juce::String (reported) + ";" + mismatches + ")"));
        }
        checks.check (allLanded, "programs in turn, each landing on its values: " + steps.joinIntoString (" -> "));
    }
}

void checkReopenedSession (Checks& checks, juce::AudioPluginFormat& format, const Options& o)
{
    constexpr int program = 7;
    constexpr float press = 0.7f;

    juce::String error;
    auto session = load (format, o, error);
    auto* pressParameter = session != nullptr ? findByName (*session, "Press") : nullptr;
    // Covers both a failed load and an instance without this parameter.
    if (pressParameter == nullptr)
        return checks.check (false, "instance with \"Press\" for the reopened session: " + error);

    // The program goes first and the edit second. The other way round, the program would replace
    // the edit before it is saved.
    session->setCurrentProgram (program);
    settle (*session);
    pressParameter->setValueNotifyingHost (press);
    settle (*session);
    const auto saved = stateOf (*session);
    // The reference values take the same way through a state and a fresh instance as the later
    // ones, so both sides are read alike.
    const auto savedValues = valuesThrough (saved, format, o);

    // The DAW restores the state, then sends the program it remembers.
    auto reopened = restoredFrom (saved, format, o);
    if (reopened == nullptr)
        return checks.check (false, "instance for the reopened session");
    // Read before the program is sent again, to show what the restore alone left. It appears in
    // the message but does not decide the result.
    const int reported = reopened->getCurrentProgram();
    reopened->setCurrentProgram (program);
    settle (*reopened);

    // Not const, because now["Press"] below may add an entry. A missing value then reads as 0,
    // which is 0.7 away from the edit and fails.
    auto now = valuesThrough (stateOf (*reopened), format, o);
    const auto mismatches = savedValues.empty() ? juce::String (" no values from the saved session") : differences (now, savedValues);
    checks.check (std::abs (now["Press"] - press) < 1.0e-3f && mismatches.isEmpty(),
                  "reopened session: program " + juce::String (program) + " \"" + session->getProgramName (program)
                      + "\" with Press edited to " + juce::String (now["Press"] * 100.0f, 1) + " %, the plug-in reports program "
                      + juce::String (reported) + ", the program sent again keeps the edit" + mismatches);
}

void checkReadBackAfterRestore (Checks& checks, juce::AudioPluginFormat& format, const Options& o)
{
    juce::String error;
    auto instance = load (format, o, error);
    if (instance == nullptr)
        return checks.check (false, "instance for the read-back after a restore: " + error);

    int failedSeeds = 0;
    juce::String firstFailure;
    for (int seed = 1; seed <= o.seeds; ++seed)
    {
        // Seeding with the loop's number makes a reported failure repeatable.
        juce::Random random (seed);
        // The generator is captured by reference, so a second call goes on in the sequence and
        // sets different values.
        auto setRandomValues = [&]
        {
            for (auto* p : instance->getParameters())
                if (! isWrapperOwn (*instance, p))
                    p->setValueNotifyingHost (random.nextFloat());
            settle (*instance);
        };

        setRandomValues();
        const auto state = stateOf (*instance);
        // Even seeds move the instance away from the saved values, so the restore has to change
        // them. Odd seeds restore over the values that are already set.
        if (seed % 2 == 0)
            setRandomValues();
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        settle (*instance);

        const auto fresh = restoredFrom (state, format, o);
        if (fresh == nullptr)
            return checks.check (false, "fresh instance for the read-back");

        juce::String mismatches;
        for (auto* p : instance->getParameters())
        {
            if (isWrapperOwn (*instance, p))
                continue;
            const auto* truth = findByName (*fresh, p->getName (256));
            const float value = p->getValue();
            const bool same = truth != nullptr && std::abs (value - truth->getValue()) <= 1.0e-6f;
            // Being close is not enough for a discrete parameter: a value within 1.0e-6 of the
            // truth still fails if it is not exactly a step.
            if (! same || (p->isDiscrete() && ! onItsStep (*p, value)))
                mismatches << " " << p->getName (32) << " " << juce::String (value, 6) << " where the state holds "
                           << (truth != nullptr ? juce::String (truth->getValue(), 6) : juce::String ("nothing"));
        }

        if (mismatches.isNotEmpty())
        {
            // The count before the increment is 0 only once, so the message keeps the details of
            // the first failing seed alone.
            if (failedSeeds++ == 0)
                firstFailure = " (first, seed " + juce::String (seed) + ":" + mismatches + ")";
        }
    }

    checks.check (failedSeeds == 0, "read-back after a restore: " + juce::String (o.seeds - failedSeeds) + " of "
                                        + juce::String (o.seeds) + " random seeds read back the restored values" + firstFailure);
}
} // namespace hostcheck
