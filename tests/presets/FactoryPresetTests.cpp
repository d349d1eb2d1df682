/*
 * Checks the ten factory presets against a table of expected values, and the host's program
 * interface against the same table. Most tests bring a fresh processor into a known state, apply a
 * preset by index or program number, and compare parameters and preset name. A preset covers six
 * listed parameters and switches hpf on, while output and view belong to the user and must
 * survive. The row position in the table is both preset index and program number, so the order of
 * rows matters.
 */
#include "PresetTestSupport.h"

#include <array>
#include <functional>
#include <limits>

using namespace presets_test;

namespace
{
// Holds only what differs between presets. The value of hpf is the same for all of them and is
// checked separately.
struct FactoryRow
{
    const char* name;
    float press, makeup, character, warmth, tone, mix;
};

const std::array<FactoryRow, 10> factoryTable { {
    { "Default",          45.0f, 6.0f,  0.0f, 30.0f, 0.0f,  100.0f },
    { "Smooth Pop Vocal", 55.0f, 9.0f,  0.0f, 25.0f, 2.0f,  100.0f },
    { "Rap Upfront",      58.0f, 8.5f,  1.0f, 35.0f, 1.0f,  100.0f },
    { "R&B Silk",         50.0f, 6.5f,  0.0f, 40.0f, -1.0f, 100.0f },
    { "Podcast Leveler",  60.0f, 9.5f,  0.0f, 15.0f, 0.0f,  100.0f },
    { "Gentle Glue",      30.0f, 2.5f,  0.0f, 20.0f, 0.0f,  100.0f },
    { "Punchy Trap",      62.0f, 9.5f,  1.0f, 45.0f, 2.0f,  100.0f },
    { "Brick Limit",      55.0f, 10.5f, 2.0f, 10.0f, 0.0f,  100.0f },
    { "Parallel Crush",   85.0f, 5.0f,  1.0f, 50.0f, 1.0f,  45.0f },
    { "Warm Vintage",     50.0f, 6.0f,  0.0f, 70.0f, -2.0f, 100.0f },
} };

// Counts gesture starts per parameter identifier.
class GestureCounter : private juce::AudioProcessorParameter::Listener
{
public:
    // Registers with every parameter of the processor, which must therefore outlive the counter.
    // In the test the counter is declared after the processor and so is destroyed first.
    explicit GestureCounter (SornProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    // Reading a missing id with [] adds it with 0, so a parameter without gestures compares as 0.
    std::map<juce::String, int> starts, ends;

private:
    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID();
    }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        // The condition picks one of the two maps, and the increment then acts on that map's
        // entry.
        ++(starting ? starts : ends)[idOf (index)];
    }

    SornProcessor& processor;
};
} // namespace

// Covers names, count and the order of the identifiers; the values are checked by the next test,
// after they have gone through the parameters.
TEST (FactoryPresets, TableHoldsTheTenPresetsInOrder)
{
    const auto presets = createFactoryPresets();
    // Has to be fatal, because the loop uses the same index for both lists.
    ASSERT_EQ (presets.size(), factoryTable.size());

    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (factoryTable[i].name);
        EXPECT_EQ (presets[i].name, factoryTable[i].name);

        const juce::StringArray order { "press", "makeup", "character", "warmth", "tone", "mix" };
        ASSERT_EQ (presets[i].values.size(), 6u);
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ (presets[i].values[k].first, order[static_cast<int> (k)]);
    }
}

TEST (FactoryPresets, EachPresetSetsItsValuesAndName)
{
    for (size_t i = 0; i < factoryTable.size(); ++i)
    {
        const auto& row = factoryTable[i];
        SCOPED_TRACE (row.name);

        SornProcessor processor;
        // Starting away from the defaults exposes a parameter that the preset fails to write, such
        // as warmth in the Default row, which would otherwise already be right.
        setNonDefaults (processor);
        processor.presetManager.applyFactoryPreset (static_cast<int> (i));

        EXPECT_EQ (plainValue (processor, "press"), row.press);
        EXPECT_EQ (plainValue (processor, "makeup"), row.makeup);
        EXPECT_EQ (plainValue (processor, "character"), row.character);
        EXPECT_EQ (plainValue (processor, "warmth"), row.warmth);
        EXPECT_EQ (plainValue (processor, "tone"), row.tone);
        EXPECT_EQ (plainValue (processor, "mix"), row.mix);
        EXPECT_EQ (plainValue (processor, "hpf"), 1.0f);
        // This value and the view come from setNonDefaults, not from the preset. The tolerance is
        // there because -4.4 has no exact float form.
        EXPECT_FLOAT_EQ (plainValue (processor, "output"), -4.4f);
        EXPECT_EQ (plainValue (processor, "view"), 2.0f);
        EXPECT_EQ (processor.presetManager.currentName.get(), row.name);
    }
}

