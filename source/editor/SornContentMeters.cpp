#include "SornContent.h"

#include "GainReductionScale.h"
#include "processor/Parameters.h"
#include "processor/SornProcessor.h"

#include <cmath>

namespace
{
constexpr int peakHoldTicks = 45;
constexpr float levelDecay = 0.86f;
constexpr float peakDecay = 0.9f;
constexpr float meterFloorDb = -60.0f;
constexpr float dialThresholdDb = 0.04f;

// Holds a new peak for 45 ticks, then lets it fall by 0.9 per tick.
void holdPeak (float sample, float& peak, int& holdTicks) noexcept
{
    if (sample >= peak)
    {
        peak = sample;
        holdTicks = peakHoldTicks;
        return;
    }

    if (--holdTicks <= 0)
        peak *= peakDecay;
}

float levelDb (float level) noexcept
{
    return level > 0.0f ? juce::jmax (20.0f * std::log10 (level), meterFloorDb) : meterFloorDb;
}
} // namespace

void SornContent::refreshMeters()
{
    auto& meters = processor.getMeters();

    const float g = meters.takeGainReductionDb();
    grSmoothed = g > grSmoothed ? g : 0.12f * g + 0.88f * grSmoothed;

    const float i = meters.getInputPeak();
    const float o = meters.getOutputPeak();
    inLevel = juce::jmax (levelDecay * inLevel, i);
    outLevel = juce::jmax (levelDecay * outLevel, o);

    holdPeak (i, inPeak, inHoldTicks);
    holdPeak (o, outPeak, outHoldTicks);

    inMeter.setLevels (zem::meterProportion (inLevel, meterFloorDb), zem::meterProportion (inPeak, meterFloorDb));
    outMeter.setLevels (zem::meterProportion (outLevel, meterFloorDb), zem::meterProportion (outPeak, meterFloorDb));
    grMeter.setLevels (juce::jlimit (0.0f, 1.0f, grSmoothed / gainReductionRangeDb), -1.0f);

    const auto* viewValue = processor.parameters.getRawParameterValue (ParamIds::view);
    const int v = viewValue != nullptr ? juce::roundToInt (viewValue->load()) : 1;
    const float d = v == 1 ? grSmoothed : levelDb (v == 0 ? inLevel : outLevel);

    if (v != dial.view || std::abs (d - dial.valueDb) > dialThresholdDb)
        dial.show (v, d);
}
