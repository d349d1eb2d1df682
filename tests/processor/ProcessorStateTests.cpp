/*
 * Checks the byte format of the processor's saved state and how a restore treats good, odd and
 * damaged input. The helpers save a processor into a block, feed a block back, or build one by
 * hand from XML text: an 8-byte header, the UTF-8 text and one zero byte. A test usually sets up a
 * processor, restores a block into it and compares parameters and preset name, often saving once
 * more to see what was really kept. The damaged blocks come from a const table whose entries
 * receive one good block and return a spoiled copy or an unrelated block. Each test builds its own
 * processors, so no plug-in state passes between tests.
 */
#include "presets/PresetTestSupport.h"

#include <cstring>
#include <cmath>
#include <functional>
#include <optional>

using namespace presets_test;

namespace
{
juce::MemoryBlock savedState (SornProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// The framework takes the size as an int, so the cast is only valid for blocks under 2^31 bytes;
// the largest one built here is below one megabyte.
void restore (SornProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// Reads four bytes low byte first on any machine. There is no bounds check: offset + 4 must not
// exceed the block's size.
juce::uint32 readLE32 (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), offset));
}

// A block in the framework's layout around any bytes, with the length field
// computed, or forced to the given value.
juce::MemoryBlock blockForBytes (const void* text, size_t size, std::optional<juce::uint32> lengthField = {})
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    // The stream writes integers low byte first, so this value lands in memory as 56 43 32 21, the
    // characters "VC2!" that the layout test compares.
    out.writeInt (0x21324356);
    // The field counts the text alone, without the header or the closing zero: 100 bytes of text
    // give a field of 100 in a block of 109 bytes.
    out.writeInt (static_cast<int> (lengthField.value_or (static_cast<juce::uint32> (size))));
    out.write (text, size);
    out.writeByte (0);
    // The stream grows its block in larger steps than it needs. Flushing trims the block to the
    // bytes written, which must happen before it is returned, or its size could include spare
    // room.
    out.flush();
    return block;
}

// The byte count leaves out the string's own terminator, so the zero added by blockForBytes is the
// only one in the block.
juce::MemoryBlock blockFor (const juce::String& text)
{
    return blockForBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Both arguments are pasted in without escaping, so they must already be valid XML: a quote or an
// ampersand in the preset name would break the document.
juce::String stateXml (const juce::String& preset, const juce::String& params)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZEMSORN preset=\"" + preset
           + "\" version=\"1.0.0\">" + params + "</ZEMSORN>";
}
} // namespace

TEST (ProcessorState, FreshStateHasTheExactLayout)
{
    SornProcessor processor;
    const auto block = savedState (processor);

    // The comparison is byte for byte, so it also fixes the single space after the declaration,
    // the absence of line breaks, the order of the ids and the one-decimal number format. The
    // values are those of an untouched processor.
    const juce::String expectedXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
        "<ZEMSORN preset=\"Default\" version=\"1.0.0\">"
        "<PARAM id=\"character\" value=\"0.0\"/>"
        "<PARAM id=\"hpf\" value=\"1.0\"/>"
        "<PARAM id=\"makeup\" value=\"6.0\"/>"
        "<PARAM id=\"mix\" value=\"100.0\"/>"
        "<PARAM id=\"output\" value=\"0.0\"/>"
        "<PARAM id=\"press\" value=\"45.0\"/>"
        "<PARAM id=\"tone\" value=\"0.0\"/>"
        "<PARAM id=\"view\" value=\"1.0\"/>"
        "<PARAM id=\"warmth\" value=\"30.0\"/>"
        "</ZEMSORN>";

    const auto textBytes = expectedXml.getNumBytesAsUTF8();
    ASSERT_EQ (block.getSize(), 8 + textBytes + 1);

    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The 9 bytes taken off are the 8 of the header and the closing zero, which leaves the length
    // of the text.
    EXPECT_EQ (readLE32 (block, 4), static_cast<juce::uint32> (block.getSize() - 9));
    EXPECT_EQ (juce::String::fromUTF8 (bytes + 8, static_cast<int> (textBytes)), expectedXml);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
}

