/*
 * Builds the LV2 bundle's Turtle documents as strings, each opening with the same prefix table.
 * The manifest lists the plug-in, editor and preset URIs and points to the other documents, which
 * describe those same URIs, so both sides must take them from Lv2Identity and loop over the same
 * channel counts and programs. Port descriptions come from the processor's parameters in their own
 * order, with indices from PortLayout. The small helpers return fragments whose endings matter,
 * because plugin() joins them with its own separators. Writing the presets changes the processor's
 * current program, while the other documents leave it alone.
 */
#include "Description.h"

#include "Lv2Identity.h"
#include "PortLayout.h"
#include "common/ProductInfo.h"
#include "processor/SornProcessor.h"

#include <locale>
#include <sstream>

namespace
{
const char* const prefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

// Stereo and mono are separate plug-ins with their own URIs, so plug-ins and presets are written
// once for each count here. The entry point must offer a descriptor for each.
constexpr int channelCounts[] = { 2, 1 };

// The classic locale keeps the decimal separator a point whatever the global locale is, and nine
// significant digits are enough to tell any two floats apart. So 45 gives "45.0", while 0.5 and
// 1e-05 pass unchanged.
juce::String number (double value)
{
    std::ostringstream text;
    text.imbue (std::locale::classic());
    text.precision (9);
    text << value;
    auto s = juce::String (text.str());
    // Turtle reads a number without a point as an integer; hosts want decimals.
    if (! s.containsAnyOf (".eE"))
        s << ".0";
    return s;
}

// Backslashes are doubled first; in the other order, the backslash added before a quote would
// itself be doubled and the quote would end the string early.
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

juce::String uri (const juce::String& u) { return "<" + u + ">"; }

// LV2's unit for each setting that has one.
const char* unitOf (const juce::String& id)
{
    if (id == "makeup" || id == "output")
        return "units:db";
    if (id == "press" || id == "warmth" || id == "mix")
        return "units:pc";
    return nullptr;
}

// Turns a normalised value into the units the port carries. The clamp keeps the input within the 0
// to 1 that convertFrom0to1 expects.
float plainValue (const juce::RangedAudioParameter& p, float normalised)
{
    return p.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
}

juce::String scalePoint (const juce::String& label, float value)
{
    return "[ rdfs:label " + quoted (label) + " ; rdf:value " + number (value) + " ]";
}

// Returns the body of one port without its last semicolon, which plugin() adds when joining.
// Default, minimum and maximum are all in plain units, as the host writes them to the port, not
// normalised.
juce::String controlPort (const juce::RangedAudioParameter& p, uint32_t index)
{
    const auto& range = p.getNormalisableRange();
    juce::String t;
    t << "        a lv2:InputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << static_cast<int> (index) << " ;\n"
      << "        lv2:symbol " << quoted (p.getParameterID()) << " ;\n"
      << "        lv2:name " << quoted (p.getName (1024)) << " ;\n"
      << "        lv2:default " << number (plainValue (p, p.getDefaultValue())) << " ;\n"
      << "        lv2:minimum " << number (range.start) << " ;\n"
      << "        lv2:maximum " << number (range.end) << " ;\n";

    juce::StringArray points;
    // The order of these tests matters: choice and bool parameters also have a range with an
    // interval of 1, so the whole-step branch would catch them if it came first. A choice's port
    // value is its index, so three choices get the points 0, 1 and 2.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&p))
    {
        t << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
        for (int i = 0; i < choice->choices.size(); ++i)
            points.add (scalePoint (choice->choices[i], static_cast<float> (i)));
    }
    else if (dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr)
    {
        t << "        lv2:portProperty lv2:toggled ;\n";
    }
    else if (range.interval >= 1.0f)
    {
        // Whole steps, each with the name the editor shows for it.
        t << "        lv2:portProperty lv2:integer ;\n";
        // The end is included: a range of 0 to 3 in steps of 1 gives four points, and whole steps
        // add up exactly in a float. getText takes a normalised value, hence the conversion, while
        // the point itself keeps the plain one.
        for (float v = range.start; v <= range.end; v += range.interval)
            points.add (scalePoint (p.getText (p.convertTo0to1 (v), 1024), v));
    }

    if (auto* unit = unitOf (p.getParameterID()))
        t << "        units:unit " << unit << " ;\n";
    if (! points.isEmpty())
        t << "        lv2:scalePoint " << points.joinIntoString (" ,\n            ") << " ;\n";
    // Each property above ends in " ;" and a line break. The first trim removes the break,
    // dropLastCharacters the semicolon and the last trim the space, so "units:unit units:pc ;"
    // ends as "units:unit units:pc".
    return t.trimEnd().dropLastCharacters (1).trimEnd();
}

// The text stops inside the lv2:portProperty list, so extra can continue it after a comma, and a
// caller can append a semicolon and further properties. connectionOptional lets a host leave the
// port unconnected.
juce::String outputPort (uint32_t index, const char* symbol, const char* name, double minimum, double maximum,
                         const char* unit, const char* extra = nullptr)
{
    juce::String t;
    t << "        a lv2:OutputPort , lv2:ControlPort ;\n"
      << "        lv2:index " << static_cast<int> (index) << " ;\n"
      << "        lv2:symbol " << quoted (symbol) << " ;\n"
      << "        lv2:name " << quoted (name) << " ;\n"
      << "        lv2:minimum " << number (minimum) << " ;\n"
      << "        lv2:maximum " << number (maximum) << " ;\n"
      << "        units:unit " << unit << " ;\n"
      << "        lv2:portProperty lv2:connectionOptional" << (extra != nullptr ? juce::String (" , ") + extra : juce::String());
    return t;
}

// Stereo ports get the symbols in_l, in_r, out_l and out_r, mono ones plain in and out. With two
// channels, channel indexes the side tables and must be 0 or 1; with one it is not used.
juce::String audioPort (uint32_t index, bool input, int channel, int channels)
{
    static const char* const sides[] = { "l", "r" };
    static const char* const sideNames[] = { "L", "R" };
    const juce::String symbol = juce::String (input ? "in" : "out") + (channels == 1 ? juce::String() : juce::String ("_") + sides[channel]);
    const juce::String name = juce::String (input ? "In" : "Out") + (channels == 1 ? juce::String() : juce::String (" ") + sideNames[channel]);
    juce::String t;
    t << "        a lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
      << "        lv2:index " << static_cast<int> (index) << " ;\n"
      << "        lv2:symbol " << quoted (symbol) << " ;\n"
      << "        lv2:name " << quoted (name);
    return t;
}

// The position in this list becomes the control port's index. HostControls filters the same
// parameters in the same order, so a change to one must be made in the other, or ports would move
// the wrong parameters.
std::vector<juce::RangedAudioParameter*> rangedParameters (SornProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            result.push_back (ranged);
    return result;
}

juce::String plugin (SornProcessor& processor, const Description::Bundle& bundle, int channels)
{
    const auto parameters = rangedParameters (processor);
    const PortLayout layout (static_cast<int> (parameters.size()), channels);
    // LV2 has only a minor and a micro version, so the first token goes unused: "1.4.2" gives
    // minor 4 and micro 2. A missing token reads as an empty string and becomes 0.
    const auto version = juce::StringArray::fromTokens (bundle.version, ".", {});

    juce::StringArray ports;
    for (size_t i = 0; i < parameters.size(); ++i)
        ports.add (controlPort (*parameters[i], layout.control (static_cast<int> (i))));

    // This port has no parameter behind it, so it is written by hand. The lv2:enabled designation
    // lets a host tie its own bypass switch to it, with 1 meaning that the plug-in processes.
    ports.add ("        a lv2:InputPort , lv2:ControlPort ;\n"
               "        lv2:index " + juce::String (layout.enabled()) + " ;\n"
               "        lv2:symbol \"enabled\" ;\n"
               "        lv2:name \"Enabled\" ;\n"
               "        lv2:designation lv2:enabled ;\n"
               "        lv2:default 1.0 ;\n"
               "        lv2:minimum 0.0 ;\n"
               "        lv2:maximum 1.0 ;\n"
               "        lv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI");
    // The extra properties continue the list that outputPort() leaves open; the designation is a
    // property of its own and so needs the semicolon first.
    ports.add (outputPort (layout.latency(), "latency", "Latency", 0.0, 1024.0, "units:frame",
                           "lv2:reportsLatency , lv2:integer , pprop:notOnGUI")
               + " ;\n        lv2:designation lv2:latency");
    ports.add (outputPort (layout.inputPeak(), "input_peak", "Input peak", PortLayout::meterFloorDb, 6.0, "units:db"));
    ports.add (outputPort (layout.outputPeak(), "output_peak", "Output peak", PortLayout::meterFloorDb, 6.0, "units:db"));
    ports.add (outputPort (layout.gainReduction(), "gain_reduction", "Gain reduction", 0.0, 24.0, "units:db"));
    for (int c = 0; c < channels; ++c)
        ports.add (audioPort (layout.audioIn (c), true, c, channels));
    for (int c = 0; c < channels; ++c)
        ports.add (audioPort (layout.audioOut (c), false, c, channels));

    juce::String t;
    t << uri (Lv2Identity::pluginUri (channels)) << "\n"
      << "    a lv2:Plugin , lv2:CompressorPlugin ;\n"
      << "    doap:name " << quoted (juce::String (ProductInfo::name) + (channels == 1 ? " Mono" : "")) << " ;\n"
      << "    doap:license <https://www.gnu.org/licenses/gpl-3.0.html> ;\n"
      << "    doap:maintainer [ foaf:name " << quoted (ProductInfo::company) << " ; foaf:homepage <" << JucePlugin_ManufacturerWebsite << "> ] ;\n"
      << "    lv2:minorVersion " << version[1].getIntValue() << " ;\n"
      << "    lv2:microVersion " << version[2].getIntValue() << " ;\n"
      << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufsz:boundedBlockLength ;\n"
      << "    opts:supportedOption bufsz:maxBlockLength ;\n"
      << "    lv2:extensionData state:interface ;\n";
    // Without the editor this link is left out, as the manifest then declares no editor either.
    if (bundle.withEditor)
        t << "    ui:ui " << uri (Lv2Identity::uiUri) << " ;\n";
    // The separator closes one port's node and opens the next, while the text around the join
    // opens the first and closes the last. That is why the fragments must come without a trailing
    // semicolon.
    t << "    lv2:port [\n" << ports.joinIntoString (" ;\n    ] , [\n") << " ;\n    ] .\n";
    return t;
}
} // namespace

