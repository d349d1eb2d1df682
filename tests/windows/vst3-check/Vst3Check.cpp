// Loads the VST3 plug-in the way a Windows host does: the DLL, its factory,
// the audio component, then one block of audio through it.
//
//   zem_vst3_check <path to the module inside ZEM-SORN.vst3>

#include <windows.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr int32 blockSize = 512;

// The returned 1 is passed up unchanged through checkComponent and checkModule to main, where it
// becomes the exit code.
int fail (const char* what)
{
    std::printf ("vst3 check: %s\n", what);
    return 1;
}

// Releases a COM-style interface when it goes out of scope.
template <typename T>
struct Ref
{
    // A plain pointer, so that createInstance and queryInterface can store into it through its
    // address. It holds one reference, which the destructor gives back; a copied Ref would release
    // it twice.
    T* ptr = nullptr;
    ~Ref()
    {
        if (ptr != nullptr)
            ptr->release();
    }
};

// Takes one class through the VST3 life cycle: create, initialise, set up, activate, process, then
// the same steps undone in reverse. The order is part of the VST3 contract, so new calls have to
// go in at the matching stage.
int checkComponent (IPluginFactory& factory, const PClassInfo& info)
{
    Ref<Vst::IComponent> component;
    if (factory.createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component.ptr)) != kResultOk
        || component.ptr == nullptr)
        return fail ("no audio component");

    if (component.ptr->initialize (nullptr) != kResultOk)
        return fail ("component did not initialise");

    const int32 inputs = component.ptr->getBusCount (Vst::kAudio, Vst::kInput);
    const int32 outputs = component.ptr->getBusCount (Vst::kAudio, Vst::kOutput);
    std::printf ("vst3 check: %d audio input bus(es), %d audio output bus(es)\n", inputs, outputs);
    // The process data below describes exactly one bus in each direction, so other layouts stop
    // here.
    if (inputs != 1 || outputs != 1)
        return fail ("expected one input and one output bus");

    // A successful queryInterface adds a reference of its own, hence a second Ref. Being declared
    // later, it is released before the component's.
    Ref<Vst::IAudioProcessor> processor;
    if (component.ptr->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor.ptr)) != kResultOk
        || processor.ptr == nullptr)
        return fail ("no audio processor interface");

    // Has to come before setActive. The third value is the largest block the plug-in must expect,
    // and the process calls below use just that size.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    if (processor.ptr->setupProcessing (setup) != kResultOk)
        return fail ("setupProcessing refused");

    // Hosts switch on the buses they use; JUCE leaves inactive ones silent.
    component.ptr->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component.ptr->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    // Processing may be switched on only in the active state, so setActive comes first.
    component.ptr->setActive (true);
    processor.ptr->setProcessing (true);
    std::printf ("vst3 check: latency %u samples\n", processor.ptr->getLatencySamples());

    std::vector<float> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
    // 0.05 radians per sample is about 382 Hz at 48 kHz, so one block holds about four periods,
    // with a peak of 0.5.
    for (int32 i = 0; i < blockSize; ++i)
        inL[static_cast<size_t> (i)] = inR[static_cast<size_t> (i)] = 0.5f * std::sin (0.05f * static_cast<float> (i));

    float* inChannels[] = { inL.data(), inR.data() };
    float* outChannels[] = { outL.data(), outR.data() };
    Vst::AudioBusBuffers inBus, outBus;
    // Must match the two pointers in each channel array, since the plug-in indexes the arrays by
    // this count.
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = inChannels;
    outBus.channelBuffers32 = outChannels;

    // Holds only pointers to the locals above, which must outlive the process calls. Parameter
    // changes and events stay null.
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;

    // The compressor's latency delays the tone: look at a few blocks.
    float peak = 0.0f;
    // Needs a flag of its own: std::max (peak, NaN) returns peak, so a NaN would leave the peak
    // looking normal.
    bool finite = true;
    // Four blocks give 2048 samples, so a latency below that still lets some of the tone through.
    // The same input block is sent each time; the phase jump between blocks does not matter to a
    // check of peak and finiteness.
    for (int block = 0; block < 4; ++block)
    {
        data.numSamples = blockSize;
        if (processor.ptr->process (data) != kResultOk)
            return fail ("process failed");
        for (int32 i = 0; i < blockSize; ++i)
            for (const float v : { outL[static_cast<size_t> (i)], outR[static_cast<size_t> (i)] })
            {
                finite = finite && std::isfinite (v);
                peak = std::max (peak, std::abs (v));
            }
    }

    // Undoes the start-up in reverse. terminate has to come before the last references go, which
    // the Refs drop on return.
    processor.ptr->setProcessing (false);
    component.ptr->setActive (false);
    component.ptr->terminate();

    std::printf ("vst3 check: output peak %.4f\n", static_cast<double> (peak));
    if (! finite)
        return fail ("output is not finite");
    if (peak < 0.01f)
        return fail ("output is silent");
    return 0;
}

int checkModule (HMODULE module)
{
    using GetFactory = IPluginFactory* (PLUGIN_API*) ();
    const auto getFactory = reinterpret_cast<GetFactory> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
    if (getFactory == nullptr)
        return fail ("no GetPluginFactory export");

    // The factory's code lives in the DLL. This Ref ends with the function, before main unloads
    // the module.
    Ref<IPluginFactory> factory;
    factory.ptr = getFactory();
    if (factory.ptr == nullptr)
        return fail ("no factory");

    PFactoryInfo factoryInfo;
    factory.ptr->getFactoryInfo (&factoryInfo);
    std::printf ("vst3 check: vendor \"%s\", %d classes\n", factoryInfo.vendor, factory.ptr->countClasses());

    for (int32 i = 0; i < factory.ptr->countClasses(); ++i)
    {
        PClassInfo info;
        // A module can list other classes too, such as an edit controller. The first audio effect
        // found decides the result.
        if (factory.ptr->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::printf ("vst3 check: audio module \"%s\"\n", info.name);
            return checkComponent (*factory.ptr, info);
        }
    }

    return fail ("no audio module class");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return fail ("usage: zem_vst3_check <plug-in module>");

    const HMODULE module = LoadLibraryA (argv[1]);
    if (module == nullptr)
        return fail ("the DLL did not load");

    using EntryPoint = bool (*) ();
    // Both entry points are optional for a VST3 module, so a null pointer just means there is
    // nothing to call.
    const auto initDll = reinterpret_cast<EntryPoint> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    const auto exitDll = reinterpret_cast<EntryPoint> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));

    if (initDll != nullptr && ! initDll())
        return fail ("InitDll failed");

    // All interfaces obtained in there are released by the time it returns, so ExitDll and
    // FreeLibrary run with no references held here.
    const int result = checkModule (module);

    if (exitDll != nullptr)
        exitDll();
    FreeLibrary (module);
    return result;
}
