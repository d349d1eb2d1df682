#include <benchmark/benchmark.h>

#include "editor/SornContent.h"
#include "editor/SornEditor.h"
#include "processor/SornProcessor.h"

#include "RepaintSpy.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
// Paints a component and its children into the image with the software renderer.
void paintInto (juce::Component& component, juce::Image& image)
{
    image.clear (image.getBounds());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

// The window's size at a scale in percent.
void sizeForScale (juce::Component& editor, int percent)
{
    const int width = juce::roundToInt (11.0f * static_cast<float> (percent));
    editor.setSize (width, zem::heightForWidth (width));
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
    sizeForScale (*fixture.editor, static_cast<int> (state.range (0)));
    juce::Image image (juce::Image::ARGB, fixture.editor->getWidth(), fixture.editor->getHeight(), true,
                       juce::SoftwareImageType());

    for (auto _ : state)
    {
        paintInto (*fixture.editor, image);
        benchmark::DoNotOptimize (image.getPixelAt (550, 350));
    }
}
BENCHMARK (BM_EditorFullPaint)->Arg (100)->Arg (160)->Unit (benchmark::kMillisecond);

namespace
{
// One frame tick, then a paint of what it asked to repaint, as the window
// does it: the whole editor painted once through the list of dirty
// rectangles, parents' backgrounds included.
class WindowPainter
{
public:
    explicit WindowPainter (SornEditor& e)
        : editor (e),
          spy (testsupport::RepaintSpy::attachTo (e)),
          image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true, juce::SoftwareImageType())
    {
        // Repaints travel up to the window only through visible components.
        editor.setVisible (true);
        spy.takeRegion();
        // The window has painted itself whole once before the meters move.
        paintInto (editor, image);
    }

    void tick()
    {
        editor.getContent().refreshMeters();

        const auto region = spy.takeRegion();
        if (region.isEmpty())
            return;

        for (const auto& r : region)
            image.clear (r);

        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, region);
        juce::Graphics g (context);
        editor.paintEntireComponent (g, true);

        ++repainted;
        rectangles += region.getNumRectangles();
        for (const auto& r : region)
            pixels += static_cast<double> (r.getWidth()) * r.getHeight();
    }

    void report (benchmark::State& state) const
    {
        const auto perTick = benchmark::Counter::kAvgIterations;
        state.counters["repaintsPerTick"] = benchmark::Counter (repainted, perTick);
        state.counters["rectsPerTick"] = benchmark::Counter (rectangles, perTick);
        state.counters["pixelsPerTick"] = benchmark::Counter (pixels, perTick);
    }

private:
    SornEditor& editor;
    testsupport::RepaintSpy& spy;
    juce::Image image;
    double repainted = 0.0, rectangles = 0.0, pixels = 0.0;
};
} // namespace

// Ticks whose published levels come from `levels` (tick number, meters). Argument: scale in percent.
template <typename Levels>
void runMeterTicks (benchmark::State& state, Levels&& levels)
{
    EditorFixture fixture;
    sizeForScale (*fixture.editor, static_cast<int> (state.range (0)));
    WindowPainter painter (*fixture.editor);
    int n = 0;

    for (auto _ : state)
    {
        levels (n++, fixture.processor->getMeters());
        painter.tick();
    }
    painter.report (state);
}

// Levels that swing between loud and quiet on every tick: the dial and all
// three bar meters repaint most of themselves.
static void BM_MeterTickMoving (benchmark::State& state)
{
    runMeterTicks (state, [] (int n, EngineMeters& meters)
    {
        const bool high = n % 2 == 0;
        meters.publish (high ? 1.0f : 0.1f, high ? 0.8f : 0.05f, high ? 10.0f : 5.0f);
    });
}
BENCHMARK (BM_MeterTickMoving)->Arg (60)->Arg (100)->Arg (160)->Unit (benchmark::kMicrosecond);

// Levels of a voice: a few decibels of movement per tick.
static void BM_MeterTickVoice (benchmark::State& state)
{
    runMeterTicks (state, [] (int n, EngineMeters& meters)
    {
        const float phase = static_cast<float> (n % 24) / 24.0f * juce::MathConstants<float>::twoPi;
        meters.publish (0.3f + 0.1f * std::sin (phase), 0.25f + 0.08f * std::sin (phase), 4.0f + 2.0f * std::sin (phase));
    });
}
BENCHMARK (BM_MeterTickVoice)->Arg (60)->Arg (100)->Arg (160)->Unit (benchmark::kMicrosecond);

// Steady levels: the tick reads the meters and repaints nothing.
static void BM_MeterTickSteady (benchmark::State& state)
{
    EditorFixture fixture;
    auto& content = fixture.editor->getContent();
    auto& meters = fixture.processor->getMeters();
    for (int i = 0; i < 200; ++i) // settle the ballistics
    {
        meters.publish (0.5f, 0.4f, 3.0f);
        content.refreshMeters();
    }

    WindowPainter painter (*fixture.editor);
    for (auto _ : state)
    {
        meters.publish (0.5f, 0.4f, 3.0f);
        painter.tick();
    }
    painter.report (state);
}
BENCHMARK (BM_MeterTickSteady)->Unit (benchmark::kMicrosecond);
