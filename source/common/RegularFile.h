#pragma once

#include <juce_core/juce_core.h>

// Settings and preset files come from places anyone can put anything in: a
// FIFO would block the reader for ever and a link to /dev/zero would fill the
// memory. Every such file is read through here.
namespace RegularFile
{
// Settings files hold a word or a number; presets and states well under this.
inline constexpr juce::int64 settingsMaxBytes = 4 * 1024;

struct Contents
{
    enum class Status
    {
        ok,
        missing,
        folder,
        notRegular, // a device, FIFO or socket
        tooLarge,
        unreadable
    };

    Status status = Status::missing;
    juce::MemoryBlock bytes; // the whole file when status is ok

    bool ok() const noexcept { return status == Status::ok; }
};

// Opens without waiting on a FIFO, takes only a regular file (after links) of
// at most maxBytes, and reads it whole.
Contents read (const juce::File& file, juce::int64 maxBytes);

// True when the path names a regular file (after links); never opens it.
bool isRegular (const juce::File& file);

// A short reason for a status that is not ok ("is a folder").
juce::String describe (Contents::Status status);
} // namespace RegularFile
