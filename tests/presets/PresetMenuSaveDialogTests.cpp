#include "../editor/EditorTestSupport.h"
#include "presets/PresetMenu.h"
#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

#if defined(__linux__)
    #include <dlfcn.h>
#endif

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

// Return in the save dialog never writes over a user preset or takes a factory
// preset's name: both need another answer first (see the display tests below).
TEST_F (SaveDialog, ExistingOrFactoryNamesWriteNothingYet)
{
    manager.currentName.set ("Keep");
    const auto lead = getPresetsFolder().getChildFile ("Lead.zemp");
    ASSERT_TRUE (lead.replaceWithText ("<ZEMPRESET><P id=\"press\" v=\"10\"/></ZEMPRESET>"));

    for (const juce::String typed : { "Lead", " Lead? ", "Rap Upfront", "rap upfront", "Default", "Brick Limit:" })
    {
        handleSaveDialogResult (manager, typed, countChange, 1);
        EXPECT_EQ (lead.loadFileAsString(), "<ZEMPRESET><P id=\"press\" v=\"10\"/></ZEMPRESET>") << typed;
        EXPECT_EQ (listUserPresets().size(), 1) << typed;
        EXPECT_EQ (manager.currentName.get(), "Keep") << typed;
        EXPECT_EQ (changes, 0) << typed;
    }
}

// Xlib's default error handler ends the process on the first error, and a bare
// X server (no window manager) answers JUCE's window-state queries with errors.
// An application gets JUCE's own handlers, which only log; a test process does
// not, so it sets one that ignores them, in the libX11 that JUCE loads.
void ignoreXErrors()
{
#if defined(__linux__)
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto* set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
#endif
}

// The dialog is a desktop window: these run on a display. The window checks run
// them on a private X server (scripts/tests/editor-window-test.sh), where
// ZEM_REQUIRE_DISPLAY turns a missing display into a failure.
class SaveDialogOnDisplay : public SaveDialog
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
            || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            if (juce::SystemStats::getEnvironmentVariable ("ZEM_REQUIRE_DISPLAY", {}).isNotEmpty())
                FAIL() << "no display";
            GTEST_SKIP() << "needs a display";
        }
        ignoreXErrors();
        SaveDialog::SetUp();
    }

    void TearDown() override
    {
        // A dialog a failed check left open goes before the next test.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState (0);
        runMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        SaveDialog::TearDown();
    }

    // Runs the message loop (window events and modal callbacks) until done() or two seconds.
    template <typename Done>
    static bool runMessagesUntil (Done done)
    {
        for (int i = 0; i < 200 && ! done(); ++i)
        {
            editortest::deliverPendingMessages();
            juce::Thread::sleep (10);
        }
        return done();
    }

    static juce::AlertWindow* shownDialog()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    // Waits for a dialog of that title to hold the keyboard, then presses the keys as a hand would.
    static ::testing::AssertionResult typeInto (const juce::String& title, const juce::String& text,
                                                const juce::KeyPress& finalKey)
    {
        if (! runMessagesUntil ([&title]
                                {
                                    auto* dialog = shownDialog();
                                    return dialog != nullptr && dialog->getName() == title
                                           && juce::Component::getCurrentlyFocusedComponent() != nullptr;
                                }))
        {
            auto* dialog = shownDialog();
            return ::testing::AssertionFailure() << "no \"" << title << "\" dialog with the keyboard; shown: "
                                                 << (dialog != nullptr ? dialog->getName() : juce::String ("none"));
        }
        editortest::deliverPendingMessages();
        auto* peer = shownDialog()->getPeer();
        if (peer == nullptr)
            return ::testing::AssertionFailure() << "the dialog has no window";
        for (const auto c : text)
            peer->handleKeyPress (juce::KeyPress (c, {}, c));
        peer->handleKeyPress (finalKey);
        return ::testing::AssertionSuccess();
    }

    static bool dialogsClosed()
    {
        return runMessagesUntil ([] { return shownDialog() == nullptr; });
    }

    juce::File presetFile (const juce::String& name) const { return getPresetsFolder().getChildFile (name + ".zemp"); }
};

