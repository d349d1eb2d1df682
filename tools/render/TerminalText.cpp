/*
 * Rebuilds a string character by character for display, replacing what a terminal could act on
 * with visible escapes and copying the rest unchanged.
 */
#include "TerminalText.h"

#include "common/NativeName.h"

namespace render
{
juce::String terminalText (const juce::String& text)
{
    juce::String shown;
    shown.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // Asked first, so a character standing for a raw byte shows as that byte; padding keeps
        // two digits, so 7 gives "\x07".
        if (const auto byte = NativeName::escapedByte (c); byte >= 0)
            shown << "\\x" << juce::String::toHexString (byte).toUpperCase().paddedLeft ('0', 2);
        else if (c == '\n') shown << "\\n";
        else if (c == '\t') shown << "\\t";
        else if (c == '\r') shown << "\\r";
        else if (c == 0x1b) shown << "\\e";
        else if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            shown << "\\x" << juce::String::toHexString (static_cast<int> (c)).toUpperCase().paddedLeft ('0', 2);
        else
            shown << juce::String::charToString (c);
    }

    return shown;
}
} // namespace render
