/*
 * Feeds the renderer damaged audio files and checks that it ends in time with a fitting result.
 * Each case goes the same way: writeValid makes a good file, damaged changes chosen bytes in a
 * copy, and render runs the renderer on that copy under a time limit. PCM files whose header
 * claims too much, and compressed files whose decoder stops early, still render what is there and
 * exit with 0; their length is measured against the valid file. Files with header fields that
 * cannot be used, or without audio data, are refused with 2 and leave no output.
 */
#if defined(ZEM_RENDER_EXE)

#include "RenderTestSupport.h"

#include <functional>

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;
// A render that runs away goes on for minutes; a sound one takes well under this.
constexpr int patience = 20000;

// A file's bytes, to damage a valid file the way a broken writer or a
// transfer would.
struct Bytes
{
    juce::MemoryBlock data;

    explicit Bytes (const juce::File& source) { source.loadFileAsData (data); }

    size_t size() const { return data.getSize(); }
    // No bounds check: position must lie inside the data. Resizing data may move the block, so a
    // pointer from here must not be kept across it.
    unsigned char* at (size_t position) { return static_cast<unsigned char*> (data.getData()) + position; }

    // Position of the first chunk id (or any four bytes) from `from` on.
    size_t find (const char* tag, size_t from = 12) const
    {
        // The default start of 12 skips the file header (RIFF, size, WAVE), and the search moves
        // byte by byte, so it does not depend on chunk sizes. If nothing matches, the test is
        // marked as failed and 0 returned, and the caller's damage goes on from there.
        const auto* bytes = static_cast<const char*> (data.getData());
        for (size_t i = from; i + 4 <= size(); ++i)
            if (std::memcmp (bytes + i, tag, 4) == 0)
                return i;
        ADD_FAILURE() << "no " << tag;
        return 0;
    }

    // The lowest byte goes first in le, as WAV wants, the highest first in be, as AIFF wants: le16
    // of 12 writes 0c 00, be16 of 58904 writes e6 18.
    void le16 (size_t position, juce::uint32 v) { for (size_t i = 0; i < 2; ++i) *at (position + i) = static_cast<unsigned char> (v >> (8 * i)); }
    void le32 (size_t position, juce::uint32 v) { for (size_t i = 0; i < 4; ++i) *at (position + i) = static_cast<unsigned char> (v >> (8 * i)); }
    void be16 (size_t position, juce::uint32 v) { for (size_t i = 0; i < 2; ++i) *at (position + i) = static_cast<unsigned char> (v >> (8 * (1 - i))); }
    void be32 (size_t position, juce::uint32 v) { for (size_t i = 0; i < 4; ++i) *at (position + i) = static_cast<unsigned char> (v >> (8 * (3 - i))); }

    void scramble (size_t position, size_t count)
    {
        // XOR with a value other than zero changes each byte, whatever it held; a fixed fill could
        // match what is there.
        for (size_t i = 0; i < count; ++i)
            *at (position + i) ^= 0x5a;
    }

    void save (const juce::File& target) const { target.replaceWithData (data.getData(), data.getSize()); }
};

std::vector<size_t> oggPages (Bytes& bytes)
{
    std::vector<size_t> pages;
    for (size_t p = 0; p + 4 <= bytes.size(); ++p)
        if (std::memcmp (bytes.at (p), "OggS", 4) == 0)
            pages.push_back (p);
    return pages;
}

using Damage = std::function<void (Bytes&)>;

class RenderInputFiles : public RenderFixture
{
protected:
    // 0.3 s of a tone, written by JUCE's own writer in the given format.
    juce::File writeValid (const juce::String& name, int channels = 1, double seconds = 0.3)
    {
        const int bits = 16;
        const auto target = file (name);
        const auto ext = target.getFileExtension();
        // A busy signal for Vorbis, so its stream spans many pages.
        const auto signal = ext == ".ogg" ? programme (channels, rate, seconds) : sine (channels, rate, seconds, 0.4f, 440.0);

        if (ext == ".flac")
        {
            juce::FlacAudioFormat flac;
            writeWith (flac, target, signal, rate, bits);
        }
        else if (ext == ".aiff")
        {
            juce::AiffAudioFormat aiff;
            writeWith (aiff, target, signal, rate, bits);
        }
        else if (ext == ".ogg")
        {
            juce::OggVorbisAudioFormat ogg;
            writeWith (ogg, target, signal, rate, 16, 5);
        }
        else
        {
            writeWav (target, signal, rate, bits);
        }

        return target;
    }

    juce::File damaged (const juce::File& valid, const Damage& damage)
    {
        // Reads the valid file afresh, so damage from one case does not carry over to the next.
        // The extension is kept, while the name "damaged" is reused.
        Bytes bytes (valid);
        damage (bytes);
        const auto target = file ("damaged" + valid.getFileExtension());
        bytes.save (target);
        return target;
    }

