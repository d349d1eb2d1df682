#pragma once

#include <cstdint>

// Where each port sits: one control input per parameter in parameter order,
// then the bypass, the latency and the three meters, then the audio ports.
class PortLayout
{
public:
    PortLayout (int parameterCount, int channelCount) noexcept
        : parameters (static_cast<uint32_t> (parameterCount)), channels (static_cast<uint32_t> (channelCount)) {}

    uint32_t getNumParameters() const noexcept { return parameters; }
    int getNumChannels() const noexcept { return static_cast<int> (channels); }

    uint32_t control (int parameterIndex) const noexcept { return static_cast<uint32_t> (parameterIndex); }
    uint32_t enabled() const noexcept { return parameters; }
    uint32_t latency() const noexcept { return parameters + 1; }
    uint32_t inputPeak() const noexcept { return parameters + 2; }
    uint32_t outputPeak() const noexcept { return parameters + 3; }
    uint32_t gainReduction() const noexcept { return parameters + 4; }
    uint32_t audioIn (int channel) const noexcept { return parameters + 5 + static_cast<uint32_t> (channel); }
    uint32_t audioOut (int channel) const noexcept { return parameters + 5 + channels + static_cast<uint32_t> (channel); }
    uint32_t size() const noexcept { return parameters + 5 + 2 * channels; }

    bool isControl (uint32_t port) const noexcept { return port < parameters; }

    // The meters' floor: what silence reads as, in dB.
    static constexpr float meterFloorDb = -60.0f;

private:
    uint32_t parameters;
    uint32_t channels;
};
