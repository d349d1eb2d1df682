/*
 * Reduces a whole file to a fixed number of columns, keeping the largest value that falls into
 * each. Positions are frames on the input's time line, and `columnOf` maps them to columns for
 * peaks and gain reduction alike. Blocks may arrive in any size, because each one is merged into
 * what its columns already hold.
 */
#include "LevelTrace.h"

#include <algorithm>

namespace render
{
// At least one column and a positive rate are enforced, so neither the column arithmetic nor the
// duration divides by zero.
LevelTrace::LevelTrace (int columns, juce::int64 total, double rate)
    : totalSamples (std::max<juce::int64> (total, 0)),
      sampleRate (rate > 0.0 ? rate : 48000.0),
      inputPeak (static_cast<size_t> (std::max (columns, 1)), 0.0f),
      outputPeak (inputPeak.size(), 0.0f),
      gainReduction (inputPeak.size(), 0.0f)
{
}

// Rounds down: with 10 samples in 4 columns, position 5 gives 20 / 10 = 2. Position 10 would give
// 4 and is held at the last column, 3.
int LevelTrace::columnOf (juce::int64 position) const noexcept
{
    if (totalSamples <= 0 || position <= 0)
        return 0;

    const auto columns = static_cast<juce::int64> (inputPeak.size());
    return static_cast<int> (std::min (columns - 1, position * columns / totalSamples));
}

void LevelTrace::foldPeaks (std::vector<float>& target, const juce::AudioBuffer<float>& buffer,
                            int start, int count, juce::int64 position)
{
    // Samples past the total are dropped; a block starting beyond it gets a negative count and
    // skips the loop.
    count = static_cast<int> (std::min<juce::int64> (count, totalSamples - position));
    int done = 0;

    // Column by column, so the division runs once per column, not per sample.
    while (done < count)
    {
        const int column = columnOf (position + done);
        const auto columns = static_cast<juce::int64> (target.size());
        // The first position of the next column, rounded up to match columnOf: for column 1 of 4
        // over 10 samples, (20 + 3) / 4 = 5.
        const auto columnEnd = ((column + 1) * totalSamples + columns - 1) / columns;
        // Stops at the column's or the block's end, whichever comes first; the minimum of 1 keeps
        // the loop moving.
        const int run = static_cast<int> (std::clamp<juce::int64> (columnEnd - (position + done), 1, count - done));

        float peak = target[static_cast<size_t> (column)];

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (c, start + done), run);
            peak = std::max ({ peak, std::abs (range.getStart()), std::abs (range.getEnd()) });
        }

        target[static_cast<size_t> (column)] = peak;
        done += run;
    }
}

void LevelTrace::addInput (const juce::AudioBuffer<float>& buffer, int count, juce::int64 position)
{
    foldPeaks (inputPeak, buffer, 0, count, position);
}

void LevelTrace::addOutput (const juce::AudioBuffer<float>& buffer, int start, int count, juce::int64 position)
{
    foldPeaks (outputPeak, buffer, start, count, position);
}

void LevelTrace::clearOutput()
{
    std::fill (outputPeak.begin(), outputPeak.end(), 0.0f);
}

void LevelTrace::addGainReduction (juce::int64 position, int count, float db)
{
    if (count <= 0 || position >= totalSamples)
        return;

    const int first = columnOf (position);
    // The column of the last sample covered, hence the -1; otherwise a block ending on a column
    // border would mark the next column too.
    const int last = columnOf (std::min (position + count, totalSamples) - 1);

    for (int column = first; column <= last; ++column)
        gainReduction[static_cast<size_t> (column)] = std::max (gainReduction[static_cast<size_t> (column)], db);
}
} // namespace render
