// The plug-ins' entry point: index 0 is the stereo plug-in, 1 the mono one.
#include "Lv2Identity.h"
#include "Lv2Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cstring>

namespace
{
constexpr int blockLengthWithoutOptions = 512;

// The list ends with a null pointer, and a null list counts as empty. A null result can also mean
// that the feature is present but carries no data.
const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

// The largest block the host announces, when it gives one as an int or a long.
int maxBlockLength (const LV2_Feature* const* features, const LV2_URID_Map* mapFeature)
{
    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
    if (options == nullptr || mapFeature == nullptr)
        return blockLengthWithoutOptions;

    // Option keys and types are numbers that the host assigns to URIs, so they must be mapped
    // through this host before comparing.
    const auto& map = *mapFeature;
    const auto key = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map.map (map.handle, LV2_ATOM__Int);
    const auto longType = map.map (map.handle, LV2_ATOM__Long);

    // The list ends at the entry whose key and value are both zero; one of them alone does not
    // stop the loop.
    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        if (o->key != key || o->value == nullptr)
            continue;
        // Stays 0 when type and size do not match either integer form, so the range check below
        // skips the option.
        int64_t length = 0;
        if (o->type == intType && o->size == sizeof (int32_t))
            length = *static_cast<const int32_t*> (o->value);
        else if (o->type == longType && o->size == sizeof (int64_t))
            length = *static_cast<const int64_t*> (o->value);
        // Accepts 1 to 1048576 frames; anything else lets the search go on, and finally the
        // default applies.
        if (length > 0 && length <= (1 << 20))
            return static_cast<int> (length);
    }
    return blockLengthWithoutOptions;
}

// The C callback gets no channel count of its own, so each count has its own instantiation.
template <int Channels>
LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features)
{
    // lv2apply gives no features at all: without a URID map only the state is out of reach.
    const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (! (sampleRate > 0.0))
        return nullptr;
    return new Lv2Plugin (Channels, sampleRate, maxBlockLength (features, map), map);
}

Lv2Plugin& self (LV2_Handle h) { return *static_cast<Lv2Plugin*> (h); }

// The interface is static because the host keeps using the pointer after the call. The lambdas
// drop the flags and features, which save() and restore() do not take.
const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state {
        [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
        { return self (h).save (store, handle); },
        [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
        { return self (h).restore (retrieve, handle); }
    };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    return nullptr;
}

// Lambdas without captures convert to the plain function pointers LV2 expects. The uri pointer is
// stored as it is, so its text must outlive the descriptor. Cleanup deletes what instantiate()
// created with new.
template <int Channels>
constexpr LV2_Descriptor makeDescriptor (const char* uri)
{
    return { uri,
             instantiate<Channels>,
             [] (LV2_Handle h, uint32_t port, void* data) { self (h).connect (port, data); },
             [] (LV2_Handle h) { self (h).activate(); },
             [] (LV2_Handle h, uint32_t count) { self (h).run (count); },
             [] (LV2_Handle) {},
             [] (LV2_Handle h) { delete static_cast<Lv2Plugin*> (h); },
             extensionData };
}
} // namespace

// Hosts count up from 0 until they get null, so indices must stay without gaps. The descriptors
// are static, as hosts hold on to the pointers.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    static const LV2_Descriptor stereo = makeDescriptor<2> (Lv2Identity::stereoUri);
    static const LV2_Descriptor mono = makeDescriptor<1> (Lv2Identity::monoUri);

    switch (index)
    {
        case 0: return &stereo;
        case 1: return &mono;
        default: return nullptr;
    }
}
