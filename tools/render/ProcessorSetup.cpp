#include "ProcessorSetup.h"

#include "FileChecks.h"

namespace render
{
namespace
{
// A saved state is a few hundred bytes; anything this large is something else.
constexpr juce::int64 maxStateFileBytes = 1 << 20;

juce::String parameterIdList (SornProcessor& processor)
{
    juce::StringArray ids;

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());

    return ids.joinIntoString (", ");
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

    if (file.getSize() > maxStateFileBytes)
        return Outcome::input ("state file " + shown + ": not a ZEM-SORN state");

    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return Outcome::input ("state file " + shown + ": cannot be read");

    const auto size = static_cast<int> (block.getSize());
    const auto stateType = processor.parameters.state.getType().toString();

    // The host's binary block, or the same XML saved as text.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), size))
    {
        if (! xml->hasTagName (stateType))
            return Outcome::input ("state file " + shown + ": not a ZEM-SORN state");

        processor.setStateInformation (block.getData(), size);
        return Outcome::success();
    }

    if (auto xml = juce::parseXML (block.toString()); xml != nullptr && xml->hasTagName (stateType))
    {
        juce::MemoryBlock binary;
        juce::AudioProcessor::copyXmlToBinary (*xml, binary);
        processor.setStateInformation (binary.getData(), static_cast<int> (binary.getSize()));
        return Outcome::success();
    }

    return Outcome::input ("state file " + shown + ": not a ZEM-SORN state");
}

Outcome applyPreset (SornProcessor& processor, const juce::String& nameOrFile)
{
    // Factory names win, as in the preset list.
    if (const int index = factoryIndexOf (processor, nameOrFile); index >= 0)
    {
        processor.presetManager.applyFactoryPreset (index);
        return Outcome::success();
    }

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

    return names;
}
} // namespace render