    RunResult render (const juce::File& input)
    {
        return runRendererFor ({ "--force", "-o", file ("out.wav").getFullPathName(), input.getFullPathName() }, patience);
    }
};
} // namespace

TEST_F (RenderInputFiles, PcmHeadersClaimingMoreThanTheFileHoldsRenderWhatIsThere)
{
    struct Case
    {
        const char* name;
        const char* valid;
        int channels;
        Damage damage;
        int keptPercent; // of the frames written
        const char* mentions;
    };

    // The times in the messages follow from 48000 frames a second: 390000000 / 48000 = 8125 s, 2 h
    // 15 min; 4294967295 bytes at 4 per stereo frame give 1073741823 frames, 22369 s, 6 h 12 min;
    // 2100000000 frames give 43750 s, 12 h 9 min. The cut file keeps half of 14400 frames, 7200.
    const Case cases[] = {
        { "WAV data chunk claims 2 h 15 min", "a.wav", 1,
          [] (Bytes& b) { b.le32 (b.find ("data") + 4, 390000000u * 2); }, 100, "claims 390000000 frames (2 h 15 min)" },
        { "WAV sizes left at their streaming maximum (6 h 12 min)", "a.wav", 2,
          [] (Bytes& b) { b.le32 (4, 0xffffffffu); b.le32 (b.find ("data") + 4, 0xffffffffu); }, 100, "(6 h 12 min)" },
        { "WAV cut off in its data", "a.wav", 2,
          [] (Bytes& b) { const auto data = b.find ("data") + 8; b.data.setSize (data + (b.size() - data) / 2); }, 50,
          "the file holds 7200 (0.1 s)" },
        { "AIFF frame count and sound chunk claim 12 h", "a.aiff", 1,
          [] (Bytes& b) { b.be32 (b.find ("COMM") + 10, 2100000000u); b.be32 (b.find ("SSND") + 4, 0xfffffff0u); }, 100,
          "(12 h 09 min)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto valid = writeValid (c.valid, c.channels);
        const auto written = readAudio (valid).buffer.getNumSamples();

        const auto result = render (damaged (valid, c.damage));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("the header claims")) << result.output;
        EXPECT_TRUE (result.output.contains (c.mentions)) << result.output;
        EXPECT_EQ (readAudio (file ("out.wav")).buffer.getNumSamples(), written * c.keptPercent / 100);
    }
}

