/*
 * Checks the preset popup without showing it: the menu is built as data and flattened to text
 * lines, and a click is simulated by handing a result number to the handler. Entry numbers join
 * the two halves: factory presets count from 1, user files from 1000 in list order, and the two
 * commands are 5000 and 5001. Every test gets a fresh processor, but user preset files live on
 * disk and outlast it, so the fixture deletes them before and after.
 */
#include "presets/PresetMenu.h"
#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One line per menu entry: "# HEADER", "---", or "id name" with " *" when ticked.
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.push_back ("# " + item.text.toStdString());
        else if (item.isSeparator)
            lines.push_back ("---");
        else
            lines.push_back (std::to_string (item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " *" : "")
                             + (item.isEnabled ? "" : " (disabled)"));
    }
    return lines;
}

// Builds the factory part of the expected menu from the manager's own list. The tick goes by name,
// so a name that matches no factory preset gives a list without a tick.
std::vector<std::string> factoryLines (const PresetManager& manager, const juce::String& ticked)
{
    std::vector<std::string> lines { "# FACTORY" };
    for (size_t i = 0; i < manager.factoryPresets.size(); ++i)
    {
        const auto& name = manager.factoryPresets[i].name;
        // JUCE reports 0 for a dismissed menu, so numbering starts at 1: the preset at index 2 is
        // entry 3.
        lines.push_back (std::to_string (i + 1) + " " + name.toStdString() + (name == ticked ? " *" : ""));
    }
    return lines;
}

class PresetMenu : public ::testing::Test
{
protected:
    // Leftover files would add user entries and shift the numbers from 1000 up.
    void SetUp() override
    {
        folder = getPresetsFolder();
        for (const auto& file : listUserPresets())
            file.deleteFile();
    }

    void TearDown() override
    {
        for (const auto& file : listUserPresets())
            file.deleteFile();
    }

    // Returns the menu number, which is one more than the index applyFactoryPreset takes. An
    // unknown name gives 0, the same as a dismissed menu, so a test that relies on a real choice
    // should check for it.
    int factoryIdOf (const juce::String& name) const
    {
        for (size_t i = 0; i < processor.presetManager.factoryPresets.size(); ++i)
            if (processor.presetManager.factoryPresets[i].name == name)
                return static_cast<int> (i) + 1;
        return 0;
    }

    juce::File writeUserPreset (const juce::String& name, const juce::String& xml)
    {
        auto file = folder.getChildFile (name + ".zemp");
        file.replaceWithText (xml);
        return file;
    }

    // Reads the folder again for each choice, so a number refers to the files present now, not to
    // an earlier menu. Each run of the change callback adds one to the counter.
    void choose (int result)
    {
        handlePresetMenuResult (manager, listUserPresets(), nullptr, [this] { ++changes; }, result);
    }

    SornProcessor processor;
    // Bound to a member of the processor, so it has to be declared after it.
    PresetManager& manager = processor.presetManager;
    juce::File folder;
    int changes = 0;
};

TEST_F (PresetMenu, WithoutUserFilesListsFactoryAndCommandsOnly)
{
    auto expected = factoryLines (manager, "Default");
    expected.insert (expected.end(), { "---", "5000 Save preset...", "5001 Open presets folder" });
    EXPECT_EQ (describe (buildPresetMenu (manager, listUserPresets())), expected);
}

TEST_F (PresetMenu, ChoosingAFactoryPresetAppliesItAndTicksOnlyIt)
{
    const int id = factoryIdOf ("Rap Upfront");
    ASSERT_GT (id, 0);

    choose (id);
    EXPECT_EQ (manager.currentName.get(), "Rap Upfront");
    EXPECT_EQ (changes, 1);

    auto expected = factoryLines (manager, "Rap Upfront");
    expected.insert (expected.end(), { "---", "5000 Save preset...", "5001 Open presets folder" });
    EXPECT_EQ (describe (buildPresetMenu (manager, listUserPresets())), expected);
}

