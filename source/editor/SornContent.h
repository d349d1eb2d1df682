#pragma once

#include "Header.h"
#include "MeterBallistics.h"
#include "SornDial.h"
#include "kit/BackgroundCache.h"
#include "kit/Knob.h"
#include "kit/Meter.h"
#include "kit/Segmented.h"
#include "kit/Toggle.h"

#include <functional>

class SornProcessor;

// The 1100 x 700 design of the editor: page, header, controls, dial and meters.
class SornContent : public juce::Component
{
public:
    SornContent (SornProcessor& processorToUse, std::function<void()> onThemeChanged);
    ~SornContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One frame tick: takes the engine's meter values and moves the dial and bar meters.
    void refreshMeters();

    // Refreshes the preset box from the preset manager: the current name, marked while edited.
    void showCurrentPreset();

    SornProcessor& processor;
    zem::Header header;
    zem::Knob pressKnob, makeupKnob;
    zem::Knob warmthKnob, toneKnob, mixKnob, outputKnob;
    SornDial dial;
    zem::Segmented viewSelector;
    zem::Segmented characterSelector;
    zem::Toggle hpfToggle;
    zem::Meter inMeter, grMeter, outMeter;

    // The page itself is decoration: only its controls and readings reach accessibility clients.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    // Names, help texts, reading and focus order, keyboard steps and meter readings (SornContentAccess.cpp).
    void setUpAccessibility();

    zem::Knob& smallKnob (int index);
    void paintBackground (juce::Graphics& g);
    void paintBackdrop (juce::Graphics& g, juce::Rectangle<int> area);

    MeterBallistics ballistics;
    zem::BackgroundCache background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SornContent)
};
