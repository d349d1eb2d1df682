/*
 * Holds the parameters to one contract with hosts: nine of them in a set order, each with its
 * range, default and a text that can be shown and typed. A value appears in three forms: plain
 * units, the host's 0 to 1 scale, and text. The tests convert between these and mostly read the
 * outcome from the raw value behind the parameter. Text that cannot be read must leave the current
 * value alone, and this is followed as far as the saved state.
 */
#include "common/NumberText.h"
#include "processor/Parameters.h"
#include "processor/SornProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Built from the code point, so the expected texts do not depend on the encoding of the source
// file.
const juce::String minus = juce::String::charToString (juce::juce_wchar (0x2212));

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (Parameters, LayoutOrderRangesAndDefaults)
{
    struct Row { const char* id; const char* name; float start; float end; float interval; float defaultValue; };
    // Rows are matched by index, not by id, so moving a parameter in the layout fails here even
    // when nothing else about it changes.
    const Row rows[] = {
        { "press", "Press", 0, 100, 0.1f, 45 },
        { "makeup", "Makeup", 0, 24, 0.1f, 6 },
        { "character", "Character", 0, 2, 1, 0 },
        { "warmth", "Warmth", 0, 100, 0.1f, 30 },
        { "tone", "Tone", -5, 5, 1, 0 },
        { "mix", "Mix", 0, 100, 0.1f, 100 },
        { "output", "Output", -12, 12, 0.1f, 0 },
        { "hpf", "Vocal HPF 80 Hz", 0, 1, 1, 1 },
        { "view", "Meter View", 0, 2, 1, 1 },
    };

    SornProcessor processor;
    const auto& params = processor.getParameters();
    // Fatal because the loop and the casts below index up to 8.
    ASSERT_EQ (params.size(), 9);

    for (int i = 0; i < 9; ++i)
    {
        const auto& row = rows[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id) << i;
        EXPECT_EQ (p->getName (100), row.name) << row.id;
        EXPECT_EQ (p->getVersionHint(), 1) << row.id;
        // The label stays empty while texts such as "+6.0 dB" bring their own unit.
        EXPECT_EQ (p->getLabel(), juce::String()) << row.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.end) << row.id;
        EXPECT_FLOAT_EQ (range.interval, row.interval) << row.id;
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << row.id;
        // JUCE keeps the default on the 0 to 1 scale: press holds 0.45, which converts back to 45.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue) << row.id;
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue) << row.id;
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (params[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[7]), nullptr);
    auto* character = dynamic_cast<juce::AudioParameterChoice*> (params[2]);
    auto* view = dynamic_cast<juce::AudioParameterChoice*> (params[8]);
    ASSERT_NE (character, nullptr);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (character->choices, juce::StringArray ({ "SMOOTH", "PUNCH", "LIMIT" }));
    EXPECT_EQ (view->choices, juce::StringArray ({ "IN", "GR", "OUT" }));
    EXPECT_EQ (processor.parameters.state.getType().toString(), "ZEMSORN");
}

TEST (Parameters, FreshProcessorShowsTheDefaultTexts)
{
    SornProcessor processor;
    // In layout order. Choices start as indexes, so character 0 reads SMOOTH and view 1 reads GR.
    const char* expected[] = { "45", "+6.0 dB", "SMOOTH", "30 %", "FLAT", "100 %", "0.0 dB", "On", "GR" };
    const auto& params = processor.getParameters();

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (params[i]->getCurrentValueAsText(), utf8 (expected[i])) << i;
}

TEST (Parameters, ValueTexts)
{
    struct Case { juce::String (*format) (float, int); float value; juce::String text; };
    // Halves go to the even neighbour, so 44.5 becomes 44 but 45.5 becomes 46. The sign follows
    // the rounded value: -0.04 dB rounds to zero and must show no minus, while 0.1 still gets its
    // plus.
    const Case cases[] = {
        { formatInteger, 45.0f, "45" },
        { formatInteger, 44.5f, "44" },
        { formatInteger, 45.5f, "46" },
        { formatInteger, 0.0f, "0" },
        { formatPercent, 30.0f, "30 %" },
        { formatPercent, 44.5f, "44 %" },
        { formatPercent, 45.5f, "46 %" },
        { formatPercent, 100.0f, "100 %" },
        { formatDecibels, 6.0f, "+6.0 dB" },
        { formatDecibels, -3.46f, minus + "3.5 dB" },
        { formatDecibels, 0.0f, "0.0 dB" },
        { formatDecibels, 0.04f, "0.0 dB" },
        { formatDecibels, -0.04f, "0.0 dB" },
        { formatDecibels, -12.0f, minus + "12.0 dB" },
        { formatDecibels, 24.0f, "+24.0 dB" },
        { formatDecibels, 0.1f, "+0.1 dB" },
        { formatTone, -5.0f, "DARK " + minus + "5" },
        { formatTone, -2.0f, "DARK " + minus + "2" },
        { formatTone, 0.0f, "FLAT" },
        { formatTone, 0.4f, "FLAT" },
        { formatTone, 3.0f, "BRIGHT +3" },
        { formatTone, 5.0f, "BRIGHT +5" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value, 2), c.text) << c.value;
}

