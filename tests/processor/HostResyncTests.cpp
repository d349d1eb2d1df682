#include "processor/HostResync.h"
#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// What a host hears from the processor: parameter index -> last value.
struct HostEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, float> heard;
};

struct Fixture
{
    Fixture() { processor.addListener (&ear); }
    ~Fixture() { processor.removeListener (&ear); }

    juce::RangedAudioParameter& param (const char* id) { return *processor.parameters.getParameter (id); }

    SornProcessor processor;
    HostEar ear;
    HostResync resync;
};
} // namespace

// Before a block has run, the wrapper may still owe the host older values;
// after it, the restored ones reach the host, pushed-back values included.
TEST (HostResync, TellsTheHostOnceABlockHasRun)
{
    Fixture f;
    auto& press = f.param ("press");
    auto& mix = f.param ("mix");
    press.setValue (0.7f);
    mix.setValue (0.45f);
    f.resync.restored ({ { &press, 0.55f, 0.7f }, { &mix, 1.0f, 0.45f } });

    EXPECT_FALSE (f.resync.deliverIfDue());
    EXPECT_TRUE (f.ear.heard.empty());

    press.setValue (0.55f); // the host pushes the value it was told before the restore
    f.resync.blockProcessed();
    EXPECT_TRUE (f.resync.deliverIfDue());

    EXPECT_FLOAT_EQ (press.getValue(), 0.7f);
    ASSERT_EQ (f.ear.heard.count (press.getParameterIndex()), 1u);
    EXPECT_FLOAT_EQ (f.ear.heard[press.getParameterIndex()], 0.7f);
    EXPECT_FLOAT_EQ (f.ear.heard[mix.getParameterIndex()], 0.45f);

    f.ear.heard.clear();
    f.resync.blockProcessed();
    EXPECT_TRUE (f.resync.deliverIfDue());
    EXPECT_TRUE (f.ear.heard.empty()) << "delivered once only";
}

TEST (HostResync, KeepsWhatAUserSetAndWhatAPresetReplaced)
{
    Fixture f;
    auto& press = f.param ("press");
    auto& warmth = f.param ("warmth");
    f.resync.restored ({ { &press, 0.55f, 0.7f }, { &warmth, 0.1f, 0.3f } });
    press.setValue (0.9f); // a user's move after the restore
    warmth.setValue (0.3f);
    f.resync.blockProcessed();
    f.resync.deliverIfDue();
    EXPECT_FLOAT_EQ (press.getValue(), 0.9f);
    EXPECT_EQ (f.ear.heard.count (press.getParameterIndex()), 0u);
    EXPECT_EQ (f.ear.heard.count (warmth.getParameterIndex()), 1u);

    f.ear.heard.clear();
    f.resync.restored ({ { &press, 0.55f, 0.7f } });
    f.resync.cancel();
    f.resync.blockProcessed();
    EXPECT_TRUE (f.resync.deliverIfDue());
    EXPECT_TRUE (f.ear.heard.empty());
}