// Uses its own start values, with hpf explicitly off, so the final 1 can only come from the
// preset.
TEST (FactoryPresets, ParallelCrushLeavesOutputAndViewAndSwitchesHpfOn)
{
    SornProcessor processor;
    setPlain (processor, "output", -6.0f);
    setPlain (processor, "view", 2.0f);
    setPlain (processor, "hpf", 0.0f);

    processor.presetManager.applyFactoryPreset (8);

    EXPECT_EQ (plainValue (processor, "press"), 85.0f);
    EXPECT_EQ (plainValue (processor, "makeup"), 5.0f);
    EXPECT_EQ (plainValue (processor, "character"), 1.0f);
    EXPECT_EQ (plainValue (processor, "warmth"), 50.0f);
    EXPECT_EQ (plainValue (processor, "tone"), 1.0f);
    EXPECT_EQ (plainValue (processor, "mix"), 45.0f);
    EXPECT_EQ (plainValue (processor, "hpf"), 1.0f);
    EXPECT_EQ (plainValue (processor, "output"), -6.0f);
    EXPECT_EQ (plainValue (processor, "view"), 2.0f);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Parallel Crush");
}

TEST (FactoryPresets, DefaultRestoresEveryDefaultButOutputAndView)
{
    SornProcessor fresh;
    SornProcessor processor;
    setNonDefaults (processor);
    processor.presetManager.applyFactoryPreset (0);

    for (const char* id : allIds)
    {
        SCOPED_TRACE (id);
        // Requiring a difference here also proves that setNonDefaults moved these two; equal
        // values would say nothing about whether the preset had left them alone.
        if (juce::String (id) == "output" || juce::String (id) == "view")
            EXPECT_NE (plainValue (processor, id), plainValue (fresh, id));
        else
            EXPECT_EQ (plainValue (processor, id), plainValue (fresh, id));
    }
}

// With ten presets the valid indices are 0 to 9, so -1 and 10 are the nearest wrong ones. The name
// is set to one that no preset has, so applying any preset by mistake would show.
TEST (FactoryPresets, IndexOutOfRangeChangesNothing)
{
    SornProcessor processor;
    setNonDefaults (processor);
    processor.presetManager.currentName.set ("Mine");
    const auto before = snapshot (processor);

    for (int index : { -1, 10, 1000, std::numeric_limits<int>::min() })
    {
        processor.presetManager.applyFactoryPreset (index);
        EXPECT_EQ (snapshot (processor), before) << index;
        EXPECT_EQ (processor.presetManager.currentName.get(), "Mine") << index;
    }
}

// A gesture is what tells a host that a control is being moved, so each start needs its end. The
// six listed parameters get two pairs, hpf gets one, and output and view get none.
TEST (FactoryPresets, WritesTheListedParametersTwiceAsGestures)
{
    SornProcessor processor;
    GestureCounter counter (processor);

    processor.presetManager.applyFactoryPreset (7);

    for (const char* id : { "press", "makeup", "character", "warmth", "tone", "mix" })
    {
        EXPECT_EQ (counter.starts[id], 2) << id;
        EXPECT_EQ (counter.ends[id], 2) << id;
    }
    EXPECT_EQ (counter.starts["hpf"], 1);
    EXPECT_EQ (counter.ends["hpf"], 1);
    EXPECT_EQ (counter.starts["output"], 0);
    EXPECT_EQ (counter.starts["view"], 0);
}

TEST (FactoryPresets, HandEditsKeepTheNameInTheSavedState)
{
    SornProcessor processor;
    processor.presetManager.applyFactoryPreset (7);
    // Brick Limit sets press to 55, so this is a real edit; the name must stay all the same and
    // then pass through the state into another processor.
    setPlain (processor, "press", 20.0f);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Brick Limit");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    SornProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (restored.presetManager.currentName.get(), "Brick Limit");
}