namespace Description
{
// Hosts read the manifest first and follow rdfs:seeAlso for the details, so the file names here
// must match those the files are written under. Only the number of programs is taken from the
// processor.
juce::String manifest (SornProcessor& processor, const Bundle& bundle)
{
    juce::String t (prefixes);
    for (const int channels : channelCounts)
        t << uri (Lv2Identity::pluginUri (channels)) << "\n"
          << "    a lv2:Plugin ;\n"
          << "    lv2:binary " << uri (bundle.binary) << " ;\n"
          << "    rdfs:seeAlso <plugins.ttl> .\n\n";

    if (bundle.withEditor)
        t << uri (Lv2Identity::uiUri) << "\n"
          << "    a ui:X11UI ;\n"
          << "    lv2:binary " << uri (bundle.binary) << " ;\n"
          << "    rdfs:seeAlso <ui.ttl> .\n\n";

    // Each program is announced once per channel count, as a preset applies to one plug-in URI: 10
    // programs would give 20 entries.
    const int count = processor.getNumPrograms();
    for (const int channels : channelCounts)
        for (int i = 0; i < count; ++i)
            t << uri (Lv2Identity::presetUri (channels, i)) << "\n"
              << "    a pset:Preset ;\n"
              << "    lv2:appliesTo " << uri (Lv2Identity::pluginUri (channels)) << " ;\n"
              << "    rdfs:seeAlso <presets.ttl> .\n\n";
    return t;
}

juce::String plugins (SornProcessor& processor, const Bundle& bundle)
{
    juce::String t (prefixes);
    for (const int channels : channelCounts)
        t << plugin (processor, bundle, channels) << "\n";
    return t;
}

// Each preset carries the port values it leaves (the settings presets
// touch, after a reset) and its program, which gives the processor its name.
juce::String presets (SornProcessor& processor)
{
    const auto parameters = rangedParameters (processor);
    juce::String t (prefixes);

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        // The values below are read back from the parameters, so the program must be applied
        // first. After the loop the processor stays on the last program.
        processor.setCurrentProgram (i);
        juce::StringArray values;
        // Excluded parameters are left out, so loading the preset in a host does not move their
        // ports.
        for (auto* p : parameters)
            if (! processor.presetManager.isExcluded (p->getParameterID()))
                values.add ("[ lv2:symbol " + quoted (p->getParameterID()) + " ; pset:value " + number (plainValue (*p, p->getValue())) + " ]");

        // Both plug-ins share the values gathered above; only the URIs differ. The state entry
        // stores i, the same index that setCurrentProgram took.
        for (const int channels : channelCounts)
            t << uri (Lv2Identity::presetUri (channels, i)) << "\n"
              << "    a pset:Preset ;\n"
              << "    lv2:appliesTo " << uri (Lv2Identity::pluginUri (channels)) << " ;\n"
              << "    rdfs:label " << quoted (processor.getProgramName (i)) << " ;\n"
              << "    lv2:port " << values.joinIntoString (" ,\n        ") << " ;\n"
              << "    state:state [ " << uri (Lv2Identity::programKey) << " \"" << i << "\"^^xsd:int ] .\n\n";
    }
    return t;
}

// Instance access means the editor works on the plug-in object directly and so must run in the
// host process that holds it. The idle interface is both required from the host and offered as
// extension data, since the host has to call it regularly.
juce::String editor()
{
    juce::String t (prefixes);
    t << uri (Lv2Identity::uiUri) << "\n"
      << "    a ui:X11UI ;\n"
      << "    lv2:requiredFeature ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
      << "    lv2:optionalFeature ui:resize , ui:touch ;\n"
      << "    lv2:extensionData ui:idleInterface , ui:resize .\n";
    return t;
}
} // namespace Description
