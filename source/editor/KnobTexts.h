#pragma once

#include <juce_core/juce_core.h>

// Value texts under the editor's knobs.
namespace KnobTexts
{
juce::String press (float value);
juce::String makeup (float value);
juce::String percent (float value);
} // namespace KnobTexts