TEST_F (SaveDialogOnDisplay, TextsButtonsAndKeys)
{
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

// A user opens the dialog, types a name and presses Return: the name field has
// the keyboard with its text selected, so the typed name replaces it and is saved.
TEST_F (SaveDialogOnDisplay, TypedNameAndReturnSaveUnderThatName)
{
    manager.applyFactoryPreset (1);
    ASSERT_EQ (manager.currentName.get(), "Smooth Pop Vocal");
    showSaveDialog (manager, nullptr, countChange);

    auto* dialog = shownDialog();
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);

    EXPECT_TRUE (runMessagesUntil ([] { return juce::Component::getCurrentlyFocusedComponent() != nullptr; }))
        << "the dialog never took the keyboard";
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_EQ (focused, field) << "the keyboard is with "
                               << (focused != nullptr ? focused->getName() + " (" + typeid (*focused).name() + ")"
                                                      : juce::String ("nobody"));
    EXPECT_EQ (field->getHighlightedRegion().getStart(), 0) << "the name is selected";
    EXPECT_EQ (field->getHighlightedRegion().getEnd(), field->getTotalNumChars()) << "the name is selected";

    editortest::deliverPendingMessages(); // what the dialog posted while it opened, before a hand can type
    for (const auto c : juce::String ("Lead"))
        peer->handleKeyPress (juce::KeyPress (c, {}, c));
    EXPECT_EQ (field->getText(), "Lead");
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (runMessagesUntil ([] { return shownDialog() == nullptr; })) << "Return did not close the dialog";
    EXPECT_EQ (manager.currentName.get(), "Lead");
    EXPECT_EQ (changes, 1);
    juce::StringArray written;
    for (const auto& file : listUserPresets())
        written.add (file.getFileName());
    EXPECT_EQ (written.joinIntoString (", "), "Lead.zemp");
}

// Saving under the name of one of the user's presets asks first; Escape keeps the
// file, Return replaces it, and both questions are answered from the keyboard.
TEST_F (SaveDialogOnDisplay, SavingOverAUserPresetAsksReplaceOrCancel)
{
    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);
    PresetManager::setPlainValue (*processor.parameters.getParameter ("press"), 10.0f);
    ASSERT_TRUE (manager.savePreset ("Lead"));
    const auto lead = presetFile ("Lead");
    const auto original = lead.loadFileAsString();
    PresetManager::setPlainValue (*processor.parameters.getParameter ("press"), 90.0f);
    manager.applyFactoryPreset (2);
    PresetManager::setPlainValue (*processor.parameters.getParameter ("press"), 90.0f);

    showSaveDialog (manager, nullptr, countChange);
    ASSERT_TRUE (typeInto ("Save preset", "Lead", returnKey));
    ASSERT_TRUE (typeInto ("Replace preset", {}, escapeKey));
    EXPECT_TRUE (dialogsClosed());
    EXPECT_EQ (lead.loadFileAsString(), original) << "Cancel kept the file";
    EXPECT_EQ (manager.currentName.get(), "Rap Upfront");
    EXPECT_EQ (changes, 0);

    showSaveDialog (manager, nullptr, countChange);
    ASSERT_TRUE (typeInto ("Save preset", "Lead", returnKey));
    ASSERT_TRUE (runMessagesUntil ([] { return shownDialog() != nullptr && shownDialog()->getName() == "Replace preset"; }));
    auto* question = shownDialog();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getNumButtons(), 2);
    auto* replace = findButton (*question, "Replace");
    auto* cancel = findButton (*question, "Cancel");
    ASSERT_NE (replace, nullptr);
    ASSERT_NE (cancel, nullptr);
    EXPECT_TRUE (replace->isRegisteredForShortcut (returnKey));
    EXPECT_TRUE (cancel->isRegisteredForShortcut (escapeKey));
    editortest::savePng (editortest::render (*question), "preset-replace-question");
    ASSERT_TRUE (typeInto ("Replace preset", {}, returnKey));
    EXPECT_TRUE (dialogsClosed());
    EXPECT_NE (lead.loadFileAsString(), original) << "Replace wrote the file";
    EXPECT_TRUE (lead.loadFileAsString().contains ("v=\"90.0\"")) << lead.loadFileAsString();
    EXPECT_EQ (manager.currentName.get(), "Lead");
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (listUserPresets().size(), 1);
}

// A factory preset's name is refused: the dialog comes back with the typed name
// and says why, and the next name is saved.
TEST_F (SaveDialogOnDisplay, FactoryNamesAreAskedAgain)
{
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    manager.applyFactoryPreset (2);
    PresetManager::setPlainValue (*processor.parameters.getParameter ("press"), 90.0f);

    showSaveDialog (manager, nullptr, countChange);
    juce::Component::SafePointer<juce::AlertWindow> first (shownDialog());
    ASSERT_TRUE (typeInto ("Save preset", {}, returnKey)); // the offered "Rap Upfront"
    EXPECT_TRUE (runMessagesUntil ([&first] { return first == nullptr && shownDialog() != nullptr; }));
    auto* again = shownDialog();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->getName(), "Save preset");
    EXPECT_EQ (again->getTextEditorContents ("name"), "Rap Upfront");
    editortest::savePng (editortest::render (*again), "preset-save-factory-name");
    EXPECT_TRUE (listUserPresets().isEmpty());
    EXPECT_EQ (changes, 0);

    ASSERT_TRUE (typeInto ("Save preset", "My Rap", returnKey));
    EXPECT_TRUE (dialogsClosed());
    EXPECT_EQ (manager.currentName.get(), "My Rap");
    ASSERT_EQ (listUserPresets().size(), 1);
    EXPECT_EQ (listUserPresets().getFirst().getFileName(), "My Rap.zemp");
    EXPECT_EQ (changes, 1);
}
} // namespace
