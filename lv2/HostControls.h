#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

// The host's control ports, one per parameter. A port's value reaches the
// parameter only when the port changed since the last block: an editor or a
// preset that moved the parameter meanwhile is not undone by a stale port.
// Out-of-range values are clamped; a value that is not finite keeps the last
// good one. On the audio thread nothing allocates or locks: the parameter and
// the value the processor reads are atomics, and what else a parameter change
// does (listeners, the saved tree) is completed later, off the audio thread.
class HostControls
{
public:
    explicit HostControls (juce::AudioProcessorValueTreeState& tree);

    int size() const noexcept { return static_cast<int> (controls.size()); }

    void connect (int index, const float* port) noexcept;

    // Audio thread: takes every port that changed since the last call.
    void apply() noexcept;

    // After a restored state: whatever the ports hold at the next block (a
    // session of an older bundle leaves them at defaults, or at the values of
    // that bundle's ports at the same indices) is not a change; the state's
    // values stay until the host moves a port.
    void takePortsAsSeen() noexcept { portsFollowState.store (true, std::memory_order_release); }

    // Off the audio thread: tells the parameters' listeners and the saved
    // tree about the values apply() set. Returns true when there were any.
    bool completeHostWrites();

private:
    struct Control
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* raw = nullptr;   // what the processor reads
        const float* port = nullptr;
        float lastSeen = 0.0f;               // the port's value at the last block, bit for bit
        float minimum = 0.0f, maximum = 1.0f;
        std::atomic<bool> pending { false };
    };

    juce::AudioProcessorValueTreeState& parameters;
    std::vector<std::unique_ptr<Control>> controls;
    std::atomic<bool> anyPending { false };
    std::atomic<bool> portsFollowState { false };
};
