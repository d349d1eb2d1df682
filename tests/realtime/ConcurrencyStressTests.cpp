#include "presets/PresetLibrary.h"
#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
// An audio thread runs the callback without pause while this (message)
// thread does everything the editor, the presets and the host do at the same
// time. Built alone under ThreadSanitizer, which then reports any data race.
class ConcurrencyStress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 256);
        audio = std::thread ([this] { runAudio(); });
    }

    void TearDown() override
    {
        stop = true;
        if (audio.joinable())
            audio.join();
    }

    void runAudio()
    {
        juce::AudioBuffer<float> buffer (2, 700);
        juce::MidiBuffer midi;
        juce::Random rng (11);
        int phase = 0;

        while (! stop.load())
        {
            // Host block sizes vary, some longer than prepared (sub-blocks).
            const int length = 1 + rng.nextInt (700);
            buffer.setSize (2, length, false, false, true);

            for (int i = 0; i < length; ++i, ++phase)
            {
                const float x = 0.7f * std::sin (0.02f * static_cast<float> (phase)) * ((phase / 9000) % 2 == 0 ? 1.0f : 0.02f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, -x);
            }

            if (blocks.load() % 7 == 3)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        nonFinite.fetch_add (1);

            blocks.fetch_add (1);
        }
    }

    SornProcessor processor;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, nonFinite { 0 };
    std::thread audio;
};

TEST_F (ConcurrencyStress, MessageThreadWorkWhileTheAudioThreadRuns)
{
    ASSERT_TRUE (processor.presetManager.savePreset ("Stress Take"));

    juce::Random rng (5);
    const auto& parameters = processor.getParameters();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    int actions = 0;
    float meterSum = 0.0f;

    while (std::chrono::steady_clock::now() < deadline)
    {
        switch (actions++ % 8)
        {
            case 0:
            case 1:
            {
                auto* p = parameters[rng.nextInt (parameters.size())];
                p->beginChangeGesture();
                p->setValueNotifyingHost (rng.nextFloat());
                p->endChangeGesture();
                break;
            }
            case 2: processor.setCurrentProgram (rng.nextInt (processor.getNumPrograms())); break;
            case 3: processor.presetManager.stepPreset (rng.nextBool() ? 1 : -1); break;
            case 4:
            {
                juce::MemoryBlock state;
                processor.getStateInformation (state);
                processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
                saved = state;
                break;
            }
            case 5:
                // Host automation with values that are not numbers.
                parameters[rng.nextInt (parameters.size())]->setValue (rng.nextBool() ? std::numeric_limits<float>::quiet_NaN()
                                                                                      : std::numeric_limits<float>::infinity());
                break;
            case 6:
                processor.presetManager.loadPresetFile (getPresetsFolder().getChildFile ("Stress Take.zemp"));
                break;
            default: break;
        }

        // The editor's meter timer.
        meterSum += processor.getMeters().getInputPeak() + processor.getMeters().getOutputPeak()
                  + processor.getMeters().takeGainReductionDb();
    }

    // Enough blocks ran to overlap with every kind of action.
    while (blocks.load() < 200)
        std::this_thread::yield();

    stop = true;
    audio.join();

    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_TRUE (std::isfinite (meterSum));
    EXPECT_GT (actions, 50);
    RecordProperty ("blocks", blocks.load());
    RecordProperty ("actions", actions);
}

// A host restores and saves the state on a thread of its own (as LV2 and VST3
// hosts do) while the message thread applies presets and the editor's timer
// shows the preset name.
TEST_F (ConcurrencyStress, HostStateThreadWhileTheEditorShowsThePresetName)
{
    auto& presets = processor.presetManager;
    juce::StringArray knownNames;
    for (const auto& preset : presets.factoryPresets)
        knownNames.add (preset.name);
    for (const auto& file : listUserPresets())
        knownNames.add (file.getFileNameWithoutExtension());

    // Two states under different names, so every restore changes the name.
    juce::MemoryBlock states[2];
    presets.applyFactoryPreset (7);
    processor.getStateInformation (states[0]);
    presets.applyFactoryPreset (8);
    processor.getStateInformation (states[1]);

    std::atomic<bool> hostDone { false };
    std::atomic<int> restores { 0 }, strangeSaves { 0 };

    std::thread host ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (3);
        for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
            if (xml == nullptr || ! knownNames.contains (xml->getStringAttribute ("preset")))
                strangeSaves.fetch_add (1);

            const auto& next = states[i % 2];
            processor.setStateInformation (next.getData(), static_cast<int> (next.getSize()));
            restores.fetch_add (1);
        }
        hostDone = true;
    });

    int ticks = 0, strangeNames = 0;
    for (; ! hostDone.load(); ++ticks)
    {
        // The editor's timer shows the name; now and then the user picks a preset.
        if (! knownNames.contains (presets.currentName.get()))
            ++strangeNames;

        if (ticks % 16 == 0)
            presets.applyFactoryPreset (ticks / 16 % static_cast<int> (presets.factoryPresets.size()));
        if (ticks % 64 == 0)
            presets.stepPreset (1);
    }
    host.join();

    EXPECT_EQ (strangeNames, 0);
    EXPECT_EQ (strangeSaves.load(), 0);
    EXPECT_GT (restores.load(), 20);
    EXPECT_GT (ticks, 20);
    RecordProperty ("restores", restores.load());
    RecordProperty ("ticks", ticks);
}
} // namespace