TEST (ProcessorState, RootCarriesPresetThenVersionAndNineParams)
{
    SornProcessor processor;
    processor.presetManager.applyFactoryPreset (2);
    const auto block = savedState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZEMSORN");
    // Attributes are read by index below, so a wrong count has to end the test here; the order,
    // preset before version, is part of what is checked.
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "preset");
    EXPECT_EQ (xml->getAttributeValue (0), "Rap Upfront");
    EXPECT_EQ (xml->getAttributeName (1), "version");
    EXPECT_EQ (xml->getAttributeValue (1), "1.0.0");

    juce::StringArray ids;
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));
    }
    // Sorting makes this test independent of the order of the children. A missing, extra or
    // doubled id still changes the list.
    ids.sort (false);
    EXPECT_EQ (ids, juce::StringArray ({ "character", "hpf", "makeup", "mix", "output", "press", "tone", "view", "warmth" }));
}

TEST (ProcessorState, RoundTripsEveryParameterAndTheNameAcrossInstances)
{
    SornProcessor source;
    source.presetManager.applyFactoryPreset (7);
    setNonDefaults (source);
    source.presetManager.currentName.set ("Brick Limit");

    // The target starts from its own defaults and receives nothing but the block, so equal
    // snapshots mean the block carried what was needed.
    SornProcessor target;
    restore (target, savedState (source));

    EXPECT_EQ (snapshot (target), snapshot (source));
    EXPECT_EQ (target.presetManager.currentName.get(), "Brick Limit");

    // Saving again after a restore gives the same block.
    EXPECT_EQ (savedState (target), savedState (source));
}

// A host may leave a bool at any raw value on the side of its step; the
// parameter then keeps that value while the tree holds the step. A restore
// leaves every parameter exactly at the value the state holds, whatever the
// host sent before or after saving it.
TEST (ProcessorState, RestoredParametersReadExactlyTheirStoredValue)
{
    struct Case
    {
        const char* id;
        float hostValue;
        bool beforeSaving; // else between saving and restoring
    };
    // Worked case: "hpf" at raw 0.84 rounds to on, so the tree holds 1.0 while the parameter still
    // reads 0.84. After the restore it must read exactly 1.0. When 0.84 arrives after saving, old
    // and stored value share the same step, so a restore that only compared steps would see
    // nothing to do.
    const Case cases[] = {
        { "hpf", 0.84f, true }, { "hpf", 0.3f, true }, { "hpf", 0.84f, false }, { "hpf", 0.3f, false },
        { "character", 0.84f, true }, { "character", 0.3f, false }, { "view", 0.6f, false },
        { "press", 0.123456f, true }, { "tone", 0.57f, false },
    };

    for (const auto& c : cases)
    {
        SornProcessor processor;
        auto& parameter = *processor.parameters.getParameter (c.id);
        // Captures the parameter by reference and runs at one of two moments, so a single body
        // covers both orders of host change and save.
        const auto host = [&] { parameter.setValueNotifyingHost (c.hostValue); };

        if (c.beforeSaving)
            host();
        const auto block = savedState (processor);
        if (! c.beforeSaving)
            host();
        restore (processor, block);

        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (xml, nullptr);
        const auto* stored = xml->getChildByAttribute ("id", c.id);
        ASSERT_NE (stored, nullptr);
        // The expectation comes from the text in the block, not from hostValue, and takes the same
        // conversion to a normalised value. That is why the comparison can be exact, without a
        // tolerance.
        const float expected = parameter.convertTo0to1 (static_cast<float> (stored->getDoubleAttribute ("value")));
        EXPECT_EQ (parameter.getValue(), expected) << c.id << " at " << c.hostValue << (c.beforeSaving ? " before saving" : " after saving");
    }
}

