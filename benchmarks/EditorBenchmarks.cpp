#include <benchmark/benchmark.h>

#include "editor/SornContent.h"
#include "editor/SornEditor.h"
#include "processor/SornProcessor.h"

#include "../tests/editor/RepaintSpy.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
// Paints a component and its children into the image with the software renderer.
void paintInto (juce::Component& component, juce::Image& image, float scale)
{
    image.clear (image.getBounds());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
}

struct EditorFixture
{
    EditorFixture()
    {
        processor = std::make_unique<SornProcessor>();
        editor = std::make_unique<SornEditor> (*processor);
    }

    ~EditorFixture()
    {
        editor.reset();
        processor.reset();
        zem::windowSizeFile ("ZEM-SORN").deleteFile();
    }

    std::unique_ptr<SornProcessor> processor;
    std::unique_ptr<SornEditor> editor;
};
} // namespace

// Whole window in the software renderer; argument: scale in percent.
static void BM_EditorFullPaint (benchmark::State& state)
{
    EditorFixture fixture;
    const float scale = static_cast<float> (state.range (0)) / 100.0f;
    const int width = juce::roundToInt (1100.0f * scale);
    fixture.editor->setSize (width, zem::heightForWidth (width));
    juce::Image image (juce::Image::ARGB, fixture.editor->getWidth(), fixture.editor->getHeight(), true,
                       juce::SoftwareImageType());

    for (auto _ : state)
    {
        paintInto (*fixture.editor, image, 1.0f);
        benchmark::DoNotOptimize (image.getPixelAt (550, 350));
    }
}
BENCHMARK (BM_EditorFullPaint)->Arg (100)->Arg (160)->Unit (benchmark::kMillisecond);

namespace
{
// One frame tick, then a paint of the areas the dial and the bar meters asked
// to repaint, as the window would do.
class DirtyPainter
{
public:
    explicit DirtyPainter (SornContent& c) : content (c)
    {
        juce::Component* watched[] { &content.dial, &content.inMeter, &content.grMeter, &content.outMeter };
        for (size_t i = 0; i < 4; ++i)
            targets[i] = { watched[i], &editortest::RepaintSpy::attachTo (*watched[i]) };
    }

    void tick (juce::Image& image, float scale)
    {
        content.refreshMeters();

        for (auto& [component, spy] : targets)
        {
            const auto area = spy->take();
            if (area.isEmpty())
                continue;

            image.clear (area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (area);
            component->paintEntireComponent (g, true);
            ++repainted;
        }
    }

    int repainted = 0;

private:
    SornContent& content;
    std::array<std::pair<juce::Component*, editortest::RepaintSpy*>, 4> targets {};
};
} // namespace

// Ticks whose published levels come from `levels` (tick number, engine). Argument: scale in percent.
template <typename Levels>
void runMeterTicks (benchmark::State& state, Levels&& levels)
{
    EditorFixture fixture;
    const float scale = static_cast<float> (state.range (0)) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (300.0f * scale), juce::roundToInt (300.0f * scale), true,
                       juce::SoftwareImageType());
    DirtyPainter painter (fixture.editor->getContent());
    int n = 0;

    for (auto _ : state)
    {
        levels (n++, fixture.processor->engine);
        painter.tick (image, scale);
    }
    state.counters["repaintsPerTick"] = benchmark::Counter (static_cast<double> (painter.repainted),
                                                            benchmark::Counter::kAvgIterations);
}

// Levels that swing between loud and quiet on every tick: the dial and all
// three bar meters repaint most of themselves.
static void BM_MeterTickMoving (benchmark::State& state)
{
    runMeterTicks (state, [] (int n, SornEngine& engine)
    {
        const bool high = n % 2 == 0;
        engine.inputPeak = high ? 1.0f : 0.1f;
        engine.outputPeak = high ? 0.8f : 0.05f;
        engine.grPeakDb = high ? 10.0f : 5.0f;
    });
}
BENCHMARK (BM_MeterTickMoving)->Arg (100)->Arg (160)->Unit (benchmark::kMicrosecond);

// Levels of a voice: a few decibels of movement per tick.
static void BM_MeterTickVoice (benchmark::State& state)
{
    runMeterTicks (state, [] (int n, SornEngine& engine)
    {
        const float phase = static_cast<float> (n % 24) / 24.0f * juce::MathConstants<float>::twoPi;
        engine.inputPeak = 0.3f + 0.1f * std::sin (phase);
        engine.outputPeak = 0.25f + 0.08f * std::sin (phase);
        engine.grPeakDb = 4.0f + 2.0f * std::sin (phase);
    });
}
BENCHMARK (BM_MeterTickVoice)->Arg (100)->Arg (160)->Unit (benchmark::kMicrosecond);

// Steady levels: the tick reads the meters and repaints nothing.
static void BM_MeterTickSteady (benchmark::State& state)
{
    EditorFixture fixture;
    auto& content = fixture.editor->getContent();
    auto& engine = fixture.processor->engine;
    juce::Image image (juce::Image::ARGB, 300, 300, true, juce::SoftwareImageType());

    for (int i = 0; i < 200; ++i) // settle the ballistics
    {
        engine.inputPeak = 0.5f;
        engine.outputPeak = 0.4f;
        engine.grPeakDb = 3.0f;
        content.refreshMeters();
    }

    DirtyPainter painter (content);
    for (auto _ : state)
    {
        engine.inputPeak = 0.5f;
        engine.outputPeak = 0.4f;
        engine.grPeakDb = 3.0f;
        painter.tick (image, 1.0f);
    }
    state.counters["repaintsPerTick"] = benchmark::Counter (static_cast<double> (painter.repainted),
                                                            benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_MeterTickSteady)->Unit (benchmark::kMicrosecond);
