/*
 * Checks UTF-8 by decoding each character and comparing it with the smallest value its length may
 * carry; an empty range passes.
 */
#include "StrictUtf8.h"

bool isStrictUtf8 (const char* bytes, std::size_t numBytes) noexcept
{
    // Unsigned bytes keep 0x80 and above from turning negative where char is signed.
    const auto* s = reinterpret_cast<const unsigned char*> (bytes);

    for (std::size_t i = 0; i < numBytes;)
    {
        const unsigned lead = s[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        unsigned codePoint = 0, smallest = 0;
        if ((lead & 0xe0) == 0xc0)      { extra = 1; codePoint = lead & 0x1f; smallest = 0x80; }
        else if ((lead & 0xf0) == 0xe0) { extra = 2; codePoint = lead & 0x0f; smallest = 0x800; }
        else if ((lead & 0xf8) == 0xf0) { extra = 3; codePoint = lead & 0x07; smallest = 0x10000; }
        else return false;

        // The lead byte counts among those remaining, so there must be more than extra.
        if (numBytes - i <= extra)
            return false;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            const unsigned next = s[i + k];
            if ((next & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes must reach, so it is refused.
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;

        i += extra + 1;
    }

    return true;
}
