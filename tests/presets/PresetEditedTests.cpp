#include "PresetTestSupport.h"

using namespace presets_test;

namespace
{
juce::MemoryBlock stateOf (SornProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (SornProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// A state named `name` holding the values of factory preset `index` with press at `press`.
juce::MemoryBlock stateNamed (const juce::String& name, int index, float press)
{
    SornProcessor source;
    source.presetManager.applyFactoryPreset (index);
    setPlain (source, "press", press);
    source.presetManager.currentName.set (name);
    return stateOf (source);
}

using PresetEdited = PresetFolderTest;

// The preset is edited while a value it sets differs from what it set; output and
// view, which presets leave alone, never count.
TEST_F (PresetEdited, FollowsThePresetsOwnValues)
{
    const auto lead = writeFile ("Lead.zemp", "<ZEMPRESET><P id=\"press\" v=\"10\"/><P id=\"hpf\" v=\"0\"/></ZEMPRESET>");

    struct Case
    {
        const char* what;
        std::function<void()> act;
        bool edited;
    };
    const Case cases[] {
        { "a fresh instance", [] {}, false },
        { "Brick Limit chosen", [this] { manager.applyFactoryPreset (7); }, false },
        { "output and view moved", [this] { setPlain (processor, "output", -6.0f); setPlain (processor, "view", 2.0f); }, false },
        { "press turned", [this] { setPlain (processor, "press", 70.0f); }, true },
        { "press turned back", [this] { setPlain (processor, "press", 55.0f); }, false },
        { "the switch moved", [this] { setPlain (processor, "hpf", 0.0f); }, true },
        { "a host leaves the switch at 0.84", [this] { processor.parameters.getParameter ("hpf")->setValueNotifyingHost (0.84f); }, false },
        { "Brick Limit chosen again after an edit", [this] { setPlain (processor, "mix", 20.0f); manager.applyFactoryPreset (7); }, false },
        { "a user preset loaded", [this, lead] { manager.loadPresetFile (lead); }, false },
        { "a value its file does not hold", [this] { setPlain (processor, "warmth", 90.0f); }, true },
        { "loaded again", [this, lead] { manager.loadPresetFile (lead); }, false },
        { "tone turned", [this] { setPlain (processor, "tone", 3.0f); }, true },
        { "saved", [this] { ASSERT_TRUE (manager.savePreset ("Take")); }, false },
        { "turned after saving", [this] { setPlain (processor, "makeup", 1.0f); }, true },
        { "stepped on", [this] { manager.stepPreset (1); }, false },
    };

    for (const auto& c : cases)
    {
        c.act();
        EXPECT_EQ (manager.isEdited(), c.edited) << c.what;
    }
}

// A restored state carries only the name: it is compared with the preset the
// name stands for, a factory preset or one of the user's files.
TEST_F (PresetEdited, RestoredStatesAreComparedWithTheirPreset)
{
    SornProcessor lead;
    setPlain (lead, "press", 10.0f);
    ASSERT_TRUE (lead.presetManager.savePreset ("Lead"));
    const auto leadAsSaved = stateOf (lead);
    setPlain (lead, "press", 20.0f);
    const auto leadEdited = stateOf (lead);

    struct Case
    {
        const char* what;
        juce::MemoryBlock state;
        bool edited;
    };
    const Case cases[] {
        { "Brick Limit as it is", stateNamed ("Brick Limit", 7, 55.0f), false },
        { "Brick Limit with press 70", stateNamed ("Brick Limit", 7, 70.0f), true },
        { "Lead as saved", leadAsSaved, false },
        { "Lead edited", leadEdited, true },
        { "a name no preset has", stateNamed ("Gone", 7, 70.0f), false },
    };

    for (const auto& c : cases)
    {
        manager.applyFactoryPreset (7); // a clean preset of the same name comes first
        restore (processor, c.state);
        EXPECT_EQ (manager.isEdited(), c.edited) << c.what;
    }
}

// The mark is the editor's: hosts keep seeing the plain preset name as the
// program, and the saved state keeps the name without any mark.
TEST_F (PresetEdited, HostsAndTheSavedStateKeepThePlainName)
{
    processor.setCurrentProgram (7);
    setPlain (processor, "press", 70.0f);
    ASSERT_TRUE (manager.isEdited());

    // Edited, it is no longer the host's current program (so choosing it again
    // reloads it), and no name anywhere carries the box's mark.
    EXPECT_EQ (processor.getCurrentProgram(), -1);
    EXPECT_EQ (processor.getProgramName (7), "Brick Limit");
    EXPECT_EQ (manager.currentName.get(), "Brick Limit");

    const auto state = stateOf (processor);
    const auto xml = SornProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Brick Limit");
}
} // namespace