// One tick, on the entry that was loaded, even where names repeat.
TEST_F (PresetMenu, OnlyTheLoadedEntryIsTicked)
{
    writeUserPreset ("Rap Upfront", "<ZEMPRESET><P id=\"mix\" v=\"50\"/></ZEMPRESET>");
    writeUserPreset ("Lead", "<ZEMPRESET><P id=\"mix\" v=\"70\"/></ZEMPRESET>");
    // Written directly because writeUserPreset always adds the lower-case extension.
    folder.getChildFile ("Lead.ZEMP").replaceWithText ("<ZEMPRESET><P id=\"mix\" v=\"80\"/></ZEMPRESET>");
    const auto files = listUserPresets(); // Lead.ZEMP, Lead.zemp, Rap Upfront.zemp
    if (files.size() != 3)
        GTEST_SKIP() << "this file system folds case: Lead.ZEMP replaced Lead.zemp";

    auto ticks = [this]
    {
        std::vector<std::string> ticked;
        for (const auto& line : describe (buildPresetMenu (manager, listUserPresets())))
            if (line.size() > 2 && line.compare (line.size() - 2, 2, " *") == 0)
                ticked.push_back (line);
        return ticked;
    };

    choose (factoryIdOf ("Rap Upfront"));
    EXPECT_EQ (ticks(), std::vector<std::string> { "3 Rap Upfront *" });

    // 1002 is index 2 in the list, the file with mix 50. It shares its name with factory entry 3,
    // so a tick decided by name alone would appear twice here.
    choose (1002);
    EXPECT_EQ (manager.currentName.get(), "Rap Upfront");
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("mix")->load(), 50.0f);
    EXPECT_EQ (ticks(), std::vector<std::string> { "1002 Rap Upfront *" });

    // The two Lead files look alike in the menu, so only the mix value, 70 here and 80 for entry
    // 1000, tells which one was loaded.
    choose (1001);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("mix")->load(), 70.0f);
    EXPECT_EQ (ticks(), std::vector<std::string> { "1001 Lead *" });

    choose (1000);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("mix")->load(), 80.0f);
    EXPECT_EQ (ticks(), std::vector<std::string> { "1000 Lead *" });
}

TEST_F (PresetMenu, UserEntriesLoadFromTheListTakenWhenTheMenuOpened)
{
    writeUserPreset ("Lead", "<ZEMPRESET><P id=\"mix\" v=\"70\"/></ZEMPRESET>");
    const auto files = listUserPresets();
    ASSERT_EQ (files.size(), 1);

    // Passes a list held by the test instead of using choose, which would read the folder again
    // and hide a file that has gone.
    handlePresetMenuResult (manager, files, nullptr, [this] { ++changes; }, 1000);
    EXPECT_EQ (manager.currentName.get(), "Lead");
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("mix")->load(), 70.0f);
    EXPECT_EQ (changes, 1);

    // A file removed while the menu was open fails to load; the box is still refreshed.
    files.getFirst().deleteFile();
    // Applying directly does not touch the counter, so the step from 1 to 2 comes from the handler
    // alone.
    manager.applyFactoryPreset (0);
    handlePresetMenuResult (manager, files, nullptr, [this] { ++changes; }, 1000);
    EXPECT_EQ (manager.currentName.get(), "Default");
    EXPECT_EQ (changes, 2);

    // A position past the list's end behaves the same.
    handlePresetMenuResult (manager, files, nullptr, [this] { ++changes; }, 1001);
    EXPECT_EQ (manager.currentName.get(), "Default");
    EXPECT_EQ (changes, 3);
}

TEST_F (PresetMenu, DismissingOrUnknownResultsChangeNothing)
{
    manager.applyFactoryPreset (factoryIdOf ("Rap Upfront") - 1);
    // 0 is a dismissed menu, and 5002 is the first number after the two commands.
    for (const int result : { 0, -1, 5002, 9999 })
        choose (result);
    EXPECT_EQ (manager.currentName.get(), "Rap Upfront");
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetMenu, EmptyChangeCallbackIsAllowed)
{
    // Calling an empty std::function throws, so the handler has to test the callback before using
    // it.
    handlePresetMenuResult (manager, {}, nullptr, {}, factoryIdOf ("Rap Upfront"));
    EXPECT_EQ (manager.currentName.get(), "Rap Upfront");
}
} // namespace
