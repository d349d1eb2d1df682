/*
 * Feeds Turtle text to the mending function and compares the result with text assembled by hand.
 * The input is put together from parameter statements and one plug-in statement, and the expected
 * text comes from the same pieces by targeted replacements, so whatever is not replaced must come
 * back byte for byte. Mending stretches scale points to the parameter's range, adds the plug-in
 * class and sets the versions. Text that lacks what this needs gives an empty result.
 */
#if defined(ZEM_LV2_DESCRIPTION)

#include "Lv2Description.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The URI must equal the subject in pluginStatement(), or mend() refuses the text. The 2 and 5 are
// the minor and micro versions that ourVersions spells out.
const lv2description::Plugin plugin { "urn:karnworks:zem-sorn", "lv2:CompressorPlugin", 2, 5 };

// Statements as JUCE 7.0.5's LV2 helper writes them.
const std::string choice = "plug:character\n"
                           "\ta lv2:Parameter ;\n"
                           "\trdfs:label \"Character\" ;\n"
                           "\trdfs:range atom:Float ;\n"
                           "\tlv2:default 0 ;\n"
                           "\tlv2:minimum 0 ;\n"
                           "\tlv2:maximum 2\t ;\n"
                           "\tlv2:portProperty lv2:enumeration ;\n"
                           "\tlv2:scalePoint [\n"
                           "\t\trdfs:label \"SMOOTH\" ;\n"
                           "\t\trdf:value 0 ;\n"
                           "\t], [\n"
                           "\t\trdfs:label \"PUNCH\" ;\n"
                           "\t\trdf:value 0.5 ;\n"
                           "\t], [\n"
                           "\t\trdfs:label \"LIMIT\" ;\n"
                           "\t\trdf:value 1 ;\n"
                           "\t] .\n\n";

// Its scale points, 0 and 1, already match the range 0 to 1, so the expected text holds this
// statement unchanged.
const std::string toggle = "plug:hpf\n"
                           "\ta lv2:Parameter ;\n"
                           "\tlv2:minimum 0 ;\n"
                           "\tlv2:maximum 1\t ;\n"
                           "\tlv2:portProperty lv2:enumeration , lv2:toggled ;\n"
                           "\tlv2:scalePoint [\n"
                           "\t\trdfs:label \"Off\" ;\n"
                           "\t\trdf:value 0 ;\n"
                           "\t], [\n"
                           "\t\trdfs:label \"On\" ;\n"
                           "\t\trdf:value 1 ;\n"
                           "\t] .\n\n";

// Has a range but no scale points, and must pass through untouched.
const std::string continuous = "plug:press\n"
                               "\ta lv2:Parameter ;\n"
                               "\tlv2:minimum 0 ;\n"
                               "\tlv2:maximum 100 .\n\n";

// The version lines go in right after the name; an empty string leaves them out. The nested
// maintainer and port blocks have type lines of their own, which must not receive the plug-in
// class.
std::string pluginStatement (const std::string& versions)
{
    return "<urn:karnworks:zem-sorn>\n"
           "\tui:ui <urn:karnworks:zem-sorn:UI> ;\n"
           "\ta lv2:Plugin ;\n"
           "\tdoap:name \"ZEM-SORN\" ;\n"
         + versions
         + "\tdoap:maintainer [\n"
           "\t\ta foaf:Person ;\n"
           "\t] ;\n"
           "\tlv2:port [\n"
           "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
           "\t] .\n";
}

// Changes the first match only, in its own copy of the text. A missing match is reported as a
// failure and the text comes back as it was, so a stale pattern cannot go unnoticed.
std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find (from);
    EXPECT_NE (at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace (at, from.size(), to);
}

