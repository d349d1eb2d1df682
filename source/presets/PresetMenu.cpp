/*
 * Builds the preset menu and runs the dialogs behind its save command. Menu entries carry the ids
 * of PresetMenuIds; handlePresetMenuResult turns a chosen id back into a factory index, a position
 * in the user file list or a command. Saving is a chain of asynchronous windows: each result goes
 * through handleSaveDialogResult, whose SaveStep decides whether the save dialog returns, the
 * replace question follows or the chain ends. Nothing here blocks, so the callbacks carry copies
 * of the file list, the typed text and onChange, while the manager is held by reference and must
 * outlive the open windows.
 */
#include "PresetMenu.h"

#include "PresetFile.h"

// userFiles must be the same list, in the same order, that later goes to handlePresetMenuResult,
// because an entry's id encodes only its position.
juce::PopupMenu buildPresetMenu (const PresetManager& manager, const juce::Array<juce::File>& userFiles)
{
    juce::PopupMenu menu;
    // One tick, on the entry a step would start from: the loaded one, even where names repeat.
    const int current = manager.indexOfCurrentPreset (userFiles);
    const int numFactory = static_cast<int> (manager.factoryPresets.size());
    menu.addSectionHeader ("FACTORY");

    for (int i = 0; i < numFactory; ++i)
        menu.addItem (PresetMenuIds::firstFactory + i, manager.factoryPresets[static_cast<size_t> (i)].name, true, i == current);

    if (! userFiles.isEmpty())
    {
        menu.addSectionHeader ("MY PRESETS");

        // Identifiers beyond lastUser would collide with the commands, so longer lists are cut there.
        const int count = juce::jmin (userFiles.size(), PresetMenuIds::lastUser - PresetMenuIds::firstUser + 1);

        // With ids 1000 to 4999 at most 4000 files are shown. The tick compares against numFactory
        // + n since indexOfCurrentPreset counts user files after the factory presets.
        for (int n = 0; n < count; ++n)
        {
            menu.addItem (PresetMenuIds::firstUser + n, userFiles.getReference (n).getFileNameWithoutExtension(), true,
                          numFactory + n == current);
        }
    }

    menu.addSeparator();
    menu.addItem (PresetMenuIds::savePreset, "Save preset...");
    menu.addItem (PresetMenuIds::openFolder, "Open presets folder");
    return menu;
}

// The id ranges do not overlap, so the order of the branches does not matter. A menu closed
// without a choice gives 0, which matches none of them and does nothing.
void handlePresetMenuResult (PresetManager& manager, const juce::Array<juce::File>& userFiles,
                             juce::Component* target, const std::function<void()>& onChange, int result)
{
    if (result >= PresetMenuIds::firstFactory && result < PresetMenuIds::firstUser)
    {
        manager.applyFactoryPreset (result - PresetMenuIds::firstFactory);
        if (onChange)
            onChange();
    }
    else if (result >= PresetMenuIds::firstUser && result <= PresetMenuIds::lastUser)
    {
        // Id 1003 is position 3 in userFiles. The bounds check covers an id beyond the list, which
        // becomes an empty File.
        const int position = result - PresetMenuIds::firstUser;
        const auto file = juce::isPositiveAndBelow (position, userFiles.size()) ? userFiles[position] : juce::File();
        manager.loadPresetFile (file);
        if (onChange)
            onChange();
    }
    else if (result == PresetMenuIds::savePreset)
    {
        showSaveDialog (manager, target, onChange);
    }
    else if (result == PresetMenuIds::openFolder)
    {
        openPresetsFolder();
    }
}

void showPresetMenu (PresetManager& manager, juce::Component& target, std::function<void()> onChange)
{
    // Listed once and captured by value below, so a file added or removed while the menu is open
    // cannot shift the positions the ids refer to.
    const auto files = listUserPresets();
    auto menu = buildPresetMenu (manager, files);

    // The target may be gone by the time the menu closes.
    juce::Component::SafePointer<juce::Component> safeTarget (&target);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [&manager, files, safeTarget, onChange] (int result)
                        {
                            handlePresetMenuResult (manager, files, safeTarget.getComponent(), onChange, result);
                        });
}

// "Default" is the name a new PresetManager starts with, not one the user chose, so it is replaced
// by a neutral suggestion.
juce::String defaultSaveName (const PresetManager& manager)
{
    const auto current = manager.currentName.get();
    return current == "Default" ? juce::String ("My preset") : current;
}

namespace
{
const juce::String askForName ("Name for your preset:");

juce::String quotedName (const juce::String& name)
{
    // Written as UTF-8 byte escapes and read through CharPointer_UTF8, so the marks do not depend
    // on the encoding the source is compiled in.
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
}
} // namespace

std::unique_ptr<juce::AlertWindow> createSaveDialog (const PresetManager& manager, juce::Component* target)
{
    return createSaveDialog (defaultSaveName (manager), askForName, target);
}

