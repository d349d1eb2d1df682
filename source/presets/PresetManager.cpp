#include "PresetManager.h"

#include "PresetFile.h"
#include "common/NumberText.h"
#include "common/ProductInfo.h"

#include <cmath>

namespace
{
float currentPlainValue (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, std::vector<FactoryPreset> factory)
    : parameters (tree), factoryPresets (std::move (factory))
{
}

void PresetManager::setPlainValue (juce::RangedAudioParameter& parameter, float value)
{
    const auto& range = parameter.getNormalisableRange();
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    parameter.endChangeGesture();
}

bool PresetManager::isExcluded (const juce::String& id) const
{
    return excludedIds.contains (id);
}

void PresetManager::applyFactoryPreset (int index)
{
    if (index < 0 || index >= numFactoryPresets())
        return;

    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || isExcluded (ranged->getParameterID()))
            continue;

        const auto& range = ranged->getNormalisableRange();
        const float normalised = juce::jlimit (0.0f, 1.0f, ranged->getDefaultValue());
        setPlainValue (*ranged, range.snapToLegalValue (range.convertFrom0to1 (normalised)));
    }

    const auto& preset = factoryPresets[static_cast<size_t> (index)];

    for (const auto& [id, value] : preset.values)
        if (auto* parameter = parameters.getParameter (id))
            setPlainValue (*parameter, value);

    currentName.set (preset.name);
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    const auto document = PresetFile::read (file);
    if (document == nullptr)
        return false;

    for (const auto* element : document->getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("P"))
            continue;

        const auto id = element->getStringAttribute ("id");
        auto* parameter = parameters.getParameter (id);

        if (parameter == nullptr || isExcluded (id))
            continue;

        // "nan", "inf" and overflowing numbers are not values: the parameter keeps its own.
        const double value = element->hasAttribute ("v") ? NumberText::leadingValue (element->getStringAttribute ("v")) : 0.0;
        if (! std::isfinite (value))
            continue;

        // Clamped while still double, so a huge finite number cannot become infinite as a float.
        const auto range = parameter->getNormalisableRange().getRange();
        setPlainValue (*parameter, static_cast<float> (juce::jlimit (static_cast<double> (range.getStart()),
                                                                     static_cast<double> (range.getEnd()),
                                                                     value)));
    }

    currentName.set (file.getFileNameWithoutExtension());
    return true;
}

std::unique_ptr<juce::XmlElement> PresetManager::createPresetXml() const
{
    auto document = std::make_unique<juce::XmlElement> (PresetFile::rootTag);
    document->setAttribute ("product", ProductInfo::name);

    for (const auto* p : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || isExcluded (ranged->getParameterID()))
            continue;

        auto* element = document->createNewChildElement ("P");
        element->setAttribute ("id", ranged->getParameterID());
        element->setAttribute ("v", static_cast<double> (currentPlainValue (*ranged)));
    }

    return document;
}

bool PresetManager::savePreset (const juce::String& typedName)
{
    const auto name = PresetFile::cleanName (typedName);
    if (name.isEmpty())
        return false;

    const auto folder = getPresetsFolder();
    if (! folder.isDirectory())
        return false;

    const auto target = presetFileFor (folder, name);
    if (target.getParentDirectory() != folder || target.isDirectory())
        return false;

    if (! PresetFile::write (*createPresetXml(), target))
        return false;

    currentName.set (name);
    return true;
}

int PresetManager::indexOfCurrentPreset (const juce::Array<juce::File>& userFiles) const
{
    const auto name = currentName.get();

    for (int i = 0; i < numFactoryPresets(); ++i)
        if (factoryPresets[static_cast<size_t> (i)].name == name)
            return i;

    for (int i = 0; i < userFiles.size(); ++i)
        if (userFiles.getReference (i).getFileNameWithoutExtension() == name)
            return numFactoryPresets() + i;

    return -1;
}

void PresetManager::stepPreset (int delta)
{
    const auto files = listUserPresets();
    const int total = numFactoryPresets() + files.size();

    if (total <= 0)
        return;

    const int current = indexOfCurrentPreset (files);
    int target = current < 0 ? 0 : (total + (current + delta % total) % total) % total;

    // An unreadable user file is passed over; otherwise it would block the
    // way forever, as the current position could never move past it.
    const int onwards = delta < 0 ? -1 : 1;

    for (int attempt = 0; attempt < total; ++attempt)
    {
        if (target < numFactoryPresets())
        {
            applyFactoryPreset (target);
            return;
        }

        if (loadPresetFile (files[target - numFactoryPresets()]))
            return;

        target = (target + onwards + total) % total;
    }
}
