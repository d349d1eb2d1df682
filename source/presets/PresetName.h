#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// The current preset's name, handed between the threads that set and show it:
// the message thread (preset actions, the editor's timer), a host's own state
// thread, and in the LV2 build JUCE's message thread beside the host's. A
// juce::String copied while another thread assigns it can be freed under the
// copy, so both go through a lock. The audio thread never touches the name.
//
// Beside the name it keeps the user file the preset came from, when it came
// from one: two files can carry one name (a factory name, or "Lead.zemp" beside
// "Lead.ZEMP"), and only the file tells which of them is loaded. Every change
// counts up a generation, so a reader can tell that the name was set again.
class PresetName
{
public:
    explicit PresetName (juce::String initial) : name (std::move (initial)) {}

    struct Current
    {
        juce::String name;
        juce::File file; // the user file loaded or saved under the name; none otherwise
        juce::uint64 generation = 0;
    };

    juce::String get() const
    {
        const std::scoped_lock lock (mutex);
        return name;
    }

    Current getCurrent() const
    {
        const std::scoped_lock lock (mutex);
        return { name, file, generation };
    }

    // A name that comes from no file of its own (a factory preset, a restored state).
    // Returns the new generation.
    juce::uint64 set (juce::String newName) { return set (std::move (newName), {}); }

    juce::uint64 set (juce::String newName, juce::File newFile)
    {
        juce::uint64 now = 0;
        {
            const std::scoped_lock lock (mutex);
            std::swap (name, newName);
            std::swap (file, newFile);
            now = ++generation;
        }
        // The old text is released here, outside the lock.
        return now;
    }

private:
    mutable std::mutex mutex;
    juce::String name;
    juce::File file;
    juce::uint64 generation = 1;
};