TEST (ProcessorState, MissingPresetNameBecomesDefault)
{
    SornProcessor processor;
    // A name other than "Default" is set first; otherwise a restore that left the name alone would
    // pass as well.
    processor.presetManager.currentName.set ("Mine");
    restore (processor, blockFor ("<ZEMSORN><PARAM id=\"press\" value=\"12.0\"/></ZEMSORN>"));

    EXPECT_EQ (processor.presetManager.currentName.get(), "Default");
    EXPECT_EQ (plainValue (processor, "press"), 12.0f);
}

TEST (ProcessorState, MissingParamOrValueKeepsTheCurrentValue)
{
    SornProcessor processor;
    // 40 and 12 differ from the defaults of 100 and 30, so the test tells "kept" apart from
    // "reset". "mix" has no element in the block, while "warmth" has one without a value; both
    // must be left alone.
    setPlain (processor, "mix", 40.0f);
    setPlain (processor, "warmth", 12.0f);
    restore (processor, blockFor (stateXml ("X", "<PARAM id=\"press\" value=\"70.0\"/><PARAM id=\"output\" value=\"-3.0\"/>"
                                                 "<PARAM id=\"warmth\"/>")));

    EXPECT_EQ (plainValue (processor, "mix"), 40.0f);
    EXPECT_EQ (plainValue (processor, "warmth"), 12.0f);
    EXPECT_EQ (plainValue (processor, "press"), 70.0f);
    EXPECT_EQ (plainValue (processor, "output"), -3.0f);
    EXPECT_EQ (processor.presetManager.currentName.get(), "X");
}

TEST (ProcessorState, NonFiniteValuesNeverReachAParameter)
{
    SornProcessor processor;
    setNonDefaults (processor);
    const auto before = snapshot (processor);

    // 1e999 lies beyond the largest double, about 1.8e308, so it stands for an infinity written as
    // an ordinary number. The valid "tone" at the end shows that bad values are skipped one by one
    // and do not make the whole block fail.
    restore (processor, blockFor (stateXml ("Odd",
        "<PARAM id=\"press\" value=\"nan\"/>"
        "<PARAM id=\"makeup\" value=\"inf\"/>"
        "<PARAM id=\"warmth\" value=\"-inf\"/>"
        "<PARAM id=\"mix\" value=\"1e999\"/>"
        "<PARAM id=\"output\" value=\"-NaN\"/>"
        "<PARAM id=\"tone\" value=\"4.0\"/>")));

    for (const char* id : { "press", "makeup", "warmth", "mix", "output" })
        EXPECT_EQ (plainValue (processor, id), before.at (id)) << id;
    EXPECT_EQ (plainValue (processor, "tone"), 4.0f);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Odd");

    // The live tree holds no non-finite value to be saved again.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (savedState (processor).getData(),
                                                            static_cast<int> (savedState (processor).getSize()));
    ASSERT_NE (xml, nullptr);
    for (const auto* child : xml->getChildIterator())
        EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value"))) << child->getStringAttribute ("id");
}

TEST (ProcessorState, OutOfRangeValuesAreClampedAndSnapped)
{
    SornProcessor processor;
    // Values beyond a range end at its nearest limit: 1000 gives 100 and -5 gives 0. Values
    // between steps go to the nearest step: 2.4 becomes 2 and 33.33 becomes 33.3. 1e300 is finite
    // as a double but too large for a float, and "mix" must still read 100.
    restore (processor, blockFor (stateXml ("Default",
        "<PARAM id=\"press\" value=\"1000\"/>"
        "<PARAM id=\"makeup\" value=\"-5\"/>"
        "<PARAM id=\"tone\" value=\"2.4\"/>"
        "<PARAM id=\"mix\" value=\"1e300\"/>"
        "<PARAM id=\"character\" value=\"7\"/>"
        "<PARAM id=\"warmth\" value=\"33.33\"/>")));

    EXPECT_EQ (plainValue (processor, "press"), 100.0f);
    EXPECT_EQ (plainValue (processor, "makeup"), 0.0f);
    EXPECT_EQ (plainValue (processor, "tone"), 2.0f);
    EXPECT_EQ (plainValue (processor, "mix"), 100.0f);
    EXPECT_EQ (plainValue (processor, "character"), 2.0f);
    // A step of 0.1 has no exact float form, so this check needs a tolerance; the other expected
    // values are whole numbers.
    EXPECT_NEAR (plainValue (processor, "warmth"), 33.3f, 1.0e-4f);
}