// These strings are built at start-up in the order they are written, so the pieces must stand
// above the texts that join them.
const std::string juceVersions = "\tlv2:minorVersion 0 ;\n\tlv2:microVersion 0 ;\n";
const std::string ourVersions = "\tlv2:minorVersion 2 ;\n\tlv2:microVersion 5 ;\n";
const std::string juceText = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n" + choice + toggle + continuous + pluginStatement (juceVersions);
// The choice runs from 0 to 2, so its points 0, 0.5 and 1 become 0, 1 and 2. After the inner
// replacement two points read 1; the closing "] ." in the outer pattern picks the last one.
const std::string mendedText = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n\n"
                             + replaced (replaced (choice, "rdf:value 0.5", "rdf:value 1"), "rdf:value 1 ;\n\t] .", "rdf:value 2 ;\n\t] .")
                             + toggle + continuous
                             + replaced (pluginStatement (ourVersions), "\ta lv2:Plugin ;", "\ta lv2:Plugin, lv2:CompressorPlugin ;");
} // namespace

TEST (Lv2Description, MendsWhatJuceWrites)
{
    // Without version lines to overwrite, new ones are expected straight after the type line,
    // which puts them before the name instead of behind it.
    const std::string name = "\tdoap:name \"ZEM-SORN\" ;\n";
    // Existing versions are overwritten where they stand: minor 7 becomes 2 and micro 9 becomes 5,
    // with micro still first.
    const auto otherOrder = [] (const std::string& minor, const std::string& micro)
    { return "\tlv2:microVersion " + micro + " ;\n\tlv2:minorVersion " + minor + " ;\n"; };

    struct Case
    {
        const char* what;
        std::string given, expected;
    };
    // The second case holds mending to be repeatable: points 0, 1 and 2 must not be stretched
    // again, nor the class added twice.
    const Case cases[] = {
        { "JUCE's own description", juceText, mendedText },
        { "a description mended before", mendedText, mendedText },
        { "a description without versions", replaced (juceText, juceVersions, ""),
          replaced (mendedText, name + ourVersions, ourVersions + name) },
        { "versions in the other order", replaced (juceText, juceVersions, otherOrder ("7", "9")),
          replaced (mendedText, ourVersions, otherOrder ("2", "5")) },
    };

    for (const auto& c : cases)
    {
        const auto mended = lv2description::mend (c.given, plugin);
        // Ends the test on an empty result, as the next line dereferences it.
        ASSERT_TRUE (mended.has_value()) << c.what;
        EXPECT_EQ (*mended, c.expected) << c.what;
    }
}

TEST (Lv2Description, ScalePointsOfAWiderRangeAreSpreadOverIt)
{
    // A point v lands at minimum + v * (maximum - minimum). With -2 to 4 the points 0, 0.5 and 1
    // give -2, -2 + 0.5 * 6 = 1, and 4.
    const auto shifted = replaced (replaced (choice, "lv2:minimum 0", "lv2:minimum -2"), "lv2:maximum 2", "lv2:maximum 4");
    const auto mended = lv2description::mend (shifted + pluginStatement (juceVersions), plugin);
    ASSERT_TRUE (mended.has_value());
    EXPECT_NE (mended->find ("rdf:value -2 ;"), std::string::npos);
    EXPECT_NE (mended->find ("rdf:value 1 ;"), std::string::npos);
    EXPECT_NE (mended->find ("rdf:value 4 ;"), std::string::npos);
}

TEST (Lv2Description, RefusesTextItCannotMend)
{
    EXPECT_FALSE (lv2description::mend (choice + toggle, plugin).has_value()) << "no plug-in";
    EXPECT_FALSE (lv2description::mend (juceText, { "urn:other", "lv2:CompressorPlugin", 0, 0 }).has_value()) << "another plug-in";
    // The plug-in statement is complete here, so the refusal comes from the parameter: with no
    // minimum its points cannot be placed.
    EXPECT_FALSE (lv2description::mend (replaced (choice, "\tlv2:minimum 0 ;\n", "") + pluginStatement (juceVersions), plugin).has_value())
        << "scale points without a range";
    // The subject matches, but there is no type line to which the class could be added.
    EXPECT_FALSE (lv2description::mend ("<urn:karnworks:zem-sorn>\n\tdoap:name \"x\" .\n", plugin).has_value()) << "no types";
}

#endif
