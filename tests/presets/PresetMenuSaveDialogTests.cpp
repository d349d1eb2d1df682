#include "presets/PresetMenu.h"
#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::TextButton* findButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (button->getButtonText() == text)
                return button;
    return nullptr;
}

class SaveDialog : public ::testing::Test
{
protected:
    void SetUp() override { clearUserPresets(); }
    void TearDown() override { clearUserPresets(); }

    static void clearUserPresets()
    {
        for (const auto& file : listUserPresets())
            file.deleteFile();
    }

    SornProcessor processor;
    PresetManager& manager = processor.presetManager;
    int changes = 0;
    std::function<void()> countChange = [this] { ++changes; };
};

TEST_F (SaveDialog, OffersMyPresetForDefaultAndTheCurrentNameOtherwise)
{
    EXPECT_EQ (defaultSaveName (manager), "My preset");
    manager.currentName.set ("Rap Upfront");
    EXPECT_EQ (defaultSaveName (manager), "Rap Upfront");
}

TEST_F (SaveDialog, SaveWritesTheTypedNameAndTheNextMenuTicksIt)
{
    handleSaveDialogResult (manager, "Lead", countChange, 1);
    EXPECT_EQ (manager.currentName.get(), "Lead");
    EXPECT_EQ (changes, 1);
    ASSERT_EQ (listUserPresets().size(), 1);
    EXPECT_EQ (listUserPresets().getFirst().getFileName(), "Lead.zemp");

    bool ticked = false;
    const auto menu = buildPresetMenu (manager, listUserPresets());
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == 1000)
            ticked = it.getItem().text == "Lead" && it.getItem().isTicked;
    EXPECT_TRUE (ticked);
}

TEST_F (SaveDialog, CancelOrEscapeWritesNothing)
{
    handleSaveDialogResult (manager, "Lead", countChange, 0);
    EXPECT_EQ (manager.currentName.get(), "Default");
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (listUserPresets().isEmpty());
}

TEST_F (SaveDialog, NameThatCleansToNothingClosesWithoutSaving)
{
    handleSaveDialogResult (manager, "???", countChange, 1);
    EXPECT_EQ (manager.currentName.get(), "Default");
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (listUserPresets().isEmpty());
}

// The dialog is a desktop window, so this one needs a display.
TEST_F (SaveDialog, TextsButtonsAndKeys)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display";

    manager.currentName.set ("Rap Upfront");
    auto dialog = createSaveDialog (manager, nullptr);
    EXPECT_EQ (dialog->getName(), "Save preset");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Rap Upfront");
    EXPECT_EQ (dialog->getNumButtons(), 2);

    auto* save = findButton (*dialog, "SAVE");
    auto* cancel = findButton (*dialog, "CANCEL");
    ASSERT_NE (save, nullptr);
    ASSERT_NE (cancel, nullptr);
    EXPECT_TRUE (save->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (cancel->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (save->getCommandID(), 1);
    EXPECT_EQ (cancel->getCommandID(), 0);
}
} // namespace