TEST_F (RenderInputFiles, FieldsOutsideTheFormatAndImpossibleHeadersAreRefusedBeforeReading)
{
    struct Case
    {
        const char* name;
        const char* valid;
        Damage damage;
        const char* mentions;
    };

    // In a WAV format chunk: tag +8, channels +10, rate +12, block align +20, bits +22.
    const auto fmt = [] (Bytes& b) { return b.find ("fmt "); };
    // In an AIFF COMM chunk: channels +8, frame count +10, bits +14, all big-endian. In SSND the
    // size is at +4 and the offset of the first sample at +8.
    const auto comm = [] (Bytes& b) { return b.find ("COMM"); };

    // Block align is channels times bytes per sample, so six channels come with 6 x 2 = 12 and 128
    // bits with 16; otherwise a check of the align could answer first. On its own, 3 contradicts
    // 16-bit mono, which needs 2.
    const Case cases[] = {
        { "12-bit WAV", "a.wav", [&] (Bytes& b) { b.le16 (fmt (b) + 22, 12); b.le16 (fmt (b) + 20, 3); },
          "12 bits per sample" },
        { "WAV block align", "a.wav", [&] (Bytes& b) { b.le16 (fmt (b) + 20, 3); }, "block align 3" },
        { "WAV without channels", "a.wav", [&] (Bytes& b) { b.le16 (fmt (b) + 10, 0); }, "no audio channels" },
        { "six-channel WAV", "a.wav", [&] (Bytes& b) { b.le16 (fmt (b) + 10, 6); b.le16 (fmt (b) + 20, 12); }, "6 channels" },
        { "WAV at 0 Hz", "a.wav", [&] (Bytes& b) { b.le32 (fmt (b) + 12, 0); }, "sample rate 0 Hz" },
        { "WAV at 4 GHz", "a.wav", [&] (Bytes& b) { b.le32 (fmt (b) + 12, 0xffffffffu); }, "4294967295 Hz" },
        { "ADPCM WAV", "a.wav", [&] (Bytes& b) { b.le16 (fmt (b) + 8, 2); }, "WAV encoding 0x0002" },
        { "128-bit float WAV", "a.wav", [&] (Bytes& b) { b.le16 (fmt (b) + 8, 3); b.le16 (fmt (b) + 22, 128); b.le16 (fmt (b) + 20, 16); },
          "128 bits per sample" },
        { "AIFF with 58904 bits per sample", "a.aiff",
          [&] (Bytes& b) { b.be16 (comm (b) + 14, 58904); b.be32 (b.find ("SSND") + 4, 0xfffffff0u); },
          "58904 bits per sample" },
        { "AIFF with 3 channels", "a.aiff", [&] (Bytes& b) { b.be16 (comm (b) + 8, 3); }, "3 channels" },
        { "RF64 claiming 2^63 bytes", "a.wav",
          [] (Bytes& b)
          {
              // The JUNK chunk is the room JUCE keeps for turning the file into RF64.
              const auto junk = b.find ("JUNK");
              std::memcpy (b.at (0), "RF64", 4);
              std::memcpy (b.at (junk), "ds64", 4);
              // The 64-bit data size sits 16 bytes into the chunk, low half first:
              // 0x7ffffffffffffff0 is 2^63 - 16, the number in the message.
              b.le32 (junk + 8 + 8, 0xfffffff0u);
              b.le32 (junk + 8 + 12, 0x7fffffffu);
          },
          "the RF64 header claims 9223372036854775792 bytes" },
        { "WAV with its data chunk cut away", "a.wav",
          [] (Bytes& b) { b.data.setSize (b.find ("data") + 8); }, "holds no audio data" },
        { "AIFF whose sound data starts past the end", "a.aiff",
          [] (Bytes& b) { b.be32 (b.find ("SSND") + 8, 1000000); }, "holds no audio data" },
    };

    const auto wav = writeValid ("a.wav", 1);
    const auto aiff = writeValid ("a.aiff", 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Removed first, so an out.wav found below can only come from this case.
        file ("out.wav").deleteFile();

        // The juce::String makes this a comparison of text; two const char pointers would be
        // compared by address.
        const auto result = render (damaged (juce::String (c.valid) == "a.wav" ? wav : aiff, c.damage));
        EXPECT_EQ (result.exitCode, 2) << result.output;
        EXPECT_TRUE (result.output.contains (c.mentions)) << result.output;
        for (const auto& name : listFolder())
            EXPECT_FALSE (name == "out.wav" || name.startsWithChar ('.')) << name;
    }
}

TEST_F (RenderInputFiles, CompressedInputsEndWhereTheirDecoderEnds)
{
    struct Case
    {
        const char* name;
        const char* valid;
        Damage damage;
        double seconds;
        bool complete; // all the audio is still there, only the claim is wrong
        const char* mentions;
    };

    // STREAMINFO begins at byte 8, after fLaC and a 4-byte block header. Its 36-bit sample count
    // is the low half of byte 13 and bytes 14 to 17; with each bit set it is 68719476735 samples,
    // 397 h at 48 kHz. The Ogg damage starts 100 bytes into a page, so its OggS mark stays.
    const Case cases[] = {
        { "FLAC stream header claims 397 h", "a.flac",
          [] (Bytes& b) { *b.at (8 + 13) |= 0x0f; b.le32 (8 + 14, 0xffffffffu); }, 0.3, true, "the decoder ended at 0.3 s" },
        { "FLAC frames damaged halfway", "a.flac", [] (Bytes& b) { b.scramble (b.size() / 2, 40); }, 0.3, false, "decoder error" },
        { "FLAC cut off halfway", "a.flac", [] (Bytes& b) { b.data.setSize (b.size() / 2); }, 0.3, false, "at 0.1 s of the 0.3 s" },
        { "Ogg Vorbis with a page damaged halfway", "a.ogg",
          [] (Bytes& b) { const auto pages = oggPages (b); b.scramble (pages[pages.size() / 2] + 100, 40); }, 3.0,
          false, "decoder error (a gap in the data)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto valid = writeValid (c.valid, 2, c.seconds);
        const auto written = readAudio (valid).buffer.getNumSamples();

        const auto result = render (damaged (valid, c.damage));
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains (c.mentions)) << result.output;

        const auto out = readAudio (file ("out.wav")).buffer;

        if (c.complete)
        {
            EXPECT_EQ (out.getNumSamples(), written);
        }
        else
        {
            // It ends with the audio, not with silence up to the claimed length.
            EXPECT_LT (out.getNumSamples(), written * 9 / 10);
            // The window of the last 256 samples read below must lie inside the buffer.
            ASSERT_GT (out.getNumSamples(), 1024);
            // The 440 Hz tone has a period of 109 samples, so 256 hold more than two; a tail
            // padded with silence would stay under 0.01.
            EXPECT_GT (out.getMagnitude (0, out.getNumSamples() - 256, 256), 0.01f);
        }
    }
}

#endif