TEST (Parameters, MinusSignIsTheUnicodeMinus)
{
    const auto text = formatDecibels (-12.0f, 100).toStdString();
    ASSERT_GE (text.size(), 3u);
    EXPECT_EQ ((unsigned char) text[0], 0xE2);
    EXPECT_EQ ((unsigned char) text[1], 0x88);
    EXPECT_EQ ((unsigned char) text[2], 0x92);
    // The literal is split because a hex escape takes in every hex digit that follows; joined, the
    // 1 would become part of the last byte.
    EXPECT_EQ (formatTone (-1.0f, 100).toStdString(), "DARK \xE2\x88\x92" "1");
}

TEST (Parameters, HostSeesTheValueTexts)
{
    SornProcessor processor;
    // Goes through the parameter, as a host would, so it also covers which formatter each one was
    // given and the trip through the 0 to 1 scale.
    auto text = [&processor] (const char* id, float plain)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->getText (p->convertTo0to1 (plain), 100);
    };

    EXPECT_EQ (text ("press", 72.0f), "72");
    EXPECT_EQ (text ("makeup", 10.5f), "+10.5 dB");
    EXPECT_EQ (text ("output", -6.0f), minus + "6.0 dB");
    EXPECT_EQ (text ("warmth", 0.0f), "0 %");
    EXPECT_EQ (text ("tone", -3.0f), "DARK " + minus + "3");
    EXPECT_EQ (text ("character", 2.0f), "LIMIT");
    EXPECT_EQ (text ("view", 0.0f), "IN");
}

TEST (Parameters, ToneSnapsToWholeSteps)
{
    SornProcessor processor;
    auto* tone = processor.parameters.getParameter ("tone");
    // Tone spans -5 to 5, so (2.4 + 5) / 10 = 0.74 is where 2.4 lies on the host's scale. It falls
    // between two steps and must settle on 2; likewise -3.6 becomes 0.14 and settles on -4.
    tone->setValueNotifyingHost ((2.4f + 5.0f) / 10.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("tone")->load(), 2.0f);
    tone->setValueNotifyingHost ((-3.6f + 5.0f) / 10.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("tone")->load(), -4.0f);
}

namespace
{
// A host's typed-value path: the text through the parameter's own reader,
// then on to the parameter as a host gesture.
float typed (SornProcessor& processor, const char* id, const juce::String& text)
{
    auto* p = processor.parameters.getParameter (id);
    // getValueForText answers on the 0 to 1 scale, so its result can go straight to the host
    // setter, while the return value is in plain units.
    p->setValueNotifyingHost (p->getValueForText (text));
    return processor.parameters.getRawParameterValue (id)->load();
}

void setPlainValue (SornProcessor& processor, const char* id, float plain)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

// For each parameter two legal values apart from each other, so a reader that
// ignored the text would show.
struct Probe { const char* id; float away; std::vector<float> values; };

// The away value is not among the values of its row, and each row has at least one value, since
// the tests use the first and the last.
const Probe probes[] = {
    { "press", 10.0f, { 0.0f, 45.0f, 72.0f, 100.0f } },
    { "makeup", 1.0f, { 0.0f, 0.1f, 6.0f, 10.5f, 24.0f } },
    { "character", 0.0f, { 1.0f, 2.0f } },
    { "warmth", 50.0f, { 0.0f, 30.0f, 100.0f } },
    { "tone", 1.0f, { -5.0f, -2.0f, 0.0f, 3.0f, 5.0f } },
    { "mix", 50.0f, { 0.0f, 45.0f, 100.0f } },
    { "output", 1.0f, { -12.0f, -3.5f, -0.1f, 0.0f, 6.0f, 12.0f } },
    { "hpf", 1.0f, { 0.0f } },
    { "view", 1.0f, { 0.0f, 2.0f } },
};
} // namespace

TEST (Parameters, EveryValueTextReadsBack)
{
    SornProcessor processor;

    for (const auto& probe : probes)
    {
        auto* p = processor.parameters.getParameter (probe.id);
        auto values = probe.values;
        // Reads the away value back too, so it is tested like the others.
        values.push_back (probe.away);

        for (size_t i = 0; i < values.size(); ++i)
        {
            setPlainValue (processor, probe.id, values[i]);
            // Compares with the value the parameter really took, after any snapping, instead of
            // the number asked for.
            const float shown = processor.parameters.getRawParameterValue (probe.id)->load();
            const auto text = p->getCurrentValueAsText();
            // Moves off the value before typing its text, or a reader that did nothing would pass.
            // The last entry is the away value itself, so it moves to the first one: press goes
            // from 10 to 0.
            setPlainValue (processor, probe.id, i + 1 < values.size() ? probe.away : probe.values.front());

            EXPECT_FLOAT_EQ (typed (processor, probe.id, text), shown) << probe.id << " '" << text << "'";
            EXPECT_EQ (p->getCurrentValueAsText(), text) << probe.id;
        }
    }
}

