#pragma once

#include "HostControls.h"
#include "MessageLoop.h"
#include "PortLayout.h"
#include "processor/SornProcessor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>


// One instance of the plug-in: SornProcessor behind LV2's ports, bypass,
// meters and state. The editor reaches it through instance-access.
class Lv2Plugin
{
public:
    Lv2Plugin (int channels, double sampleRate, int maxBlockLength, const LV2_URID_Map* map);
    ~Lv2Plugin();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t sampleCount) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    SornProcessor& getProcessor() noexcept { return processor; }
    const PortLayout& getLayout() const noexcept { return layout; }
    HostControls& getControls() noexcept { return controls; }

private:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::SharedResourcePointer<MessageLoop> messageLoop;

    SornProcessor processor;
    PortLayout layout;
    HostControls controls;
    double sampleRate;
    int maxBlockLength;

    const float* enabledPort = nullptr;
    float* latencyPort = nullptr;
    float* inputPeakPort = nullptr;
    float* outputPeakPort = nullptr;
    float* gainReductionPort = nullptr;
    std::array<const float*, 2> inputs {};
    std::array<float*, 2> outputs {};
    bool enabled = true;
    bool justActivated = true;

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;

    // 0 when the host maps no URIDs; the state is then out of reach.
    LV2_URID stateKey, programKey, atomString, atomInt;

    void prepare();

    JUCE_DECLARE_NON_COPYABLE (Lv2Plugin)
};
