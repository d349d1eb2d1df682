#include "processor/SornProcessor.h"

juce::AudioProcessorEditor* SornProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
