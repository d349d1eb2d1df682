/*
 * Times how long the kit's knob face and level meter take to paint into an off-screen image with
 * JUCE's software renderer. The value shown moves on by 0.01 per iteration and starts again at 0
 * once it has reached 1, so the average covers the whole range.
 */
#include <benchmark/benchmark.h>

#include "kit/Knob.h"
#include "kit/Meter.h"

#include <juce_events/juce_events.h>

namespace
{
// The kit's fonts need JUCE's GUI side up while painting.
struct GuiScope
{
    juce::ScopedJuceInitialiser_GUI gui;
};

void knobFace (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the image.
    GuiScope scope;
    const auto size = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    float p = 0.0f;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        zem::drawKnob (g, { 0.0f, 0.0f, (float) size, (float) size }, p, false, false, true);
        p = p >= 1.0f ? 0.0f : p + 0.01f;
        // Reading a pixel back makes the painted result count as used, so the work cannot be
        // optimised away.
        benchmark::DoNotOptimize (image.getPixelAt (size / 2, size / 2));
    }
}

void meter132 (benchmark::State& state)
{
    // Must outlive the meter, which is a JUCE component.
    GuiScope scope;
    zem::Meter meter (zem::Meter::signal, "IN");
    meter.setSize (40, 132);
    juce::Image image (juce::Image::ARGB, 40, 132, true, juce::SoftwareImageType());
    float level = 0.0f;
    for (auto _ : state)
    {
        meter.setLevels (level, level);
        level = level >= 1.0f ? 0.0f : level + 0.01f;
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        meter.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (20, 60));
    }
}
} // namespace

BENCHMARK (knobFace)->Name ("KitKnobFace")->Arg (196)->Arg (86)->Unit (benchmark::kMicrosecond);
BENCHMARK (meter132)->Name ("KitMeter132")->Unit (benchmark::kMicrosecond);
