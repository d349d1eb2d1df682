#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// A line for the terminal with every control character (C0, DEL, C1) of the
// names in it made visible: "\n", "\t", "\r", "\e", else "\xHH". A file name
// can then never move the cursor, clear the screen or forge another line.
// Bytes of a name that were not UTF-8 show as "\xHH" too.
juce::String terminalText (const juce::String& text);
} // namespace render