std::unique_ptr<juce::AlertWindow> createSaveDialog (const juce::String& initialName, const juce::String& message,
                                                     juce::Component* target)
{
    auto dialog = std::make_unique<juce::AlertWindow> ("Save preset", message, juce::MessageBoxIconType::NoIcon, target);
    dialog->addTextEditor ("name", initialName, {}, false);
    // The buttons come first in the dialog's focus order; the field, above them in the
    // same order, takes the keyboard instead, with its text selected on focus.
    if (auto* field = dialog->getTextEditor ("name"))
        field->setExplicitFocusOrder (1);
    // The results 1 and 0 are what handleSaveDialogResult tells apart; changing them here means
    // changing the check there.
    dialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

// Checks run from cheapest to most final: cancelled, empty after cleaning, factory name, existing
// file, and only then the write. The two asking results have written nothing; the caller must show
// the next window.
SaveStep handleSaveDialogResult (PresetManager& manager, const juce::String& typedName,
                                 const std::function<void()>& onChange, int result)
{
    if (result != 1)
        return SaveStep::nothing;

    const auto name = PresetFile::cleanName (typedName);
    if (name.isEmpty())
        return SaveStep::nothing;

    // Comes before the test for an existing file, since savePreset refuses a factory name even
    // when the user agrees to replace.
    if (manager.isFactoryName (name))
        return SaveStep::askForAnotherName;

    if (presetFileFor (getPresetsFolder(), name).exists())
        return SaveStep::askToReplace;

    // Takes the raw text because savePreset does its own cleaning. It can still fail, for instance
    // when the folder is missing, and onChange is then not called.
    if (! manager.savePreset (typedName))
        return SaveStep::nothing;

    if (onChange)
        onChange();
    return SaveStep::saved;
}

juce::String factoryNameMessage (const juce::String& typedName)
{
    return quotedName (PresetFile::cleanName (typedName)) + " is a factory preset. Choose another name for your preset:";
}

std::unique_ptr<juce::AlertWindow> createReplaceQuestion (const juce::String& typedName, juce::Component* target)
{
    auto question = std::make_unique<juce::AlertWindow> (
        "Replace preset",
        "A preset named " + quotedName (PresetFile::cleanName (typedName)) + " already exists. Replace it?",
        juce::MessageBoxIconType::NoIcon, target);
    question->addButton ("Replace", 1, juce::KeyPress (juce::KeyPress::returnKey));
    question->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return question;
}

// Goes back through savePreset with the text first typed, so its checks run again; onChange is
// called only after a successful write.
void handleReplaceResult (PresetManager& manager, const juce::String& typedName,
                          const std::function<void()>& onChange, int result)
{
    if (result == 1 && manager.savePreset (typedName) && onChange)
        onChange();
}

namespace
{
// The dialog owns itself once shown and is deleted after its callback has run.
template <typename OnResult>
void showModally (std::unique_ptr<juce::AlertWindow> window, OnResult onResult)
{
    // Ownership leaves the unique_ptr here because the window must outlive this function. The
    // final true below makes JUCE delete it on dismissal, so nothing else may delete it or keep
    // the pointer beyond the callback.
    auto* dialog = window.release();
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([dialog, onResult] (int result) { onResult (*dialog, result); }),
                             true);
}

void showSaveDialogWith (PresetManager& manager, juce::Component* target, std::function<void()> onChange,
                         const juce::String& initialName, const juce::String& message)
{
    // The windows may stay open for long and follow one another, so the target is looked up afresh
    // for each; it reads as null once the component is gone.
    juce::Component::SafePointer<juce::Component> safeTarget (target);

    showModally (createSaveDialog (initialName, message, target),
                 [&manager, safeTarget, onChange] (juce::AlertWindow& dialog, int result)
                 {
                     // Copied while the dialog still exists; the later windows work from this text
                     // alone.
                     const auto typed = dialog.getTextEditorContents ("name");

                     switch (handleSaveDialogResult (manager, typed, onChange, result))
                     {
                         case SaveStep::askForAnotherName:
                             // Not a nested loop: the call shows a new dialog and returns, and
                             // this callback then ends. The rejected text is offered again for
                             // editing.
                             showSaveDialogWith (manager, safeTarget.getComponent(), onChange, typed, factoryNameMessage (typed));
                             break;
                         case SaveStep::askToReplace:
                             // Cancelling this question ends the chain without a return to the
                             // save dialog.
                             showModally (createReplaceQuestion (typed, safeTarget.getComponent()),
                                          [&manager, typed, onChange] (juce::AlertWindow&, int answer)
                                          {
                                              handleReplaceResult (manager, typed, onChange, answer);
                                          });
                             break;
                         case SaveStep::nothing:
                         case SaveStep::saved:
                             break;
                     }
                 });
}
} // namespace

void showSaveDialog (PresetManager& manager, juce::Component* target, std::function<void()> onChange)
{
    showSaveDialogWith (manager, target, std::move (onChange), defaultSaveName (manager), askForName);
}