TEST (Parameters, WhatAPersonTypesReads)
{
    struct Case { const char* id; juce::String text; float value; };
    // Case, outer spaces and a missing unit do not matter, and both the hyphen and the Unicode
    // minus are read. Numbers outside the range stop at its end, as 250 does at 100 and -40 at
    // -12. For tone the word can supply the sign, so "DARK 2" means -2.
    const Case cases[] = {
        { "press", "72", 72.0f },
        { "press", " 45 ", 45.0f },
        { "press", "45 %", 45.0f },
        { "press", "12.5", 12.5f },
        { "press", "250", 100.0f },
        { "makeup", "3.5dB", 3.5f },
        { "makeup", "3.5 db", 3.5f },
        { "makeup", "+10", 10.0f },
        { "output", "-3.5", -3.5f },
        { "output", minus + "3.5", -3.5f },
        { "output", "-3.5dB", -3.5f },
        { "output", "-3.5 DB", -3.5f },
        { "output", " " + minus + "6 dB ", -6.0f },
        { "output", "-40", -12.0f },
        { "warmth", "30%", 30.0f },
        { "warmth", "30", 30.0f },
        { "mix", "45.5 %", 45.5f },
        { "tone", "dark -2", -2.0f },
        { "tone", "DARK 2", -2.0f },
        { "tone", "flat", 0.0f },
        { "tone", "bright 3", 3.0f },
        { "tone", "-3", -3.0f },
        { "tone", minus + "4", -4.0f },
        { "tone", "2", 2.0f },
        { "character", "punch", 1.0f },
        { "character", " Limit ", 2.0f },
        { "character", "smooth", 0.0f },
        { "hpf", "off", 0.0f },
        { "hpf", "ON", 1.0f },
        { "view", "in", 0.0f },
        { "view", " out ", 2.0f },
    };

    SornProcessor processor;
    for (const auto& c : cases)
    {
        // Start from an end of the range the text does not name.
        const auto& range = processor.parameters.getParameter (c.id)->getNormalisableRange();
        setPlainValue (processor, c.id, c.value == range.start ? range.end : range.start);
        EXPECT_FLOAT_EQ (typed (processor, c.id, c.text), c.value) << c.id << " '" << c.text << "'";
    }
}

TEST (Parameters, UnreadableOrNonFiniteTextKeepsTheCurrentValue)
{
    // Besides non-finite numbers, including 1e999 which overflows a float, the list has units and
    // words without their number, and text that starts well but goes on wrongly, such as "3.5 dBx"
    // or "4 5".
    const juce::String texts[] = { "nan", "NaN dB", "-nan", "inf", "-inf", "Infinity %", "1e999", minus + "1e999 dB",
                                   "", "   ", "loud", "dB", "%", "DARK", "BRIGHT", "3.5 dBx", "4 5", "--3", "SMOOTHER",
                                   "o n" };
    SornProcessor processor;

    for (const auto& probe : probes)
    {
        // Two different starting values, 10 and 100 for press, expose a reader that falls back to
        // a constant such as the default, because it could match only one of them.
        for (const float current : { probe.away, probe.values.back() })
        {
            for (const auto& text : texts)
            {
                // Set again for every text, so one failure does not carry over into the next
                // check.
                setPlainValue (processor, probe.id, current);
                const float value = typed (processor, probe.id, text);
                EXPECT_TRUE (std::isfinite (value)) << probe.id << " '" << text << "'";
                EXPECT_FLOAT_EQ (value, current) << probe.id << " '" << text << "'";
            }
        }
    }
}

TEST (Parameters, TypedNonFiniteTextNeverReachesTheSavedState)
{
    for (const auto* typedText : { "nan", "inf", "-inf" })
    {
        // A new processor per text keeps a value left by one of them from affecting the next.
        SornProcessor processor;
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getValueForText (typedText));

        juce::MemoryBlock block;
        processor.getStateInformation (block);
        // Undoes the binary wrapping JUCE puts around state XML, so the check sees the text that
        // would be stored.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (xml, nullptr);

        int params = 0;
        for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        {
            ++params;
            const auto text = child->getStringAttribute ("value");
            EXPECT_TRUE (std::isfinite (NumberText::leadingValue (text)))
                << typedText << ": " << child->getStringAttribute ("id") << " = " << text;
        }
        // Without the count, a state with no PARAM children would pass, since the loop would have
        // nothing to check.
        EXPECT_EQ (params, 9);
    }
}
