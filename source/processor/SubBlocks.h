#pragma once

#include <algorithm>

// Cuts a host block into consecutive runs of at most maxLength samples, so
// the engine never sees more than it was prepared for.
template <typename Callback>
void forEachSubBlock (int numSamples, int maxLength, Callback&& callback)
{
    if (maxLength < 1)
        return;

    for (int start = 0; start < numSamples; start += maxLength)
        callback (start, std::min (maxLength, numSamples - start));
}
