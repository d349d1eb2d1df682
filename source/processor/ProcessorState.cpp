#include "SornProcessor.h"

#include "presets/GuardedXml.h"

#include <cmath>
#include <limits>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!", the framework's XML block marker
constexpr int headerBytes = 8;

// The framework's block reader, made strict: the text must lie within the
// bytes given, and the parser only sees guarded XML.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes
        || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length == 0 || length > static_cast<juce::uint32> (std::numeric_limits<int>::max())
        || length > static_cast<juce::uint32> (sizeInBytes - headerBytes))
        return {};

    return GuardedXml::parse (GuardedXml::decodeUtf8 (juce::addBytesToPointer (data, headerBytes), length));
}

// Makes the tree hold exactly one "PARAM" entry with a finite value per
// parameter. The framework resets a parameter whose entry is missing (or has
// no value) to its default and passes NaN or infinity straight on; such
// entries carry the parameter's current value instead, so it is kept. Of
// repeated entries the last counts, as in the framework. Finite values are
// clamped and snapped to the parameter's range.
void sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier paramType ("PARAM"), idId ("id"), valueId ("value");
    juce::StringArray seen;

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        const auto id = child.getProperty (idId).toString();
        auto* parameter = child.hasType (paramType) ? parameters.getParameter (id) : nullptr;

        if (parameter == nullptr || seen.contains (id))
        {
            tree.removeChild (i, nullptr);
            continue;
        }

        seen.add (id);
        const auto& range = parameter->getNormalisableRange();
        const double value = child.hasProperty (valueId) ? child.getProperty (valueId).toString().getDoubleValue()
                                                         : std::numeric_limits<double>::quiet_NaN();

        if (std::isfinite (value))
        {
            const auto clamped = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), value);
            child.setProperty (valueId, range.snapToLegalValue (static_cast<float> (clamped)), nullptr);
        }
        else
        {
            child.setProperty (valueId, parameters.getRawParameterValue (id)->load(), nullptr);
        }
    }

    for (const auto* p : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);

        if (ranged == nullptr || seen.contains (ranged->getParameterID()))
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idId, ranged->getParameterID(), nullptr);
        child.setProperty (valueId, parameters.getRawParameterValue (ranged->getParameterID())->load(), nullptr);
        tree.appendChild (child, nullptr);
    }
}
} // namespace

void SornProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    // A restored block may have brought attributes of its own; ours come first and alone.
    state.removeAllProperties (nullptr);
    state.setProperty ("preset", presetManager.currentName, nullptr);
    state.setProperty ("version", "1.0.0", nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SornProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    sanitiseParameterValues (tree, parameters);

    presetManager.currentName = tree.getProperty ("preset", "Default").toString();
    parameters.replaceState (tree);
}
