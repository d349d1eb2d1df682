/*
 * Hands the caller a new editor bound to this processor; the caller owns it.
 */
#include "editor/SornEditor.h"
#include "processor/SornProcessor.h"

juce::AudioProcessorEditor* SornProcessor::createEditor()
{
    return new SornEditor (*this);
}
