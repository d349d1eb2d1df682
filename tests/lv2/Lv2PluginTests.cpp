#include "Lv2TestHost.h"

#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
std::vector<std::vector<float>> testSignal (int channels, int frames)
{
    std::vector<std::vector<float>> signal (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (frames)));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            signal[static_cast<size_t> (c)][static_cast<size_t> (i)] =
                0.6f * std::sin (0.03f * static_cast<float> (i) + static_cast<float> (c)) * ((i / 3000) % 2 == 0 ? 1.0f : 0.1f);
    return signal;
}

// The processor run directly over the whole signal, as the renderer runs it.
std::vector<std::vector<float>> processedDirectly (std::vector<std::vector<float>> signal, const std::map<std::string, float>& settings)
{
    SornProcessor processor;
    const auto set = signal.size() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    for (const auto& [id, value] : settings)
        PresetManager::setPlainValue (*processor.parameters.getParameter (id), value);
    const int frames = static_cast<int> (signal[0].size());
    processor.prepareToPlay (48000.0, frames);
    std::vector<float*> pointers;
    for (auto& c : signal)
        pointers.push_back (c.data());
    juce::AudioBuffer<float> buffer (pointers.data(), static_cast<int> (pointers.size()), frames);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return signal;
}

float largestDifference (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    float d = 0.0f;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            d = std::max (d, std::abs (a[c][i] - b[c][i]));
    return d;
}
} // namespace

// Host block lengths from empty to far above the announced 64, and settings
// the host sets after activating (as ffmpeg does): the sound is the processor's.
TEST (Lv2Plugin, AnyBlockLengthSoundsAsTheProcessorRunDirectly)
{
    for (const int channels : { 1, 2 })
    {
        auto signal = testSignal (channels, 12000);
        const auto expected = processedDirectly (signal, { { "press", 80.0f }, { "character", 2.0f }, { "warmth", 70.0f }, { "makeup", 3.0f } });

        Lv2TestHost host (channels, 64);
        host.set ("press", 80.0f);
        host.set ("character", 2.0f);
        host.set ("warmth", 70.0f);
        host.set ("makeup", 3.0f);
        const int lengths[] = { 0, 1, 64, 17, 0, 1000, 4096, 63, 65, 2 };
        int start = 0;
        for (size_t n = 0; start < 12000; ++n)
        {
            const int length = std::min (lengths[n % std::size (lengths)], 12000 - start);
            host.run (signal, start, length);
            start += length;
        }
        EXPECT_EQ (largestDifference (signal, expected), 0.0f) << channels << " channels";
        EXPECT_EQ (host.port (host.plugin->getLayout().latency()), 38.0f);
    }
}

// Hosts such as PipeWire's filter-chain neither clamp nor always give a
// default: a value out of range is clamped, one that is not finite keeps the
// last good one.
TEST (Lv2Plugin, ControlsAreClampedAndNonFiniteValuesKeepTheLastGoodOne)
{
    struct Case { const char* id; float port; float expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "press", 150.0f, 100.0f }, { "press", -3.0f, 0.0f }, { "press", 62.0f, 62.0f }, { "press", nan, 62.0f },
        { "press", inf, 62.0f }, { "press", -inf, 62.0f }, { "character", 7.0f, 2.0f }, { "character", 0.8f, 1.0f },
        { "tone", -9.0f, -5.0f }, { "tone", 2.4f, 2.0f }, { "output", nan, 0.0f }, { "hpf", 0.2f, 0.0f },
        { "hpf", 5.0f, 1.0f }, { "makeup", 1e30f, 24.0f },
    };
    Lv2TestHost host (2);
    auto signal = testSignal (2, 64);
    for (const auto& c : cases)
    {
        host.set (c.id, c.port);
        host.run (signal, 0, 16);
        EXPECT_EQ (host.parameter (c.id), c.expected) << c.id << " at " << c.port;
        EXPECT_EQ (host.plugin->getProcessor().parameters.getRawParameterValue (c.id)->load(), c.expected) << c.id;
    }
}

