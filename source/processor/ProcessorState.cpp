#include "SornProcessor.h"

void SornProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty ("preset", presetManager.currentName, nullptr);
    state.setProperty ("version", "1.0.0", nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SornProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    presetManager.currentName = tree.getProperty ("preset", "Default").toString();
    parameters.replaceState (tree);
}