TEST (ProcessorState, ForeignAttributesAndChildrenAreNotSavedAgain)
{
    SornProcessor processor;
    restore (processor, blockFor ("<ZEMSORN version=\"0.1\" extra=\"x\" preset=\"Kept\">"
                                  "<PARAM id=\"press\" value=\"10\"/><PARAM id=\"press\" value=\"20\"/>"
                                  "<PARAM id=\"nope\" value=\"1\"/><OTHER/></ZEMSORN>"));
    // Of two elements with the same id the later one wins: 10 is read, then 20.
    EXPECT_EQ (plainValue (processor, "press"), 20.0f);

    const auto block = savedState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    // The saved root is built anew: "extra" is gone, preset comes first although the input had it
    // last, and the version is the processor's own, not the 0.1 that was read.
    ASSERT_EQ (xml->getNumAttributes(), 2);
    EXPECT_EQ (xml->getAttributeName (0), "preset");
    EXPECT_EQ (xml->getAttributeValue (0), "Kept");
    EXPECT_EQ (xml->getAttributeValue (1), "1.0.0");
    // Nine again: the two "press" elements count once, the unknown id and the foreign element are
    // dropped, and the parameters missing from the input are present.
    EXPECT_EQ (xml->getNumChildElements(), 9);
}

// The tree reads the first of two equal attributes, its XML writer keeps the
// last: restored as it came, this block was saved back without "character"
// and with "view" twice.
TEST (ProcessorState, AnAttributeGivenTwiceNeverRenamesAParameter)
{
    SornProcessor processor;
    restore (processor, blockFor (stateXml ("Twice", "<PARAM id=\"character\" id=\"view\" value=\"2\"/>"
                                                     "<PARAM id=\"mix\" value=\"10\" value=\"90\"/>")));
    // The first of two equal attributes counts for both id and value: "character" takes the 2,
    // "view" stays at its default of 1, and "mix" takes 10 rather than 90.
    EXPECT_EQ (plainValue (processor, "character"), 2.0f);
    EXPECT_EQ (plainValue (processor, "view"), 1.0f);
    EXPECT_EQ (plainValue (processor, "mix"), 10.0f);

    const auto block = savedState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);

    juce::StringArray ids;
    for (const auto* child : xml->getChildIterator())
        ids.add (child->getStringAttribute ("id"));
    // The list is not sorted here, so the saved order is checked too, along with each id appearing
    // exactly once.
    EXPECT_EQ (ids, juce::StringArray ({ "character", "hpf", "makeup", "mix", "output", "press", "tone", "view", "warmth" }));

    restore (processor, block);
    EXPECT_EQ (savedState (processor), block);
}

namespace
{
// One row of the table: a label for the failure message and a function that makes the block. Rows
// that only damage one detail start from the good block; the others ignore it.
struct BadBlock
{
    const char* what;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& good)> make;
};

juce::MemoryBlock firstBytes (const juce::MemoryBlock& good, size_t n)
{
    return { good.getData(), std::min (n, good.getSize()) };
}

// Overwrites bytes 4 to 7 in a copy and leaves text and size as they were, so the header alone
// disagrees with the content. The block must hold at least 8 bytes.
juce::MemoryBlock withLength (const juce::MemoryBlock& good, juce::uint32 length)
{
    auto copy = good;
    const auto le = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (juce::addBytesToPointer (copy.getData(), 4), &le, 4);
    return copy;
}

// Well-formed XML whose only oddity is its depth. A reader that calls itself once per level would
// go as deep as the given number, so with 100000 levels the restore has to return at all, besides
// changing nothing.
juce::String deepNesting (int levels)
{
    return "<ZEMSORN preset=\"Deep\">" + juce::String::repeatedString ("<a>", levels)
           + juce::String::repeatedString ("</a>", levels) + "</ZEMSORN>";
}