// A preset chosen in the editor, or a knob turned there, is not undone by a
// port the host left where it was; the next change of the port wins again.
TEST (Lv2Plugin, OnlyAPortThatChangedOverridesTheEditor)
{
    Lv2TestHost host (2);
    auto signal = testSignal (2, 64);
    host.set ("press", 70.0f);
    host.run (signal, 0, 32);
    EXPECT_EQ (host.parameter ("press"), 70.0f);

    auto& processor = host.plugin->getProcessor();
    processor.presetManager.applyFactoryPreset (7); // Brick Limit: press 55
    host.run (signal, 0, 32);
    host.run (signal, 32, 32);
    EXPECT_EQ (host.parameter ("press"), 55.0f);
    EXPECT_EQ (host.parameter ("character"), 2.0f);

    host.set ("press", 71.0f);
    host.run (signal, 0, 32);
    EXPECT_EQ (host.parameter ("press"), 71.0f);
    EXPECT_EQ (host.parameter ("character"), 2.0f);
}

// What the ports set reaches the saved state, with the preset name.
TEST (Lv2Plugin, StateCarriesPortValuesAndThePresetNameIntoANewInstance)
{
    Lv2TestHost host (2);
    auto signal = testSignal (2, 64);
    host.plugin->getProcessor().presetManager.applyFactoryPreset (3); // R&B Silk
    host.set ("output", -4.5f);
    host.set ("view", 2.0f);
    host.run (signal, 0, 64);
    const auto state = host.save();
    ASSERT_EQ (state.size(), 1u);
    ASSERT_EQ (state.begin()->first, "urn:karnworks:zem-sorn:StateString");

    // Ports as Ardour leaves them for a session of the JUCE-built bundle: the
    // defaults, and at hpf's index the value of that bundle's port there.
    Lv2TestHost other (2);
    other.set ("hpf", 0.0f);
    other.set ("press", 12.0f);
    EXPECT_EQ (other.restore (state), LV2_STATE_SUCCESS);
    EXPECT_EQ (other.parameter ("output"), -4.5f);
    EXPECT_EQ (other.parameter ("view"), 2.0f);
    EXPECT_EQ (other.parameter ("press"), 50.0f);
    EXPECT_EQ (other.parameter ("warmth"), 40.0f);
    EXPECT_EQ (other.plugin->getProcessor().presetManager.currentName.get(), "R&B Silk");

    // The restored values stay although the host's ports hold others, until
    // the host moves one.
    other.run (signal, 0, 64);
    EXPECT_EQ (other.parameter ("output"), -4.5f);
    EXPECT_EQ (other.parameter ("press"), 50.0f);
    EXPECT_EQ (other.parameter ("hpf"), 1.0f);
    other.set ("press", 13.0f);
    other.run (signal, 0, 64);
    EXPECT_EQ (other.parameter ("press"), 13.0f);
}

// State as the JUCE-built bundle stored it: the processor's block in base64.
TEST (Lv2Plugin, RestoresTheStateTheJuceBuiltBundleSaved)
{
    SornProcessor saved;
    saved.presetManager.applyFactoryPreset (8);
    PresetManager::setPlainValue (*saved.parameters.getParameter ("mix"), 33.0f);
    juce::MemoryBlock block;
    saved.getStateInformation (block);

    Lv2TestHost host (1);
    EXPECT_EQ (host.restore ({ { "urn:karnworks:zem-sorn:StateString", block.toBase64Encoding().toStdString() + '\0' } }), LV2_STATE_SUCCESS);
    EXPECT_EQ (host.parameter ("mix"), 33.0f);
    EXPECT_EQ (host.parameter ("press"), 85.0f);
    EXPECT_EQ (host.plugin->getProcessor().presetManager.currentName.get(), "Parallel Crush");

    // Not base64 or no state at all: nothing changes.
    EXPECT_NE (host.restore ({ { "urn:karnworks:zem-sorn:StateString", "%%%" } }), LV2_STATE_SUCCESS);
    EXPECT_EQ (host.restore ({}), LV2_STATE_ERR_NO_PROPERTY);
    EXPECT_EQ (host.parameter ("mix"), 33.0f);
}

// A factory preset as hosts load it from the bundle names its program.
TEST (Lv2Plugin, APresetsProgramAppliesItAndItsName)
{
    Lv2TestHost host (2);
    host.plugin->getProcessor().parameters.getParameter ("hpf")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (host.restore ({ { "urn:karnworks:zem-sorn:Program", "6" } }), LV2_STATE_SUCCESS);
    EXPECT_EQ (host.parameter ("press"), 62.0f);
    EXPECT_EQ (host.parameter ("hpf"), 1.0f);
    EXPECT_EQ (host.plugin->getProcessor().presetManager.currentName.get(), "Punchy Trap");
}

