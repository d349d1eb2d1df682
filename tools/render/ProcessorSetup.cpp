#include "ProcessorSetup.h"

#include "FileChecks.h"

#include "common/ProductInfo.h"
#include "common/RegularFile.h"
#include "common/Typography.h"
#include "presets/PresetFile.h"
#include "presets/PresetLibrary.h"

#include <cmath>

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

// Texts shown to the user write negative numbers with U+2212.
juce::String signedText (float value)
{
    const auto text = std::floor (value) == value && std::abs (value) < 1.0e15f ? juce::String (static_cast<juce::int64> (value))
                                                                               : juce::String (value);
    return text.startsWithChar ('-') ? Typography::minusSign() + text.substring (1) : text;
}

// The user presets, when their folder exists: looking never creates it.
juce::Array<juce::File> existingUserPresets()
{
    return presetsFolderPath().isDirectory() ? listUserPresets() : juce::Array<juce::File>();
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
    const auto contents = RegularFile::read (file, maxStateFileBytes);

    if (contents.status == RegularFile::Contents::Status::tooLarge)
        return Outcome::input ("state file " + shown + ": not a " + ProductInfo::name + " state");

    if (! contents.ok())
        return Outcome::input ("state file " + shown + ": " + RegularFile::describe (contents.status));

    const auto& block = contents.bytes;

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

    // A bare name that is no preset file here (missing, or a folder of that
    // name) is a user preset's name; a path or a .zemp name is always a file.
    const auto file = fileFromArgument (nameOrFile);
    const bool namesAFile = RegularFile::isRegular (file) || nameOrFile.endsWithIgnoreCase (".zemp")
                            || nameOrFile.containsChar ('/') || nameOrFile.containsChar ('\\');

    if (namesAFile)
    {
        const auto contents = RegularFile::read (file, PresetFile::maxBytes);

        if (contents.status != RegularFile::Contents::Status::ok
            && contents.status != RegularFile::Contents::Status::tooLarge)
            return Outcome::input ("preset file " + file.getFullPathName() + ": " + RegularFile::describe (contents.status));

        if (! presets.loadPresetFile (file))
            return Outcome::input ("preset file " + file.getFullPathName() + ": not a " + ProductInfo::name + " preset");

        return Outcome::success();
    }

    for (const auto& userPreset : existingUserPresets())
        if (userPreset.getFileNameWithoutExtension() == nameOrFile)
            return presets.loadPresetFile (userPreset)
                       ? Outcome::success()
                       : Outcome::input ("preset file " + userPreset.getFullPathName() + ": not a " + ProductInfo::name + " preset");

    return Outcome::usage ("unknown preset '" + nameOrFile + "' (see --list-presets)");
}

Outcome applySetting (SornProcessor& processor, const ParameterSetting& setting, juce::StringArray& warnings)
{
    auto* parameter = processor.parameters.getParameter (setting.id);

    if (parameter == nullptr)
        return Outcome::usage ("--set: unknown parameter '" + setting.id + "' (known: "
                               + parameterIdList (processor) + ")");

    // Clamped as the parameter does, but never in silence.
    const auto& range = parameter->getNormalisableRange();

    if (setting.value < range.start || setting.value > range.end)
        warnings.add ("--set " + setting.id + "=" + signedText (setting.value) + " is outside "
                      + signedText (range.start) + " to " + signedText (range.end) + "; using "
                      + signedText (range.snapToLegalValue (setting.value)));

    PresetManager::setPlainValue (*parameter, setting.value);
    return Outcome::success();
}

Outcome configureProcessor (SornProcessor& processor, const RenderOptions& options, juce::StringArray& warnings)
{
    if (options.stateFile.isNotEmpty())
        if (auto outcome = loadStateFile (processor, fileFromArgument (options.stateFile)); ! outcome.ok())
            return outcome;

    if (options.preset.isNotEmpty())
        if (auto outcome = applyPreset (processor, options.preset); ! outcome.ok())
            return outcome;

    for (const auto& setting : options.settings)
        if (auto outcome = applySetting (processor, setting, warnings); ! outcome.ok())
            return outcome;

    return Outcome::success();
}

juce::StringArray listPresetNames (SornProcessor& processor)
{
    juce::StringArray names;

    for (const auto& preset : processor.presetManager.factoryPresets)
        names.add (preset.name);

    for (const auto& file : existingUserPresets())
        names.add (file.getFileNameWithoutExtension());

    return names;
}
} // namespace render
