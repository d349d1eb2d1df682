#include "FuzzChecks.h"

#if ZEM_FUZZ_LV2
 #include "Lv2Plugin.h"

 #include <lv2/atom/atom.h>

 #include <cmath>
 #include <cstring>
 #include <string>
 #include <vector>

namespace fuzzchecks
{
namespace
{
// An instance with a URID map of its own and a block's worth of ports. One
// per input: a living instance runs JUCE's message loop on a thread of its
// own, which must not outlast the check.
struct Lv2Rig
{
    std::vector<std::string> uris;
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle h, const char* uri) -> LV2_URID
                       {
                           auto& all = static_cast<Lv2Rig*> (h)->uris;
                           for (size_t i = 0; i < all.size(); ++i)
                               if (all[i] == uri)
                                   return static_cast<LV2_URID> (i + 1);
                           all.emplace_back (uri);
                           return static_cast<LV2_URID> (all.size());
                       } };
    Lv2Plugin plugin { 2, 48000.0, 64, &map };
    std::vector<float> controls = std::vector<float> (plugin.getLayout().getNumParameters(), 0.0f);
    std::vector<float> extra = std::vector<float> (5, 1.0f);
    std::vector<float> audio = std::vector<float> (4 * 96, 0.25f);
    std::string text;

    Lv2Rig()
    {
        const auto& layout = plugin.getLayout();
        for (uint32_t i = 0; i < layout.getNumParameters(); ++i)
            plugin.connect (layout.control (static_cast<int> (i)), &controls[i]);
        for (uint32_t i = 0; i < 5; ++i)
            plugin.connect (layout.enabled() + i, &extra[i]);
        for (int c = 0; c < 2; ++c)
        {
            plugin.connect (layout.audioIn (c), &audio[static_cast<size_t> (c) * 96]);
            plugin.connect (layout.audioOut (c), &audio[static_cast<size_t> (2 + c) * 96]);
        }
        plugin.activate();
    }
};
} // namespace

juce::String lv2Instance (const std::uint8_t* data, std::size_t size)
{
    Lv2Rig rig;
    auto& processor = rig.plugin.getProcessor();

    // The first bytes are the control ports' values, bit for bit (NaN,
    // infinities and values far out of range included); the rest is the
    // state string a host hands back.
    const size_t controlBytes = std::min (size, rig.controls.size() * sizeof (float));
    std::memcpy (rig.controls.data(), data, controlBytes);
    rig.text.assign (reinterpret_cast<const char*> (data) + controlBytes, size - controlBytes);

    rig.plugin.restore (
        [] (LV2_State_Handle h, uint32_t key, size_t* length, uint32_t* type, uint32_t* flags) -> const void*
        {
            auto& r = *static_cast<Lv2Rig*> (h);
            if (r.uris[key - 1].find ("StateString") == std::string::npos)
                return nullptr;
            *length = r.text.size();
            *type = r.map.map (r.map.handle, LV2_ATOM__String);
            *flags = 0;
            return r.text.data();
        },
        &rig);

    rig.plugin.run (96);
    for (size_t i = 2 * 96; i < rig.audio.size(); ++i)
        if (! std::isfinite (rig.audio[i]))
            return "the output is not finite";

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const float raw = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite (raw) || raw < range.start || raw > range.end)
            return ranged->getParameterID() + " is " + juce::String (raw) + ", out of its range";
    }
    return {};
}
} // namespace fuzzchecks
#endif