// lv2apply gives no features: the plug-in runs, only its state is out of reach.
TEST (Lv2Plugin, RunsWithoutAUridMap)
{
    Lv2TestHost host (2, 64, false);
    auto signal = testSignal (2, 256);
    const auto expected = processedDirectly (signal, {});
    host.run (signal, 0, 256);
    EXPECT_EQ (largestDifference (signal, expected), 0.0f);
    EXPECT_TRUE (host.save().empty());
}

// The host's bypass: the input delayed by the latency once the fade is over,
// and the meters report levels in dB.
TEST (Lv2Plugin, BypassIsTheDelayedInputAndMetersReadInDecibels)
{
    Lv2TestHost host (2, 256);
    auto& layout = host.plugin->getLayout();
    host.set ("press", 100.0f);
    auto signal = testSignal (2, 4096);
    const auto input = signal;
    host.run (signal, 0, 256);
    EXPECT_GT (host.port (layout.gainReduction()), 3.0f);
    EXPECT_NEAR (host.port (layout.inputPeak()), 20.0f * std::log10 (0.6f), 0.1f);
    EXPECT_GT (host.port (layout.outputPeak()), -60.0f);

    host.port (layout.enabled()) = 0.0f;
    for (int start = 256; start < 4096; start += 256)
        host.run (signal, start, 256);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 2048; i < 4096; ++i)
            ASSERT_EQ (signal[c][i], input[c][i - 38]) << c << " " << i;

    // Silence reads as the meters' floor.
    for (int i = 0; i < 4; ++i)
    {
        std::vector<std::vector<float>> silence (2, std::vector<float> (256, 0.0f));
        host.run (silence, 0, 256);
    }
    EXPECT_EQ (host.port (layout.inputPeak()), -60.0f);
}

// The values the host's ports set reach the parameters' listeners and the
// parameter tree once the message side completes them.
TEST (Lv2Plugin, HostWritesReachListenersAndTheTree)
{
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { last = v; ++calls; }
        void parameterGestureChanged (int, bool) override {}
        float last = -1.0f;
        int calls = 0;
    } listener;

    Lv2TestHost host (2);
    auto* press = host.plugin->getProcessor().parameters.getParameter ("press");
    press->addListener (&listener);
    host.set ("press", 90.0f);
    auto signal = testSignal (2, 64);
    host.run (signal, 0, 64);
    EXPECT_EQ (listener.calls, 0);
    EXPECT_TRUE (host.plugin->getControls().completeHostWrites());
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FLOAT_EQ (listener.last, 0.9f);
    EXPECT_FALSE (host.plugin->getControls().completeHostWrites());
    const auto tree = host.plugin->getProcessor().parameters.copyState();
    EXPECT_EQ (static_cast<float> (tree.getChildWithProperty ("id", "press").getProperty ("value")), 90.0f);
    press->removeListener (&listener);
}

// A state the JUCE-built LV2 saved (restored into it, then saved by it through
// lilv): "Parallel Crush" with mix 33 %, output -4.5 dB and the OUT view.
TEST (Lv2Plugin, ReopensAStateSavedByTheJuceBuiltBundle)
{
    const auto fixture = juce::File (ZEM_SOURCE_DIR).getChildFile ("tests/lv2/fixtures/juce-lv2-state.ttl").loadFileAsString();
    const auto key = juce::String ("<urn:karnworks:zem-sorn:StateString> \"");
    ASSERT_TRUE (fixture.contains (key));
    const auto value = fixture.fromFirstOccurrenceOf (key, false, false).upToFirstOccurrenceOf ("\"", false, false);

    Lv2TestHost host (2);
    ASSERT_EQ (host.restore ({ { "urn:karnworks:zem-sorn:StateString", value.toStdString() } }), LV2_STATE_SUCCESS);
    EXPECT_EQ (host.plugin->getProcessor().presetManager.currentName.get(), "Parallel Crush");
    const std::pair<const char*, float> expected[] = { { "press", 85.0f }, { "makeup", 5.0f }, { "character", 1.0f },
                                                       { "warmth", 50.0f }, { "tone", 1.0f }, { "mix", 33.0f },
                                                       { "output", -4.5f }, { "hpf", 1.0f }, { "view", 2.0f } };
    for (const auto& [id, v] : expected)
        EXPECT_EQ (host.parameter (id), v) << id;
}
