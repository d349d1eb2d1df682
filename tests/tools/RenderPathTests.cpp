// File names and files as they come: a leading "~", bytes that are not
// UTF-8, control characters, a folder named like a preset, FIFOs, devices,
// a full disk and files whose permissions must survive a --force.

#include "RenderTestSupport.h"

#if defined(ZEM_RENDER_EXE)

#include "SpecialFiles.h"

#include <sys/stat.h>

using namespace rendertest;

namespace
{
constexpr double rate = 48000.0;

// Each test starts with in.wav in the test folder: stereo, half a second at 48 kHz, so 24000
// frames of 16-bit PCM.
class RenderPaths : public RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        writeWav (file ("in.wav"), sine (2, rate, 0.5, 0.3f, 440.0), rate, 16);
    }

    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // The folder quoted for the shell.
    juce::String quotedFolder() const { return "'" + folder.getFullPathName() + "'"; }
};

bool existsByBytes (const std::string& path)
{
    // stat takes the bytes as they are, so a name that is not UTF-8 is looked up without passing
    // through a juce::String.
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0;
}

// Strict JSON (RFC 8259): the whole text one value, strings with only the
// escapes JSON has and no raw control characters. Empty when valid, else
// where it fails.
class StrictJson
{
public:
    static juce::String problem (const std::string& text)
    {
        StrictJson parser { text };
        parser.space();
        // The position is where reading stopped, which can be one past the faulty byte, since
        // string() steps over a byte before judging it.
        if (! parser.value())
            return "invalid at byte " + juce::String (static_cast<int> (parser.at));
        parser.space();
        return parser.at == text.size() ? juce::String() : "text after the value at " + juce::String (static_cast<int> (parser.at));
    }

private:
    const std::string& s;
    size_t at = 0;

    explicit StrictJson (const std::string& text) : s (text) {}

    bool more() const { return at < s.size(); }
    // The end of the text reads as a NUL, which no rule of the grammar accepts, so value(),
    // container() and number() need no end check of their own. A real NUL byte is refused in the
    // same way.
    char peek() const { return more() ? s[at] : '\0'; }
    void space() { while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at; }
    bool literal (const char* word) { const std::string w (word); if (s.compare (at, w.size(), w) != 0) return false; at += w.size(); return true; }

    bool value()
    {
        switch (peek())
        {
            case '{': return container ('}', true);
            case '[': return container (']', false);
            case '"': return string();
            case 't': return literal ("true");
            case 'f': return literal ("false");
            case 'n': return literal ("null");
            default:  return number();
        }
    }

    // Reads an object or an array; the two differ only in the key and colon before each value. It
    // and value() call each other, so the depth of nesting is bounded by the stack.
    bool container (char close, bool object)
    {
        ++at;
        space();
        // The empty container is accepted only here. After a comma the loop demands another
        // member, so [1,] fails in value() at the closing bracket.
        if (peek() == close) { ++at; return true; }

        for (;;)
        {
            if (object)
            {
                if (! string()) return false;
                space();
                if (peek() != ':') return false;
                ++at;
                space();
            }

            if (! value()) return false;
            space();
            if (peek() == close) { ++at; return true; }
            if (peek() != ',') return false;
            ++at;
            space();
        }
    }

