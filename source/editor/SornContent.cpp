/*
 * Builds the editor's page and connects it to the processor. Knobs, selectors and the toggle get
 * the parameter set and an id, while the preset controls call the preset manager and then refresh
 * the preset box. Layout uses fixed coordinates for the 1100 x 700 page, which the background
 * painting shares.
 */
#include "SornContent.h"

#include "KnobTexts.h"
#include "common/ProductInfo.h"
#include "presets/PresetMenu.h"
#include "processor/Parameters.h"
#include "processor/SornProcessor.h"
#include "kit/SharedGfx.h"
#include "kit/Theme.h"

// The processor reference is declared ahead of the controls, and members are initialised in
// declaration order, so the controls' initialisers can read its parameters.
SornContent::SornContent (SornProcessor& processorToUse, std::function<void()> onThemeChanged)
    : processor (processorToUse),
      header (ProductInfo::name, "OPTICAL VOCAL COMPRESSOR"),
      pressKnob (processor.parameters, ParamIds::press, "PRESS", 196, KnobTexts::press, false, "0", "100"),
      makeupKnob (processor.parameters, ParamIds::makeup, "MAKEUP", 196, KnobTexts::makeup, false, "0", "+24"),
      warmthKnob (processor.parameters, ParamIds::warmth, "WARMTH", 86, KnobTexts::percent, false, {}, {}),
      toneKnob (processor.parameters, ParamIds::tone, "TONE", 86, [] (float v) { return formatTone (v, 0); }, true, {}, {}),
      mixKnob (processor.parameters, ParamIds::mix, "MIX", 86, KnobTexts::percent, false, {}, {}),
      outputKnob (processor.parameters, ParamIds::output, "OUTPUT", 86, [] (float v) { return formatDecibels (v, 0); }, true, {}, {}),
      viewSelector (processor.parameters, ParamIds::view, meterViewChoices()),
      characterSelector (processor.parameters, ParamIds::character, { "SMOOTH", "PUNCH", "LIMIT" }),
      hpfToggle (processor.parameters, ParamIds::hpf, "VOCAL HPF 80 Hz"),
      inMeter (zem::Meter::signal, "IN"),
      grMeter (zem::Meter::gainReduction, "GR"),
      outMeter (zem::Meter::signal, "OUT")
{
    for (auto* child : std::initializer_list<juce::Component*> { &header, &pressKnob, &dial, &viewSelector, &makeupKnob,
                                                                 &characterSelector, &hpfToggle, &warmthKnob, &toneKnob,
                                                                 &mixKnob, &outputKnob, &inMeter, &grMeter, &outMeter })
        addAndMakeVisible (child);

    // The dial repaints on every moving meter tick: as an opaque child it copies the
    // cached background behind itself, and the page beneath is left alone.
    dial.paintBackdrop = [this] (juce::Graphics& g) { paintBackdrop (g, dial.getBounds()); };
    // JUCE paints nothing behind an opaque component, so the dial must cover all its pixels
    // itself; the backdrop set above does that.
    dial.setOpaque (true);

    header.themeToggle.onClick = std::move (onThemeChanged);
    showCurrentPreset();

    auto& presets = processor.presetManager;
    header.presetBox.onClick = [this, &presets]
    {
        // The menu's callback may run after the page is gone, so it holds a safe pointer that
        // turns null with the component.
        showPresetMenu (presets, header.presetBox, [safeThis = juce::Component::SafePointer<SornContent> (this)]
                        {
                            if (safeThis != nullptr)
                                safeThis->showCurrentPreset();
                        });
    };
    header.prevButton.onClick = [this, &presets]
    {
        presets.stepPreset (-1);
        showCurrentPreset();
    };
    header.nextButton.onClick = [this, &presets]
    {
        presets.stepPreset (1);
        showCurrentPreset();
    };
    header.menuButton.onClick = [this] { header.showAppMenu(); };

    setUpAccessibility();
    // This calls resized(), which places the children added above.
    setSize (1100, 700);
}

SornContent::~SornContent() = default;

// Reads the name and the edited mark at the moment of the call, so code that changes the preset
// has to call it afterwards.
void SornContent::showCurrentPreset()
{
    header.presetBox.setName (processor.presetManager.currentName.get());
    header.presetBox.setEdited (processor.presetManager.isEdited());
}

// Index 0 to 3 from left to right; the index is not checked.
zem::Knob& SornContent::smallKnob (int index)
{
    zem::Knob* knobs[] { &warmthKnob, &toneKnob, &mixKnob, &outputKnob };
    return *knobs[index];
}

void SornContent::resized()
{
    header.setBounds (0, 0, getWidth(), 92);
    pressKnob.setBounds (77, 132, 196, 246);
    makeupKnob.setBounds (828, 132, 196, 246);
    dial.setBounds (400, 108, 300, 300);
    viewSelector.setBounds (421, 420, 258, 36);
    characterSelector.setBounds (44, 536, 300, 42);
    hpfToggle.setBounds (44, 598, 220, 22);

    // The knobs start at x = 384, 494, 604 and 714, each 86 px wide with 24 px between them.
    for (int i = 0; i < 4; ++i)
        smallKnob (i).setBounds (384 + 110 * i, 509, 86, 126);

    // OUT ends at x = 977, and gainReductionScale() places its labels at a fixed x of 985, so
    // moving this meter means moving them as well.
    inMeter.setBounds (837, 510, 40, 132);
    grMeter.setBounds (887, 510, 40, 132);
    outMeter.setBounds (937, 510, 40, 132);
}