// Size minus 7 is the first length that overruns: a 109-byte block has 101 bytes after its header,
// and the field then says 102. The lengths 2^31 and 2^32-1 turn negative when read as a signed
// int. Entries with readable content use the name "Evil", so a partly applied block would show.
const std::vector<BadBlock> badBlocks {
    { "empty", [] (const auto&) { return juce::MemoryBlock(); } },
    { "eight bytes", [] (const auto& g) { return firstBytes (g, 8); } },
    { "wrong magic", [] (const auto& g) { auto c = g; static_cast<char*> (c.getData())[0] = 'W'; return c; } },
    { "length zero", [] (const auto& g) { return withLength (g, 0); } },
    { "length 2^31", [] (const auto& g) { return withLength (g, 0x80000000u); } },
    { "length 2^32-1", [] (const auto& g) { return withLength (g, 0xffffffffu); } },
    { "length beyond the bytes", [] (const auto& g) { return withLength (g, static_cast<juce::uint32> (g.getSize() - 7)); } },
    { "text cut short", [] (const auto& g) { return withLength (g, static_cast<juce::uint32> (g.getSize() / 2)); } },
    { "block cut short", [] (const auto& g) { return firstBytes (g, g.getSize() / 2); } },
    { "not xml", [] (const auto&) { return blockFor ("preset=Evil press=0"); } },
    { "another root", [] (const auto&) { return blockFor ("<ZEMPRESET preset=\"Evil\"><PARAM id=\"press\" value=\"0\"/></ZEMPRESET>"); } },
    { "root in other case", [] (const auto&) { return blockFor ("<zemsorn preset=\"Evil\"><PARAM id=\"press\" value=\"0\"/></zemsorn>"); } },
    { "invalid utf-8", [] (const auto&) {
          const char text[] = "<ZEMSORN preset=\"\xff\xfe\"/>";
          // The bytes go in directly, because 0xff and 0xfe never occur in UTF-8 and must arrive
          // unchanged. Subtracting 1 drops the literal's own terminator.
          return blockForBytes (text, sizeof (text) - 1); } },
    { "entity expansion", [] (const auto&) { return blockFor (
          "<?xml version=\"1.0\"?><!DOCTYPE ZEMSORN [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
          "<ZEMSORN preset=\"&b;\"><PARAM id=\"press\" value=\"0\"/></ZEMSORN>"); } },
    { "external entity", [] (const auto&) { return blockFor (
          "<!DOCTYPE ZEMSORN SYSTEM \"/etc/hostname\"><ZEMSORN preset=\"&x;\"/>"); } },
    { "deep nesting", [] (const auto&) { return blockFor (deepNesting (100000)); } },
};
} // namespace

TEST (ProcessorState, BadBlocksAreIgnoredWhole)
{
    SornProcessor reference;
    reference.presetManager.applyFactoryPreset (8);
    const auto good = savedState (reference);

    for (const auto& bad : badBlocks)
    {
        SCOPED_TRACE (bad.what);
        // A new processor for each row, so one bad block cannot hide or cause the failure of the
        // next. Its name is set to a value no block contains.
        SornProcessor processor;
        setNonDefaults (processor);
        processor.presetManager.currentName.set ("Before");
        const auto before = snapshot (processor);

        restore (processor, bad.make (good));

        EXPECT_EQ (snapshot (processor), before);
        EXPECT_EQ (processor.presetManager.currentName.get(), "Before");
    }

    SornProcessor processor;
    // A null pointer with a size that claims content: the size alone must not lead to a read.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (processor.presetManager.currentName.get(), "Default");
}

TEST (ProcessorState, BlockWithoutTrailingZeroIsStillRead)
{
    SornProcessor source;
    source.presetManager.applyFactoryPreset (5);
    const auto good = savedState (source);

    SornProcessor target;
    // The length field still matches, since it never counted the closing zero: all of the text is
    // there and only the last byte is gone.
    restore (target, firstBytes (good, good.getSize() - 1));
    EXPECT_EQ (target.presetManager.currentName.get(), "Gentle Glue");
    EXPECT_EQ (snapshot (target), snapshot (source));
}