    bool string()
    {
        if (peek() != '"') return false;
        ++at;

        while (more())
        {
            // The cast matters where char is signed: a byte such as 0xE9 would be negative there
            // and fall under the 0x20 test as if it were a control character.
            const auto c = static_cast<unsigned char> (s[at++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (! more()) return false;

            const char e = s[at++];
            if (e == 'u')
            {
                // Four hex digits must follow, and more() is tested before each so that a text
                // ending in the middle of an escape fails.
                for (int i = 0; i < 4; ++i)
                    if (! more() || ! std::isxdigit (static_cast<unsigned char> (s[at++]))) return false;
            }
            else if (std::string ("\"\\/bfnrt").find (e) == std::string::npos)
            {
                return false;
            }
        }

        return false;
    }

    bool number()
    {
        const auto start = at;
        if (peek() == '-') ++at;
        // A leading zero ends the integer part. For 01 the method succeeds after the 0, and the
        // caller then fails on the 1, where it expects a comma, a closing bracket or the end.
        if (peek() == '0') ++at;
        else if (peek() >= '1' && peek() <= '9') while (std::isdigit (static_cast<unsigned char> (peek()))) ++at;
        else return false;
        if (peek() == '.') { ++at; if (! std::isdigit (static_cast<unsigned char> (peek()))) return false; while (std::isdigit (static_cast<unsigned char> (peek()))) ++at; }
        if (peek() == 'e' || peek() == 'E')
        {
            ++at;
            if (peek() == '+' || peek() == '-') ++at;
            if (! std::isdigit (static_cast<unsigned char> (peek()))) return false;
            while (std::isdigit (static_cast<unsigned char> (peek()))) ++at;
        }
        return at > start;
    }
};

std::string fileBytes (const juce::File& f)
{
    // A file that cannot be read leaves the block empty, and StrictJson then reports the empty
    // text as invalid at byte 0.
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// 32-bit integer PCM, which JUCE's writer does not make.
void writeInt32Wav (const juce::File& target, const juce::AudioBuffer<float>& audio, int sampleRate)
{
    juce::MemoryOutputStream out;
    const int channels = audio.getNumChannels(), frames = audio.getNumSamples();
    const int dataBytes = channels * frames * 4;
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples. writeInt and writeShort write little-endian, as
    // WAV requires.
    out.write ("RIFF", 4); out.writeInt (36 + dataBytes); out.write ("WAVE", 4);
    out.write ("fmt ", 4); out.writeInt (16); out.writeShort (1); out.writeShort (static_cast<short> (channels));
    out.writeInt (sampleRate); out.writeInt (sampleRate * channels * 4); out.writeShort (static_cast<short> (channels * 4)); out.writeShort (32);
    out.write ("data", 4); out.writeInt (dataBytes);
    // Samples are interleaved, so the channel loop is the inner one. The scale is the largest int,
    // applied in double because a float cannot hold it exactly; samples must stay within -1 to 1
    // or the result no longer fits an int.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.writeInt (static_cast<int> (std::lrint (audio.getSample (c, i) * 2147483647.0)));
    target.replaceWithData (out.getData(), out.getDataSize());
}

// 64-bit float PCM (format tag 3), the form many editors export.
void writeFloat64Wav (const juce::File& target, const juce::AudioBuffer<float>& audio, int sampleRate)
{
    juce::MemoryOutputStream out;
    const int channels = audio.getNumChannels(), frames = audio.getNumSamples();
    const int dataBytes = channels * frames * 8;
    out.write ("RIFF", 4); out.writeInt (36 + dataBytes); out.write ("WAVE", 4);
    out.write ("fmt ", 4); out.writeInt (16); out.writeShort (3); out.writeShort (static_cast<short> (channels));
    out.writeInt (sampleRate); out.writeInt (sampleRate * channels * 8); out.writeShort (static_cast<short> (channels * 8)); out.writeShort (64);
    out.write ("data", 4); out.writeInt (dataBytes);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out.writeDouble (static_cast<double> (audio.getSample (c, i)));
    target.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace

TEST_F (RenderPaths, ANameStartingWithATildeIsAName)
{
    // Not file(): getChildFile would read these names as home folders too.
    const auto named = [this] (const juce::String& name) { return juce::File (folder.getFullPathName() + "/" + name); };
    ASSERT_TRUE (file ("sub").createDirectory().wasOk());
    ASSERT_TRUE (file ("in.wav").copyFileTo (named ("sub/~take.wav")));
    ASSERT_TRUE (file ("in.wav").copyFileTo (named ("~top.wav")));
    ASSERT_TRUE (file ("out").createDirectory().wasOk());

    // The single quotes keep the shell from expanding the tilde, so the renderer gets it as typed.
    // The cases cover an input in a subfolder, an output folder, an input at the top and an output
    // name; without -o the result goes beside the input with .zem before the extension.
    const struct { const char* arguments; const char* written; } cases[] = {
        { "'sub/~take.wav'", "sub/~take.zem.wav" },
        { "-o out '~top.wav'", "out/~top.wav" },
        { "--loudness -20 '~top.wav'", "~top.zem.wav" },
        { "-o '~named.wav' in.wav", "~named.wav" },
    };

    for (const auto& c : cases)
    {
        // Changing into the folder first allows a relative name, whose first character can then be
        // the tilde. exec replaces the shell, so the exit code is the renderer's own.
        const auto result = runRendererScript ("cd " + quotedFolder() + " && exec \"$0\" -q " + c.arguments);
        EXPECT_EQ (result.exitCode, 0) << c.arguments << ": " << result.output;
        EXPECT_TRUE (named (c.written).existsAsFile()) << c.arguments;
    }
}

TEST_F (RenderPaths, ANameThatIsNotUtf8OpensByItsBytes)
{
    // 0xE9 announces a three-byte UTF-8 sequence, and the full stop after it cannot continue one,
    // so the name is not UTF-8.
    const auto raw = folder.getFullPathName().toStdString() + "/take\xe9.wav";
    ASSERT_EQ (::rename (path ("in.wav").toRawUTF8(), raw.c_str()), 0);
    ASSERT_TRUE (file ("out").createDirectory().wasOk());

    // printf makes the byte inside the shell from octal 351, which is 0xE9, so the raw byte never
    // has to pass through the script text.
    auto result = runRendererScript ("cd " + quotedFolder() + " && exec \"$0\" -q \"$(printf 'take\\351.wav')\"");
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (existsByBytes (folder.getFullPathName().toStdString() + "/take\xe9.zem.wav"));

    result = runRendererScript ("cd " + quotedFolder() + " && exec \"$0\" -q -o out --report r.json \"$(printf 'take\\351.wav')\"");
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (existsByBytes (folder.getFullPathName().toStdString() + "/out/take\xe9.wav"));
    EXPECT_EQ (StrictJson::problem (fileBytes (file ("r.json"))), juce::String());

    // Errors name it with the byte shown, never as broken text.
    result = runRendererScript ("cd " + quotedFolder() + " && exec \"$0\" -q \"$(printf 'gone\\351.wav')\"");
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("gone\\xE9.wav: no such file")) << result.output;

    // Nothing is left but what was asked for.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 4); // take, take.zem, out, r.json
}

TEST_F (RenderPaths, TheReportIsStrictJsonWhateverTheNames)
{
    std::string name = "ctl";
    for (int c = 1; c < 0x20; ++c)
        if (c != '/')
            name += static_cast<char> (c);
    name += "\x7f\"\\u.wav";

    const auto input = folder.getFullPathName().toStdString() + "/" + name;
    ASSERT_EQ (::rename (path ("in.wav").toRawUTF8(), input.c_str()), 0);

    ASSERT_TRUE (file ("out").createDirectory().wasOk());
    const auto result = runRenderer ({ "-q", "-o", path ("out"), "--report", path ("r.json"),
                                       juce::String::fromUTF8 (input.c_str()), path ("missing\a.wav") });
    // The missing second input makes the exit code 2, yet the report must still be written and
    // list both files.
    EXPECT_EQ (result.exitCode, 2) << result.output;

    const auto text = fileBytes (file ("r.json"));
    ASSERT_EQ (StrictJson::problem (text), juce::String()) << text;

    const auto report = juce::JSON::parse (juce::String::fromUTF8 (text.c_str()));
    EXPECT_EQ (report["files"][0]["input"].toString(), juce::String::fromUTF8 (input.c_str()));
    EXPECT_EQ (report["files"][1]["input"].toString(), path ("missing\a.wav"));
    EXPECT_NE (text.find ("\\u0007"), std::string::npos);
}

TEST_F (RenderPaths, ControlCharactersInNamesNeverReachTheTerminalRaw)
{
    // ESC [2J clears a terminal and the newline would split the message; the missing name below,
    // with ESC ]0; in it, would set the window title. Both must come out as visible escapes.
    const auto name = juce::String ("a\x1b[2Jb\nc.wav");
    ASSERT_TRUE (file ("in.wav").moveFileTo (file (name)));

    ASSERT_TRUE (file ("out").createDirectory().wasOk());
    const auto result = runRenderer ({ "-o", path ("out"), path (name), path ("gone\x1b]0;x\a.wav") });
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_FALSE (result.output.containsChar (0x1b)) << result.output;
    EXPECT_FALSE (result.output.containsChar ('\a')) << result.output;
    EXPECT_TRUE (result.output.contains ("a\\e[2Jb\\nc.wav")) << result.output;
    EXPECT_TRUE (result.output.contains ("gone\\e]0;x\\x07.wav: no such file")) << result.output;
    // One line for each input. A raw newline from the first name would make three.
    EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 2) << result.output;
}

TEST_F (RenderPaths, AFolderNamedLikeAPresetFallsThroughToThePreset)
{
    const auto home = file ("home");
    const auto presets = home.getChildFile ("Documents/KARNWORKS/ZEM-SORN/Presets");
    ASSERT_TRUE (presets.createDirectory().wasOk());
    // The preset sets press to 70 and nothing else, so a render by its name must match one with
    // --set press=70 sample for sample.
    presets.getChildFile ("vocals.zemp").replaceWithText ("<ZEMPRESET><P id=\"press\" v=\"70\"/></ZEMPRESET>");
    ASSERT_TRUE (file ("vocals").createDirectory().wasOk());

    // HOME is set for the renderer alone, which makes it look for user presets under the test
    // folder and not in the real home.
    const auto env = "cd " + quotedFolder() + " && HOME=" + home.getFullPathName().quoted ('\'') + " exec \"$0\" -q ";
    auto result = runRendererScript (env + "-p vocals -o byname.wav in.wav");
    EXPECT_EQ (result.exitCode, 0) << result.output;

    result = runRendererScript (env + "-o byset.wav --set press=70 in.wav");
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (identical (readAudio (file ("byname.wav")).buffer, readAudio (file ("byset.wav")).buffer));

    // A path is always a file: a folder given as one is an error.
    result = runRendererScript (env + "-p ./vocals -o x.wav in.wav");
    EXPECT_EQ (result.exitCode, 2) << result.output;
    EXPECT_TRUE (result.output.contains ("is a folder")) << result.output;
}

TEST_F (RenderPaths, PresetAndStateFilesMustBeSmallRegularFiles)
{
    ASSERT_TRUE (special_files::makeFifo (file ("pipe.zemp")));
    ASSERT_TRUE (special_files::makeFifo (file ("state.xml")));
    // The links point at a device, so the check must judge the target and not the link.
    ASSERT_TRUE (special_files::linkTo (file ("zero.zemp"), "/dev/zero"));
    ASSERT_TRUE (special_files::linkTo (file ("zero.xml"), "/dev/zero"));

    const struct { juce::StringArray options; const char* message; } cases[] = {
        { { "-p", path ("pipe.zemp") }, "pipe.zemp: is not a regular file" },
        { { "-p", path ("zero.zemp") }, "zero.zemp: is not a regular file" },
        { { "--state", path ("state.xml") }, "state.xml: is not a regular file" },
        { { "--state", path ("zero.xml") }, "zero.xml: is not a regular file" },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.options;
        arguments.addArray ({ "-q", "-o", path ("out.wav"), path ("in.wav") });
        // Opening a FIFO that has no writer blocks and /dev/zero has no end, so a renderer that
        // read them would hang; this runner takes a limit.
        const auto result = runRendererFor (arguments, 10000);
        EXPECT_EQ (result.exitCode, 2) << c.message << ": " << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
    }
}

TEST_F (RenderPaths, ReplacedFilesKeepTheirPermissions)
{
    // The old file has 2400 frames, so the 24000 counted at the end can only come from the new
    // render.
    writeWav (file ("out.wav"), sine (1, rate, 0.05, 0.1f, 100.0), rate, 16);
    file ("r.json").replaceWithText ("{}");
    file ("p.png").replaceWithText ("old");
    // 0600 is narrower than the 0644 a new file gets under the usual umask of 022, so a file
    // swapped in without its mode copied would show.
    for (const char* name : { "out.wav", "r.json", "p.png" })
        ASSERT_TRUE (special_files::setMode (file (name), 0600));

    const auto result = runRenderer ({ "-q", "--force", "-o", path ("out.wav"), "--report", path ("r.json"),
                                       "--plot", path ("p.png"), path ("in.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    for (const char* name : { "out.wav", "r.json", "p.png" })
        EXPECT_EQ (special_files::modeOf (file (name)), 0600) << name;

    EXPECT_EQ (readAudio (file ("out.wav")).buffer.getNumSamples(), 24000);
}

TEST_F (RenderPaths, AFullDiskFailsTheReportAndKeepsTheOldOne)
{
    ZEM_SMALL_DISK_OR_SKIP (disk, juce::File());
    const auto report = disk.file ("r.json");
    ASSERT_TRUE (report.replaceWithText ("{\"old\": true}"));
    // The old report has to be written before the disk is filled, or there would be no room for
    // it.
    disk.fill();

    // The audio goes to /dev/null, so the report is the one output that needs space on the full
    // disk and exit code 3 must come from it.
    const auto result = runRenderer ({ "-q", "--force", "-o", "/dev/null", "--report", report.getFullPathName(), path ("in.wav") });
    EXPECT_EQ (result.exitCode, 3) << result.output;
    EXPECT_TRUE (result.output.contains ("r.json: the report cannot be written")) << result.output;
    // Opening the old report for writing in place would have emptied it before the write failed.
    EXPECT_EQ (report.loadFileAsString(), "{\"old\": true}");
    EXPECT_EQ (disk.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

// Each with the right result or a clear message.
TEST_F (RenderPaths, SmallFaults)
{
    // press=1e9 is a valid number outside the parameter's range, so it is pulled to 100 with a
    // warning, even under -q, and the run succeeds. An output name ending in .mp3 is a usage
    // error, exit code 1. -j1 has its value attached without a space.
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message; // in the output, when not empty
    } cases[] = {
        { { "-o", "/dev/null", path ("in.wav") }, 0, "" },
        { { "-o", path ("l.wav"), "--loudness", "-20", "--report", "/dev/null", "--plot", "/dev/zero", path ("in.wav") }, 0, "" },
        { { "-o", path ("out.mp3"), path ("in.wav") }, 1, "out.mp3: .mp3 is not a format this program writes" },
        { { "-j1", "-o", path ("j.wav"), path ("in.wav") }, 0, "" },
        { { "-q", "--set", "press=1e9", "-o", path ("s.wav"), path ("in.wav") }, 0,
          "warning: --set press=1000000000 is outside 0 to 100; using 100" },
        { { "-q", "--set", "output=-30", "-o", path ("t.wav"), path ("in.wav") }, 0, "output=\xe2\x88\x92" "30 is outside" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.arguments.joinIntoString (" ") << ": " << result.output;
        if (*c.message != 0)
        {
            EXPECT_TRUE (result.output.contains (juce::String::fromUTF8 (c.message))) << result.output;
        }
    }

    EXPECT_FALSE (file ("out.mp3").exists());
    EXPECT_TRUE (file ("j.wav").existsAsFile());
}

TEST_F (RenderPaths, WideInputsKeepTheirPrecision)
{
    const auto signal = sine (2, rate, 0.1, 0.5f, 440.0);
    writeInt32Wav (file ("int32.wav"), signal, static_cast<int> (rate));
    writeFloat64Wav (file ("float64.wav"), signal, static_cast<int> (rate));

    for (const char* name : { "int32.wav", "float64.wav" })
    {
        juce::StringArray arguments { "-q", "-o", path (juce::String ("out-") + name) };
        arguments.addArray (unityArguments());
        arguments.add (path (name));
        const auto result = runRenderer (arguments);
        ASSERT_EQ (result.exitCode, 0) << name << ": " << result.output;

        const auto out = readAudio (file (juce::String ("out-") + name));
        // A 32-bit integer input and a 64-bit float one are both written as 32-bit float when no
        // --bits is given.
        EXPECT_EQ (out.bitsPerSample, 32) << name;
        EXPECT_TRUE (out.isFloat) << name;
        EXPECT_EQ (out.buffer.getNumSamples(), signal.getNumSamples()) << name;
        // Compares frames 2000 to 3999 of 4800, away from the start-up at one end and the last
        // frames at the other.
        EXPECT_LT (maxAbsDifference (out.buffer, signal, 2000, 2000), 0.01f) << name;
    }
}

TEST_F (RenderPaths, ListingPresetsCreatesNoFolder)
{
    const auto home = file ("home");
    // The home folder exists but is empty, so anything the listing created in it would be counted
    // below.
    ASSERT_TRUE (home.createDirectory().wasOk());

    const auto result = runRendererScript ("HOME=" + home.getFullPathName().quoted ('\'') + " exec \"$0\" --list-presets");
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.startsWith ("Default")) << result.output;
    EXPECT_EQ (home.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

// Every example block ends before the text that follows it starts.
TEST (RenderManPage, NoTextRunsOnAfterAnExample)
{
    const auto lines = juce::StringArray::fromLines (
        juce::File (ZEM_SOURCE_DIR).getChildFile ("resources/linux/zem-sorn-render.1").loadFileAsString());
    // A man page that could not be read gives an empty text, and the loop would then pass without
    // checking a line.
    ASSERT_GT (lines.size(), 50);

    for (int i = 0; i + 1 < lines.size(); ++i)
    {
        // .RE ends an indented block, and the next line must be another request or macro, which
        // starts with a dot. The message prints i + 2 because that line has index i + 1 and
        // editors count from 1.
        if (lines[i] == ".RE")
        {
            EXPECT_TRUE (lines[i + 1].startsWithChar ('.')) << "line " << i + 2 << ": " << lines[i + 1];
        }
    }
}

#endif
