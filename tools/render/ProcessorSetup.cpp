#include "ProcessorSetup.h"

#include "FileChecks.h"

#include "common/ProductInfo.h"
#include "presets/PresetLibrary.h"

namespace render
{
namespace
{
// A saved state is a few hundred bytes; anything this large is something else.
constexpr juce::int64 maxStateFileBytes = 1 << 20;

constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!", the framework's XML block marker

// A state saved as text, put in the framework's block layout so that the
// processor's own reader, which guards the XML parser, takes it as it is.
juce::MemoryBlock blockAroundText (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (stateMagic));
    out.writeInt (static_cast<int> (text.getSize()));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String parameterIdList (SornProcessor& processor)
{
    juce::StringArray ids;

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());

    return ids.joinIntoString (", ");
}

// A restore that takes the block always sets the preset name; one that
// refuses it leaves everything alone. An impossible name tells them apart.
bool restoreState (SornProcessor& processor, const juce::MemoryBlock& block)
{
    auto& name = processor.presetManager.currentName;
    const auto previous = name.get();
    const auto impossible = juce::String::charToString (juce::juce_wchar (1));
    name.set (impossible);

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    if (name.get() == impossible)
    {
        name.set (previous);
        return false;
    }

    return true;
}

int factoryIndexOf (const SornProcessor& processor, const juce::String& name)
{
    const auto& presets = processor.presetManager.factoryPresets;

    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return static_cast<int> (i);

    return -1;
}
} // namespace

Outcome loadStateFile (SornProcessor& processor, const juce::File& file)
{
    const auto shown = file.getFullPathName();

    if (! file.exists())
        return Outcome::input ("state file " + shown + ": no such file");

    if (file.isDirectory())
        return Outcome::input ("state file " + shown + ": is a folder");

    juce::MemoryBlock block;

    if (file.getSize() > maxStateFileBytes)
        return Outcome::input ("state file " + shown + ": not a " + ProductInfo::name + " state");

    if (! file.loadFileAsData (block))
        return Outcome::input ("state file " + shown + ": cannot be read");

    // The host's binary block, or the same XML saved as text.
    if (restoreState (processor, block) || restoreState (processor, blockAroundText (block)))
        return Outcome::success();

    return Outcome::input ("state file " + shown + ": not a " + ProductInfo::name + " state");
}

Outcome applyPreset (SornProcessor& processor, const juce::String& nameOrFile)
{
    auto& presets = processor.presetManager;

    // Factory names win, as in the preset list.
    if (const int index = factoryIndexOf (processor, nameOrFile); index >= 0)
    {
        presets.applyFactoryPreset (index);
        return Outcome::success();
    }

    const auto file = fileFromArgument (nameOrFile);
    const bool namesAFile = file.exists() || nameOrFile.endsWithIgnoreCase (".zemp")
                            || nameOrFile.containsChar ('/') || nameOrFile.containsChar ('\\');

    if (namesAFile)
    {
        if (! file.exists())
            return Outcome::input ("preset file " + file.getFullPathName() + ": no such file");

        if (file.isDirectory())
            return Outcome::input ("preset file " + file.getFullPathName() + ": is a folder");

        if (! presets.loadPresetFile (file))
            return Outcome::input ("preset file " + file.getFullPathName() + ": not a " + ProductInfo::name + " preset");

        return Outcome::success();
    }

    for (const auto& userPreset : listUserPresets())
        if (userPreset.getFileNameWithoutExtension() == nameOrFile)
            return presets.loadPresetFile (userPreset)
                       ? Outcome::success()
                       : Outcome::input ("preset file " + userPreset.getFullPathName() + ": not a " + ProductInfo::name + " preset");

    return Outcome::usage ("unknown preset '" + nameOrFile + "' (see --list-presets)");
}

Outcome applySetting (SornProcessor& processor, const ParameterSetting& setting)
{
    auto* parameter = processor.parameters.getParameter (setting.id);

    if (parameter == nullptr)
        return Outcome::usage ("--set: unknown parameter '" + setting.id + "' (known: "
                               + parameterIdList (processor) + ")");

    PresetManager::setPlainValue (*parameter, setting.value);
    return Outcome::success();
}

Outcome configureProcessor (SornProcessor& processor, const RenderOptions& options)
{
    if (options.stateFile.isNotEmpty())
        if (auto outcome = loadStateFile (processor, fileFromArgument (options.stateFile)); ! outcome.ok())
            return outcome;

    if (options.preset.isNotEmpty())
        if (auto outcome = applyPreset (processor, options.preset); ! outcome.ok())
            return outcome;

    for (const auto& setting : options.settings)
        if (auto outcome = applySetting (processor, setting); ! outcome.ok())
            return outcome;

    return Outcome::success();
}

juce::StringArray listPresetNames (SornProcessor& processor)
{
    juce::StringArray names;

    for (const auto& preset : processor.presetManager.factoryPresets)
        names.add (preset.name);

    for (const auto& file : listUserPresets())
        names.add (file.getFileNameWithoutExtension());

    return names;
}
} // namespace render
