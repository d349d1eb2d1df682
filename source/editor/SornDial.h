#pragma once

#include "kit/Theme.h"
#include "processor/MeterView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The central metering dial: one of input level, gain reduction or output level on an arc of ticks.
class SornDial : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    static constexpr int tickCount = 54;

    // Bottom and top of the scale of a view, in dBFS or dB of reduction.
    static float scaleLow (MeterView view) noexcept;
    static float scaleHigh (MeterView view) noexcept;

    // Proportion of the scale lit for a value.
    static float fillFor (MeterView view, float valueDb) noexcept;

    // Whether tick i of the arc is lit at proportion f.
    static bool isTickLit (int i, float f) noexcept;

    static juce::String valueText (MeterView view, float valueDb);
    static juce::String scaleText (float value);
    static juce::String caption (MeterView view);
    static juce::String unit (MeterView view);

    // Colour of lit tick at scale position t when proportion f is lit.
    static juce::Colour litTickColour (MeterView view, float t, float f);

    // Shows a new view and value, repainting only what they change: the
    // ticks whose light or colour differs, the halo and the value. Returns
    // the area asked to repaint.
    juce::Rectangle<int> show (MeterView newView, float newValueDb);

    void paint (juce::Graphics& g) override;

    // What the dial shows, in words: "Gain reduction 3.2 dB", "Input −12.0 dBFS".
    juce::String reading() const;

    // A read-only value for accessibility clients; the reading is asked for, never announced.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The disc beneath the centre never changes with the reading, so the
    // parent draws it into its cached background, in the dial's coordinates.
    void paintDisc (juce::Graphics& g) const;

    MeterView view = MeterView::gainReduction;
    float valueDb = 0.0f;

    // Paints what lies behind the dial, when the dial is opaque.
    std::function<void (juce::Graphics&)> paintBackdrop;

private:
    // The unlit ticks and the scale's numbers, and the lit ticks when asked.
    void paintTicks (juce::Graphics& g, bool withLit) const;
    void paintHalo (juce::Graphics& g) const;
    void paintLabels (juce::Graphics& g) const;
    int haloAlphas() const noexcept;

    // The centre (what lies behind and the halo) for one halo strength, drawn
    // once: a moving reading copies it instead of filling the halo's gradient
    // again. `centre` is in the layer's pixels.
    const juce::Image& centreLayer (const juce::AffineTransform& toDevice, juce::Rectangle<int> centre);

    // The dial drawn for the area into an image of the window's pixels, then
    // copied whole: many lit ticks change colour on every meter tick, and
    // their shapes are blended, not rasterised again.
    void paintLayered (juce::Graphics& g, juce::Rectangle<int> area, const juce::AffineTransform& toDevice);
    void blendLitTicks (const juce::AffineTransform& toDevice, juce::Rectangle<int> window);
    void paintValue (juce::Graphics& g) const;

    struct LayerContext
    {
        int width = 0, height = 0;
        zem::ThemeStamp theme;
        juce::AffineTransform toDevice;

        bool operator== (const LayerContext& other) const noexcept;
    };

    struct CentreLayer
    {
        int alphas;
        juce::Image image;
    };

    juce::Rectangle<float> tickBounds (int i) const noexcept;
    juce::Rectangle<float> haloBounds() const noexcept;
    juce::Rectangle<float> valueTextBounds (MeterView forView, float forValueDb) const;

    std::vector<CentreLayer> centreLayers;
    LayerContext layersDrawnFor;
    juce::Image layeredImage;
    std::vector<juce::EdgeTable> glowShapes, lineShapes;
    juce::Point<int> tickShapesSize;
    juce::AffineTransform tickShapesTransform;
};