TEST (ProcessorPrograms, ExposeTheFactoryPresets)
{
    SornProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 10);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (processor.getProgramName (i), factoryTable[static_cast<size_t> (i)].name);

    // 10 is one past the last program. Both ends give an empty name.
    EXPECT_EQ (processor.getProgramName (10), juce::String());
    EXPECT_EQ (processor.getProgramName (-1), juce::String());
}

// Runs the host's way and the menu's way side by side from the same start, so that the two cannot
// drift apart in values.
TEST (ProcessorPrograms, SetCurrentProgramAppliesThePreset)
{
    SornProcessor viaProgram, viaMenu;
    setNonDefaults (viaProgram);
    setNonDefaults (viaMenu);

    viaProgram.setCurrentProgram (3);
    viaMenu.presetManager.applyFactoryPreset (3);

    EXPECT_EQ (snapshot (viaProgram), snapshot (viaMenu));
    EXPECT_EQ (viaProgram.presetManager.currentName.get(), "R&B Silk");
    EXPECT_EQ (viaProgram.getCurrentProgram(), 3);
}

// A VST3 host sends a program only when it differs from the current one: the
// current program must follow the preset name, through every way it changes,
// and be none (-1) once the values were edited, so that choosing it again
// loads it again. A restored state counts as chosen.
TEST (ProcessorPrograms, CurrentProgramIsTheFactoryPresetOfTheName)
{
    struct Case
    {
        const char* what;
        std::function<void (SornProcessor&)> change;
        int expected;
    };
    // Builds a state whose values fit no factory preset: preset 1 with press moved to 70, then
    // given the wanted name. A result of 7 for Brick Limit, whose press is 55, thus comes from the
    // name alone.
    const auto stateNamed = [] (const juce::String& name)
    {
        SornProcessor source;
        source.presetManager.applyFactoryPreset (1);
        setPlain (source, "press", 70.0f);
        source.presetManager.currentName.set (name);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    };
    const auto restoreState = [] (const juce::MemoryBlock& block)
    {
        // The block is captured by value because the returned function runs later, when the
        // temporary passed in is gone.
        return [block] (SornProcessor& p) { p.setStateInformation (block.getData(), static_cast<int> (block.getSize())); };
    };

    // Turning output keeps program 7 because it is not part of a preset, while editing press gives
    // -1. A name that matches no factory preset exactly, including its case, falls back to 0.
    const Case cases[] = {
        { "fresh", [] (SornProcessor&) {}, 0 },
        { "program 2", [] (SornProcessor& p) { p.setCurrentProgram (2); }, 2 },
        { "program 9 through the menu", [] (SornProcessor& p) { p.presetManager.applyFactoryPreset (9); }, 9 },
        { "program 7, then an edit", [] (SornProcessor& p) { p.setCurrentProgram (7); setPlain (p, "press", 70.0f); }, -1 },
        { "program 7, then the output turned", [] (SornProcessor& p) { p.setCurrentProgram (7); setPlain (p, "output", -3.0f); }, 7 },
        { "program 2, then Default", [] (SornProcessor& p) { p.setCurrentProgram (2); p.setCurrentProgram (0); }, 0 },
        { "a state named Brick Limit", restoreState (stateNamed ("Brick Limit")), 7 },
        { "a state named Brick Limit, then an edit", [&] (SornProcessor& p) { restoreState (stateNamed ("Brick Limit")) (p); setPlain (p, "press", 20.0f); }, -1 },
        { "a state of a user preset", restoreState (stateNamed ("My Vocal")), 0 },
        { "a name differing in case", [] (SornProcessor& p) { p.presetManager.currentName.set ("brick limit"); }, 0 },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case keeps one change from leaking into the next.
        SornProcessor processor;
        c.change (processor);
        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << c.what;
    }
}

TEST (ProcessorPrograms, SetCurrentProgramOutOfRangeChangesNothing)
{
    SornProcessor processor;
    setNonDefaults (processor);
    const auto before = snapshot (processor);

    processor.setCurrentProgram (10);
    processor.setCurrentProgram (-1);

    EXPECT_EQ (snapshot (processor), before);
    // The name is still the one a new processor starts with, although the values were moved away
    // from the defaults.
    EXPECT_EQ (processor.presetManager.currentName.get(), "Default");
}
