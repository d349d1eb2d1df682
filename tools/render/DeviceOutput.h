#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// An output that names a character device (/dev/null, /dev/full, a terminal)
// is written in place, every write checked. juce::FileOutputStream cannot do
// this: its flush calls fsync, which a device refuses with "Invalid argument".
class DeviceOutputStream final : public juce::OutputStream
{
public:
    explicit DeviceOutputStream (const juce::File& device);
    ~DeviceOutputStream() override;

    bool openedOk() const noexcept { return fd >= 0; }
    const juce::Result& getStatus() const noexcept { return status; }

    bool write (const void* data, size_t numBytes) override;
    void flush() override {}
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    int fd = -1;
    juce::int64 position = 0;
    juce::Result status = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE (DeviceOutputStream)
};

// True for a character device: the only kind of file besides a regular one
// that may be named as an output.
bool isCharacterDevice (const juce::File& file);
} // namespace render
