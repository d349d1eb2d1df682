#include "PresetManager.h"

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
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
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

    currentName = preset.name;
}
