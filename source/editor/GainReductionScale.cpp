/*
 * Places the scale labels by asking the bar itself where a given reduction falls, so text and
 * segments stay level.
 */
#include "GainReductionScale.h"

#include "common/Typography.h"

std::array<ScaleLabel, 4> gainReductionScale (const zem::Meter& bar)
{
    const int decibels[] { 0, 6, 12, 24 };

    std::array<ScaleLabel, 4> labels;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto db = decibels[i];
        // For 6 dB the proportion is 6 / 24 = 0.25; the 14 px label box starts 7 px above that
        // centre.
        const auto centre = static_cast<float> (bar.getY())
                            + bar.levelCentreY (static_cast<float> (db) / gainReductionRangeDb);
        labels[i] = { db == 0 ? juce::String ("0") : Typography::minusSign() + juce::String (db),
                      { 985.0f, centre - 7.0f, 40.0f, 14.0f } };
    }
    return labels;
}
