#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

// Tells a VST3 host the values a restored state gave the parameters.
//
// JUCE's VST3 wrapper keeps every change made off its message thread to
// report to the host at the next process call, and drops changes made while
// the state is restored. Ardour sends a session's program before its state:
// the program's values wait for the first block, reach the host after the
// restore, and Ardour pushes them back into the plug-in. So once a block has
// run after a restore, the restored values are set again from the message
// thread, where each one reaches the host directly.
class HostResync : private juce::Timer
{
public:
    struct Change
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float before = 0.0f, restored = 0.0f; // normalised
    };

    HostResync() = default;
    ~HostResync() override;

    // After a restore, from the thread that restored: the parameters it moved.
    void restored (std::vector<Change> changes);

    // A program or preset was chosen: nothing of the restore is to come back.
    void cancel();

    // Audio thread, every block: lock-free.
    void blockProcessed() noexcept
    {
        if (armed.load (std::memory_order_relaxed))
            processedSinceRestore.store (true, std::memory_order_release);
    }

    // Message thread: sets the restored values again once a block has run.
    // A parameter that is neither at its restored value nor back at the value
    // before the restore was moved since, by a user, and keeps its value.
    // Returns whether it has delivered (or had nothing to deliver).
    bool deliverIfDue();

private:
    void timerCallback() override;

    std::mutex lock;
    std::vector<Change> pending;
    std::atomic<bool> armed { false }, processedSinceRestore { false };

    JUCE_DECLARE_NON_COPYABLE (HostResync)
};
