/*
 * Carries the engine's meter values to the display once per frame: they pass through the
 * ballistics, then go to the bars as proportions and to the dial in decibels. The dial follows the
 * view parameter.
 */
#include "SornContent.h"

#include "GainReductionScale.h"
#include "processor/Parameters.h"
#include "processor/SornProcessor.h"

#include <cmath>

namespace
{
constexpr float meterFloorDb = -60.0f;
constexpr float dialThresholdDb = 0.04f;

float levelDb (float level) noexcept
{
    // The logarithm needs a positive level. 0.5 gives about -6 dB; 0.0001 would give -80 and is
    // raised to the floor of -60.
    return level > 0.0f ? juce::jmax (20.0f * std::log10 (level), meterFloorDb) : meterFloorDb;
}
} // namespace

void SornContent::refreshMeters()
{
    auto& meters = processor.getMeters();

    const float g = meters.takeGainReductionDb();
    const float i = meters.getInputPeak();
    const float o = meters.getOutputPeak();

    ballistics.tick (i, o, g);

    const float inLevel = ballistics.inputLevel(), outLevel = ballistics.outputLevel();
    const float grSmoothed = ballistics.reductionDb();
    inMeter.setLevels (zem::meterProportion (inLevel, meterFloorDb), zem::meterProportion (ballistics.inputPeak(), meterFloorDb));
    outMeter.setLevels (zem::meterProportion (outLevel, meterFloorDb), zem::meterProportion (ballistics.outputPeak(), meterFloorDb));
    grMeter.setLevels (juce::jlimit (0.0f, 1.0f, grSmoothed / gainReductionRangeDb), -1.0f);

    const auto* viewValue = processor.parameters.getRawParameterValue (ParamIds::view);
    const auto v = viewValue != nullptr ? meterViewOf (viewValue->load()) : MeterView::gainReduction;
    const float d = v == MeterView::gainReduction ? grSmoothed : levelDb (v == MeterView::input ? inLevel : outLevel);

    // The comparison is with the value last shown, not the last reading, so a slow drift adds up
    // until it passes 0.04 dB.
    if (v != dial.view || std::abs (d - dial.valueDb) > dialThresholdDb)
        dial.show (v, d);
}
