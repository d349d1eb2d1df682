#include "FuzzChecks.h"

#include "common/TextDecoding.h"
#include "kit/ScaledEditor.h"
#include "kit/Theme.h"
#include "presets/PresetFile.h"
#include "processor/SornProcessor.h"

#include <cmath>
#include <map>

namespace fuzzchecks
{
namespace
{
// The bytes as the file a reader opens. The folder lies in the run's HOME, a
// temporary folder of its own (the fuzz targets and the test runner set it).
juce::String writeFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    // replaceWithData deletes the file for no bytes; an empty file is an input too.
    if (! file.deleteFile() || ! file.create() || (size > 0 && ! file.appendData (data, size)))
        return "cannot write " + file.getFullPathName();
    return {};
}

// What the settings files' reader makes of the bytes.
juce::String textOf (const std::uint8_t* data, std::size_t size)
{
    return TextDecoding::decodeText (data, size);
}

struct PresetRig
{
    SornProcessor processor;
    juce::MemoryBlock defaults;
    juce::File file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Fuzzed Preset.zemp");

    PresetRig() { processor.getStateInformation (defaults); }
};

PresetRig& presetRig()
{
    static PresetRig instance;
    return instance;
}
} // namespace

juce::String loadPresetFile (const std::uint8_t* data, std::size_t size)
{
    auto& r = presetRig();
    auto& presets = r.processor.presetManager;
    r.processor.setStateInformation (r.defaults.getData(), static_cast<int> (r.defaults.getSize()));

    // The excluded parameters off their defaults, so a touch would show.
    for (const auto& id : presets.excludedIds)
    {
        auto& parameter = *r.processor.parameters.getParameter (id);
        PresetManager::setPlainValue (parameter, parameter.getNormalisableRange().end);
    }

    std::map<juce::String, float> excluded;
    for (const auto& id : presets.excludedIds)
        excluded[id] = r.processor.parameters.getRawParameterValue (id)->load();

    if (auto problem = writeFile (r.file, data, size); problem.isNotEmpty())
        return problem;

    const bool loaded = presets.loadPresetFile (r.file);
    r.file.deleteFile();

    for (auto* p : r.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto& id = ranged->getParameterID();
        const auto& range = ranged->getNormalisableRange();
        const float plain = r.processor.parameters.getRawParameterValue (id)->load();

        if (! std::isfinite (plain) || plain < range.start || plain > range.end || range.snapToLegalValue (plain) != plain)
            return id + " has the value " + juce::String (plain);

        if (excluded.count (id) != 0 && excluded[id] != plain)
            return "the excluded parameter " + id + " changed to " + juce::String (plain);
    }

    if (loaded != (presets.currentName.get() == "Fuzzed Preset"))
        return "the preset name is " + presets.currentName.get() + " after " + (loaded ? "loading" : "refusing") + " the file";

    return {};
}

juce::String readThemeFile (const std::uint8_t* data, std::size_t size)
{
    const auto file = zem::themeFile();
    if (auto problem = writeFile (file, data, size); problem.isNotEmpty())
        return problem;

    // Start from the other theme, so a reader that changed nothing would show.
    const bool before = zem::lightTheme.load();
    zem::lightTheme = ! before;
    zem::readThemeFile();
    const bool light = zem::lightTheme.load();
    zem::lightTheme = before;
    file.deleteFile();

    const auto text = textOf (data, size);
    if (light != zem::isLightThemeText (text))
        return "the file and its text select different themes";
    if (light && text.trim().length() != 5)
        return "light from the text '" + text + "'";

    return {};
}

juce::String readWindowWidth (const std::uint8_t* data, std::size_t size)
{
    const auto text = textOf (data, size);
    const int width = zem::parseWindowWidth (text);

    if (width < zem::ScaledEditor::minWidth || width > zem::ScaledEditor::maxWidth)
        return "width " + juce::String (width) + " from '" + text + "'";

    const int height = zem::heightForWidth (width);
    if (height < zem::ScaledEditor::minHeight || height > zem::ScaledEditor::maxHeight)
        return "height " + juce::String (height) + " for width " + juce::String (width);

    // Any width but the default must be the leading number of the text.
    if (width != zem::ScaledEditor::designWidth)
    {
        auto digits = text.trim();
        if (digits.startsWithChar ('+'))
            digits = digits.substring (1);
        digits = digits.trimCharactersAtStart ("0");

        if (! digits.startsWith (juce::String (width))
            || juce::CharacterFunctions::isDigit (digits[juce::String (width).length()]))
            return "width " + juce::String (width) + " from '" + text + "'";
    }

    return {};
}
} // namespace fuzzchecks
