#include <benchmark/benchmark.h>

#include "editor/SornContent.h"
#include "editor/SornEditor.h"
#include "processor/SornProcessor.h"

#include <cstdlib>

namespace
{
// GUI code needs JUCE's message manager; settings files go to a private HOME, never the user's.
void initialiseGui()
{
    static const bool done = []
    {
        char pattern[] = "/tmp/zem-bench-home-XXXXXX";
        if (const char* dir = ::mkdtemp (pattern))
            ::setenv ("HOME", dir, 1);
        static juce::ScopedJuceInitialiser_GUI gui;
        return true;
    }();
    juce::ignoreUnused (done);
}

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
        initialiseGui();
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
// One frame tick, then a paint of every control whose shown value moved (what the window would repaint).
void tickAndPaintDirty (SornContent& content, juce::Image& image, float scale, int& repainted)
{
    const int view = content.dial.view;
    const float value = content.dial.valueDb;
    zem::Meter* meters[] { &content.inMeter, &content.grMeter, &content.outMeter };
    float levels[3], peaks[3];
    for (int i = 0; i < 3; ++i)
    {
        levels[i] = meters[i]->getLevel();
        peaks[i] = meters[i]->getPeak();
    }

    content.refreshMeters();

    if (content.dial.view != view || content.dial.valueDb != value)
    {
        paintInto (content.dial, image, scale);
        ++repainted;
    }
    for (int i = 0; i < 3; ++i)
        if (meters[i]->getLevel() != levels[i] || meters[i]->getPeak() != peaks[i])
        {
            paintInto (*meters[i], image, scale);
            ++repainted;
        }
}
} // namespace

// Levels that move on every tick: the dial and all three bar meters repaint. Argument: scale in percent.
static void BM_MeterTickMoving (benchmark::State& state)
{
    EditorFixture fixture;
    auto& content = fixture.editor->getContent();
    auto& engine = fixture.processor->engine;
    const float scale = static_cast<float> (state.range (0)) / 100.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (300.0f * scale), juce::roundToInt (300.0f * scale), true,
                       juce::SoftwareImageType());
    int repainted = 0;
    bool high = false;

    for (auto _ : state)
    {
        high = ! high;
        engine.inputPeak = high ? 1.0f : 0.1f;
        engine.outputPeak = high ? 0.8f : 0.05f;
        engine.grPeakDb = high ? 10.0f : 5.0f;
        tickAndPaintDirty (content, image, scale, repainted);
    }
    state.counters["repaintsPerTick"] = benchmark::Counter (static_cast<double> (repainted),
                                                            benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_MeterTickMoving)->Arg (100)->Arg (160)->Unit (benchmark::kMicrosecond);

// Steady levels: the tick reads the meters and repaints nothing.
static void BM_MeterTickSteady (benchmark::State& state)
{
    EditorFixture fixture;
    auto& content = fixture.editor->getContent();
    auto& engine = fixture.processor->engine;
    juce::Image image (juce::Image::ARGB, 300, 300, true, juce::SoftwareImageType());
    int repainted = 0;

    for (int i = 0; i < 200; ++i) // settle the ballistics
    {
        engine.inputPeak = 0.5f;
        engine.outputPeak = 0.4f;
        engine.grPeakDb = 3.0f;
        content.refreshMeters();
    }

    for (auto _ : state)
    {
        engine.inputPeak = 0.5f;
        engine.outputPeak = 0.4f;
        engine.grPeakDb = 3.0f;
        tickAndPaintDirty (content, image, 1.0f, repainted);
    }
    state.counters["repaintsPerTick"] = benchmark::Counter (static_cast<double> (repainted),
                                                            benchmark::Counter::kAvgIterations);
}
BENCHMARK (BM_MeterTickSteady)->Unit (benchmark::kMicrosecond);
