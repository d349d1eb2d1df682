#pragma once

#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Result codes of the preset menu.
namespace PresetMenuIds
{
inline constexpr int firstFactory = 1;
inline constexpr int firstUser = 1000;
inline constexpr int lastUser = 4999;
inline constexpr int savePreset = 5000;
inline constexpr int openFolder = 5001;
} // namespace PresetMenuIds

// Factory presets, the given user files, then the save and folder commands.
juce::PopupMenu buildPresetMenu (const PresetManager& manager, const juce::Array<juce::File>& userFiles);

// Acts on a menu result; userFiles is the list the menu was built from.
void handlePresetMenuResult (PresetManager& manager, const juce::Array<juce::File>& userFiles,
                             juce::Component* target, const std::function<void()>& onChange, int result);

// Opens the preset menu at target; onChange runs after a preset was applied, loaded or saved.
void showPresetMenu (PresetManager& manager, juce::Component& target, std::function<void()> onChange);

// The name field's starting text: the current preset, or "My preset" for "Default".
juce::String defaultSaveName (const PresetManager& manager);

// The dialog of "Save preset...", not yet shown: with the name offered for the
// current preset, or with a given name and message when it is asked again.
std::unique_ptr<juce::AlertWindow> createSaveDialog (const PresetManager& manager, juce::Component* target);
std::unique_ptr<juce::AlertWindow> createSaveDialog (const juce::String& initialName, const juce::String& message,
                                                     juce::Component* target);

// What the save dialog's answer leads to.
enum class SaveStep
{
    nothing,           // cancelled, nothing usable typed, or the write failed
    saved,             // written, and onChange called
    askForAnotherName, // a factory preset's name: the dialog comes back with factoryNameMessage
    askToReplace       // one of the user's presets has that name: the replace question comes first
};

// Acts on the dialog's result: 1 saves under the typed name when that is free;
// anything else does nothing.
SaveStep handleSaveDialogResult (PresetManager& manager, const juce::String& typedName,
                                 const std::function<void()>& onChange, int result);

// The save dialog's message when a factory preset's name was typed.
juce::String factoryNameMessage (const juce::String& typedName);

// "Replace" (result 1, Return) or "Cancel" (result 0, Escape), not yet shown.
std::unique_ptr<juce::AlertWindow> createReplaceQuestion (const juce::String& typedName, juce::Component* target);

// "Replace" writes over the user's file; "Cancel" keeps it.
void handleReplaceResult (PresetManager& manager, const juce::String& typedName,
                          const std::function<void()>& onChange, int result);

// Shows the save dialog modally, then the questions its answer needs; each
// window deletes itself when dismissed.
void showSaveDialog (PresetManager& manager, juce::Component* target, std::function<void()> onChange);
