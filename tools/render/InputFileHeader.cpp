/*
 * Walks the chunks of WAV, RF64, AIFF and AIFC files and collects the format fields, the start of
 * the audio and the positions of chunk ids the decoder should not act on. readPcmHeader chooses
 * the walk by the file's first four bytes and rewinds the stream afterwards. checkPcmHeader then
 * refuses values the renderer cannot take, and framesHeld works out how many frames fit in the
 * file. withoutMetadata uses the collected positions to wrap a stream so that those ids read as
 * harmless ones; the positions are absolute, so it must be given the same file.
 */
#include "InputFileHeader.h"

#include "InputFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace render
{
namespace
{
// Packs the first character into the lowest byte, matching a little-endian read of the file:
// "WAVE" becomes 0x45564157. The casts through unsigned char keep a character above 127 from
// spreading its sign bit.
constexpr juce::uint32 chunkId (const char* name) noexcept
{
    return static_cast<juce::uint32> (static_cast<unsigned char> (name[0]))
         | static_cast<juce::uint32> (static_cast<unsigned char> (name[1])) << 8
         | static_cast<juce::uint32> (static_cast<unsigned char> (name[2])) << 16
         | static_cast<juce::uint32> (static_cast<unsigned char> (name[3])) << 24;
}

// Ids are read little-endian in AIFF files too, to match chunkId; only their sizes and values are
// big-endian.
juce::uint32 readId (juce::InputStream& in) { return static_cast<juce::uint32> (in.readInt()); }
juce::uint32 readU32 (juce::InputStream& in) { return static_cast<juce::uint32> (in.readInt()); }
// The 16-bit cast stops sign extension: 0xfffe stays 65534 and can equal wavExtensible.
juce::uint32 readU16 (juce::InputStream& in) { return static_cast<juce::uint16> (in.readShort()); }
juce::uint32 readU32Be (juce::InputStream& in) { return static_cast<juce::uint32> (in.readIntBigEndian()); }
juce::uint32 readU16Be (juce::InputStream& in) { return static_cast<juce::uint16> (in.readShortBigEndian()); }

constexpr juce::int64 maxRf64Bytes = juce::int64 { 1 } << 62;
constexpr juce::uint32 wavPcm = 1, wavFloat = 3, wavExtensible = 0xfffe;

// Overwrites every field it sets, so the last format chunk wins. It may stop anywhere in the
// chunk; the caller moves on to the chunk's end.
void readWavFormat (juce::InputStream& in, juce::uint32 length, PcmHeader& h)
{
    const auto tag = readU16 (in);
    h.channels = readU16 (in);
    h.sampleRate = readU32 (in);
    in.skipNextBytes (4); // bytes per second
    h.blockAlign = readU16 (in);
    h.bitsPerSample = readU16 (in);
    h.encoding = tag;

    // The extensible form has a 40-byte body. A shorter one keeps the extensible tag as its
    // encoding and so counts as unknown.
    if (tag == wavExtensible && length >= 40)
    {
        in.skipNextBytes (8); // size, valid bits, channel mask
        h.encoding = readU32 (in); // the sub-format GUID's first field: its format tag
    }

    h.knownEncoding = h.encoding == wavPcm || h.encoding == wavFloat;
    h.isFloat = h.encoding == wavFloat;
}

// RIFF or RF64, after their first four bytes; chunks as the decoder walks them.
PcmHeader readWav (juce::InputStream& in, bool rf64)
{
    PcmHeader h;
    juce::int64 end = 0;
    juce::int64 rf64DataBytes = 0;
    juce::int64 lastFormat = -1;

    // RF64 keeps its real size in the ds64 chunk, so the 32-bit field here is passed over.
    if (rf64)
        in.skipNextBytes (4);
    else
        end = static_cast<juce::int64> (readU32 (in)) + in.getPosition();

    const auto riffStart = in.getPosition();

    // Returned without format fields; checkPcmHeader lets such a header through for the decoder to
    // refuse.
    if (readId (in) != chunkId ("WAVE"))
        return h;

    if (rf64)
    {
        if (readId (in) != chunkId ("ds64"))
            return h;

        // The fixed part of ds64 is three 64-bit values and a 32-bit table length, 28 bytes in
        // all.
        const auto length = readU32 (in);
        if (length < 28)
            return h;

        // Chunks are padded to an even size, so a length of 29 takes 30 bytes.
        const auto chunkEnd = in.getPosition() + length + (length & 1);
        const auto riffBytes = static_cast<juce::uint64> (in.readInt64());
        rf64DataBytes = in.readInt64();

        // No disk holds 2^62 bytes; past that the decoder's own sums overflow.
        if (rf64DataBytes < 0 || rf64DataBytes > maxRf64Bytes)
        {
            h.impossible = "the RF64 header claims " + juce::String (rf64DataBytes) + " bytes of audio data";
            return h;
        }

        // Clamped so that adding the start cannot overflow; a larger claim merely lets the walk
        // run to the end of the file.
        end = riffStart + static_cast<juce::int64> (std::min<juce::uint64> (riffBytes, maxRf64Bytes));
        in.setPosition (chunkEnd);
    }

    // The second condition ends the walk when the header claims more than the file holds.
    while (in.getPosition() < end && ! in.isExhausted())
    {
        const auto type = readId (in);
        const auto length = readU32 (in);
        auto chunkEnd = in.getPosition() + length + (length & 1);

        if (type == chunkId ("fmt "))
        {
            // Only the last format chunk counts; the decoder is shown that one alone.
            if (lastFormat >= 0)
                h.metadataIds.push_back (lastFormat);

            // The id and size just read take 8 bytes, so this is where the id itself begins.
            lastFormat = in.getPosition() - 8;
            readWavFormat (in, length, h);
        }
        else if (type == chunkId ("data"))
        {
            // As with format chunks, the last data chunk counts and an earlier one is hidden from
            // the decoder.
            if (h.dataStart >= 0)
                h.metadataIds.push_back (h.dataStart - 8);

            h.dataStart = in.getPosition();
            // The ds64 size takes precedence, since a 32-bit field cannot express a large one; if
            // it is 0, the chunk's own length is used.
            h.dataBytes = rf64 && rf64DataBytes > 0 ? rf64DataBytes : static_cast<juce::int64> (length);

            if (rf64 && rf64DataBytes > 0)
                chunkEnd = in.getPosition() + rf64DataBytes + (rf64DataBytes & 1);
        }
        else
        {
            h.metadataIds.push_back (in.getPosition() - 8);
        }

        // Moves by the chunk's stated size, however much of it was read.
        in.setPosition (chunkEnd);
    }

    return h;
}

// The 80-bit extended sample rate; 0 where the decoder refuses the exponent.
double readExtendedRate (juce::InputStream& in)
{
    // Zeroed first, so a read that delivers nothing gives an exponent that is refused below.
    unsigned char bytes[10] {};
    in.read (bytes, 10);

    // Refuses negative numbers, values below 2 and exponents that reach 2^30 or more.
    if ((bytes[0] & 0x80) != 0 || bytes[0] <= 0x3f || bytes[0] > 0x40 || (bytes[0] == 0x40 && bytes[1] > 0x1c))
        return 0.0;

    // 16383 is the exponent's bias, and 63 accounts for reading the mantissa as a whole number.
    // For 44100 the exponent field is 0x400e, giving -48, and the mantissa is 44100 times 2^48.
    const int exponent = ((bytes[0] & 0x7f) << 8 | bytes[1]) - 16383 - 63;
    juce::uint64 mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = mantissa << 8 | bytes[i];

    return std::ldexp (static_cast<double> (mantissa), exponent);
}

// Sets valid to false where the walk should stop. The fields read up to then stay in the header,
// so checkPcmHeader can name the bad one.
void readAiffCommon (juce::InputStream& in, juce::uint32 length, bool& valid, PcmHeader& h)
{
    h.channels = readU16Be (in);
    in.skipNextBytes (4); // frames: the decoder's own count is taken later
    h.bitsPerSample = readU16Be (in);
    h.sampleRate = readExtendedRate (in);
    h.encoding = chunkId ("NONE");
    h.knownEncoding = true;
    valid = h.sampleRate > 0.0;

    // A plain AIFF chunk is 18 bytes and has no compression id, so it keeps "NONE" from above.
    if (valid && length > 18)
    {
        const auto compression = readId (in);
        h.encoding = compression;
        h.isFloat = compression == chunkId ("fl32") || compression == chunkId ("FL32");
        h.knownEncoding = h.isFloat || compression == chunkId ("NONE") || compression == chunkId ("twos")
                          || compression == chunkId ("sowt");
        valid = h.knownEncoding;
    }
}

// FORM AIFF or AIFC, after "FORM".
std::optional<PcmHeader> readAiff (juce::InputStream& in)
{
    PcmHeader h;
    h.container = PcmHeader::Container::aiff;

    const auto length = in.readIntBigEndian();
    const auto end = in.getPosition() + length;
    const auto kind = readId (in);

    // Another kind of FORM file yields no header at all, unlike a RIFF file that is not WAVE.
    if (kind != chunkId ("AIFF") && kind != chunkId ("AIFC"))
        return std::nullopt;

    // Once all three are seen, the next chunk of another type ends the walk. A file without FVER
    // is walked to its end.
    bool gotVersion = false, gotData = false, gotCommon = false;

    while (in.getPosition() < end)
    {
        const auto type = readId (in);
        const auto chunkLength = readU32Be (in);
        const auto chunkEnd = in.getPosition() + chunkLength;

        if (type == chunkId ("FVER"))
        {
            gotVersion = true;
            const auto version = readU32Be (in);
            // An unknown version ends the walk with what was gathered so far.
            if (version != 0 && version != 0xa2805140)
                break;
        }
        else if (type == chunkId ("COMM"))
        {
            gotCommon = true;
            bool valid = false;
            readAiffCommon (in, chunkLength, valid, h);
            if (! valid)
                break;
        }
        else if (type == chunkId ("SSND"))
        {
            gotData = true;
            const auto offset = in.readIntBigEndian();
            // The offset is followed by a 4-byte block size, then by that many bytes before the
            // audio. With the chunk body at 46 and an offset of 0, the audio starts at 54.
            h.dataStart = in.getPosition() + 4 + offset;
        }
        else
        {
            // Recorded before the break, so the chunk that ends the walk is masked as well.
            h.metadataIds.push_back (in.getPosition() - 8);

            if ((gotVersion && gotData && gotCommon) || in.isExhausted())
                break;
        }

        in.setPosition (chunkEnd + (chunkEnd & 1));
    }

    return h;
}
// The file as the decoder is to see it: every metadata chunk id replaced,
// the rest untouched.
class MetadataMaskStream final : public juce::InputStream
{
public:
    MetadataMaskStream (std::unique_ptr<juce::InputStream> s, std::vector<juce::int64> ids, const char* replacement)
        : source (std::move (s)), positions (std::move (ids))
    {
        // The binary search in read needs ascending order, but an earlier format or data chunk is
        // recorded only when a later one turns up.
        std::sort (positions.begin(), positions.end());
        std::memcpy (mask, replacement, 4);
    }

    // Length and positions pass straight through, as replacing an id never moves a byte.
    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        // Taken before the read, which advances the source.
        const auto start = source->getPosition();
        const int got = source->read (destination, maxBytes);
        auto* bytes = static_cast<char*> (destination);

        // Ids that overlap [start, start + got).
        for (auto it = std::lower_bound (positions.begin(), positions.end(), start - 3);
             it != positions.end() && *it < start + got; ++it)
            for (juce::int64 i = 0; i < 4; ++i)
                if (*it + i >= start && *it + i < start + got)
                    bytes[*it + i - start] = mask[i];

        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<juce::int64> positions;
    char mask[4] {};
};
} // namespace

std::unique_ptr<juce::InputStream> withoutMetadata (std::unique_ptr<juce::InputStream> stream, const PcmHeader& header)
{
    // An "acid" chunk the WAV decoder reads as a few fixed fields; an
    // unknown id the AIFF decoder skips.
    const char* harmless = header.container == PcmHeader::Container::wav ? "acid" : "JUNK";
    // The new stream owns the old one and a copy of the positions, so the header need not outlive
    // it.
    return std::make_unique<MetadataMaskStream> (std::move (stream), header.metadataIds, harmless);
}

// Returns nothing for a file that is neither RIFF, RF64 nor FORM.
std::optional<PcmHeader> readPcmHeader (juce::InputStream& stream)
{
    stream.setPosition (0);
    const auto magic = readId (stream);
    std::optional<PcmHeader> header;

    if (magic == chunkId ("RIFF") || magic == chunkId ("RF64"))
        header = readWav (stream, magic == chunkId ("RF64"));
    else if (magic == chunkId ("FORM"))
        header = readAiff (stream);

    // Leaves the stream at the start for whoever reads it next.
    stream.setPosition (0);
    return header;
}

// The order matters: an impossible size may have ended the walk before the other fields were read,
// the encoding decides which bit depths are allowed, and the frame size needs checked channels and
// bits.
Outcome checkPcmHeader (const PcmHeader& h, const juce::String& shown)
{
    if (h.impossible.isNotEmpty())
        return Outcome::input (shown + ": " + h.impossible);

    if (h.channels < 0)
        return Outcome::success(); // no format chunk: the decoder refuses the file

    if (auto outcome = checkChannelsAndRate (h.channels, h.sampleRate, shown); ! outcome.ok())
        return outcome;

    const bool wav = h.container == PcmHeader::Container::wav;

    if (! h.knownEncoding)
    {
        if (wav)
            return Outcome::input (shown + ": WAV encoding 0x" + juce::String::toHexString (static_cast<int> (h.encoding)).paddedLeft ('0', 4)
                                   + " is not supported (integer PCM or 32-bit float only)");

        // Unpacks the id lowest byte first, the reverse of chunkId. Characters outside the list
        // below are dropped from the message.
        const char name[] = { static_cast<char> (h.encoding & 0xff), static_cast<char> ((h.encoding >> 8) & 0xff),
                              static_cast<char> ((h.encoding >> 16) & 0xff), static_cast<char> (h.encoding >> 24), 0 };
        return Outcome::input (shown + ": AIFC compression '" + juce::String::fromUTF8 (name).retainCharacters (
                                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
                               + "' is not supported (uncompressed or 32-bit float only)");
    }

    const auto bits = h.bitsPerSample;

    // 64-bit float is WAV's alone; the renderer reads it itself (see isFloat64Wav).
    const bool floatBitsOk = bits == 32 || (wav && bits == 64);

    if (h.isFloat ? ! floatBitsOk : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return Outcome::input (shown + ": " + juce::String (bits) + " bits per sample is outside what "
                               + (h.isFloat ? (wav ? "float samples allow (32 or 64)" : "float samples allow (32)")
                                            : "integer samples allow (8, 16, 24 or 32)"));

    // Exact, because the bit depths that get this far are multiples of 8: stereo at 24 bits gives
    // 6 bytes.
    const auto frameBytes = h.channels * bits / 8;

    // AIFF has no block align field, so only WAV is compared.
    if (wav && h.blockAlign != frameBytes)
        return Outcome::input (shown + ": block align " + juce::String (h.blockAlign) + " does not match "
                               + juce::String (h.channels) + " channel(s) of " + juce::String (bits) + " bits ("
                               + juce::String (frameBytes) + " bytes per frame)");

    return Outcome::success();
}

// Counts whole frames from the audio's start to the end of the file, whatever dataBytes claims. A
// 1044-byte file with data at 44 and 6-byte frames gives 166, and the last 4 bytes are dropped.
juce::int64 framesHeld (const PcmHeader& header, juce::int64 fileSize)
{
    const auto frameBytes = header.channels * header.bitsPerSample / 8;

    // Also prevents a division by zero when the channels or bits make a frame smaller than one
    // byte.
    if (header.dataStart < 0 || frameBytes <= 0 || header.dataStart >= fileSize)
        return 0;

    return (fileSize - header.dataStart) / frameBytes;
}
} // namespace render
