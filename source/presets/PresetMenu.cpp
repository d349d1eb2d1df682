#include "PresetMenu.h"

juce::PopupMenu buildPresetMenu (const PresetManager& manager, const juce::Array<juce::File>& userFiles)
{
    juce::PopupMenu menu;
    const auto current = manager.currentName.get();
    menu.addSectionHeader ("FACTORY");

    for (size_t i = 0; i < manager.factoryPresets.size(); ++i)
    {
        const auto& name = manager.factoryPresets[i].name;
        menu.addItem (PresetMenuIds::firstFactory + static_cast<int> (i), name, true, name == current);
    }

    if (! userFiles.isEmpty())
    {
        menu.addSectionHeader ("MY PRESETS");

        // Identifiers beyond lastUser would collide with the commands, so longer lists are cut there.
        const int count = juce::jmin (userFiles.size(), PresetMenuIds::lastUser - PresetMenuIds::firstUser + 1);

        for (int n = 0; n < count; ++n)
        {
            const auto name = userFiles.getReference (n).getFileNameWithoutExtension();
            menu.addItem (PresetMenuIds::firstUser + n, name, true, name == current);
        }
    }

    menu.addSeparator();
    menu.addItem (PresetMenuIds::savePreset, "Save preset...");
    menu.addItem (PresetMenuIds::openFolder, "Open presets folder");
    return menu;
}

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

juce::String defaultSaveName (const PresetManager& manager)
{
    const auto current = manager.currentName.get();
    return current == "Default" ? juce::String ("My preset") : current;
}

std::unique_ptr<juce::AlertWindow> createSaveDialog (const PresetManager& manager, juce::Component* target)
{
    auto dialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name for your preset:",
                                                      juce::MessageBoxIconType::NoIcon, target);
    dialog->addTextEditor ("name", defaultSaveName (manager), {}, false);
    // The buttons come first in the dialog's focus order; the field, above them in the
    // same order, takes the keyboard instead, with its text selected on focus.
    if (auto* field = dialog->getTextEditor ("name"))
        field->setExplicitFocusOrder (1);
    dialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

void handleSaveDialogResult (PresetManager& manager, const juce::String& typedName,
                             const std::function<void()>& onChange, int result)
{
    if (result != 1)
        return;

    if (manager.savePreset (typedName) && onChange)
        onChange();
}

void showSaveDialog (PresetManager& manager, juce::Component* target, std::function<void()> onChange)
{
    auto* dialog = createSaveDialog (manager, target).release();

    // The dialog owns itself from here on and is deleted after the callback has run.
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [&manager, dialog, onChange] (int result)
                                 {
                                     handleSaveDialogResult (manager, dialog->getTextEditorContents ("name"), onChange, result);
                                 }),
                             true);
}
