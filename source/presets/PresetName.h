#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// The current preset's name, handed between the threads that set and show it:
// the message thread (preset actions, the editor's timer), a host's own state
// thread, and in the LV2 build JUCE's message thread beside the host's. A
// juce::String copied while another thread assigns it can be freed under the
// copy, so both go through a lock. The audio thread never touches the name.
class PresetName
{
public:
    explicit PresetName (juce::String initial) : name (std::move (initial)) {}

    juce::String get() const
    {
        const std::scoped_lock lock (mutex);
        return name;
    }

    void set (juce::String newName)
    {
        {
            const std::scoped_lock lock (mutex);
            std::swap (name, newName);
        }
        // The old text is released here, outside the lock.
    }

private:
    mutable std::mutex mutex;
    juce::String name;
};
