#if defined(ZEM_RENDER_EXE)

#include "render/Progress.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace render;

namespace
{
// What the progress display wrote, captured through a temporary stream.
class Captured
{
public:
    Captured() : stream (std::tmpfile()) {}
    ~Captured() { if (stream != nullptr) std::fclose (stream); }

    std::FILE* get() const noexcept { return stream; }

    juce::String text() const
    {
        std::fflush (stream);
        std::rewind (stream);
        juce::MemoryOutputStream bytes;
        char chunk[4096];

        for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), stream)) > 0;)
            bytes.write (chunk, n);

        return bytes.toUTF8();
    }

private:
    std::FILE* stream;
};

const std::vector<Progress::File> twoFiles { { "a.wav -> a.zem.wav", 48000, 48000.0 }, { "b.wav -> b.zem.wav", 96000, 96000.0 } };
} // namespace

TEST (RenderProgress, OneBarForTheWholeBatchBelowTheFinishedLines)
{
    Captured out;
    Progress progress (false, true, out.get());
    progress.startBatch (twoFiles);

    progress.start (0);
    progress.start (1);
    progress.update (1, 96000, 96000); // b done first: half of the batch's audio
    progress.print (progress.finish (0));
    progress.print ("second line");
    progress.endBatch();

    const auto text = out.text();
    const auto firstLine = text.indexOf ("a.wav -> a.zem.wav: 100 %, 1.0 s of audio in ");
    ASSERT_GE (firstLine, 0) << text;

    // Each line is printed on a cleared row, whole, and the bar comes back below it.
    EXPECT_TRUE (text.substring (0, firstLine).endsWith ("\r\033[K")) << text;
    EXPECT_TRUE (text.contains ("x real time\n\r1/2 files  [")) << text;
    EXPECT_TRUE (text.contains ("second line\n\r1/2 files  [############################] 100 %")) << text;
    EXPECT_TRUE (text.endsWith ("\r\033[K")) << text; // the bar is gone at the end
}

TEST (RenderProgress, WithoutATerminalOrWhenQuietOnlyLinesAppear)
{
    for (const bool terminal : { false, true })
    {
        Captured out;
        Progress progress (terminal, terminal, out.get()); // a terminal, but quiet
        progress.startBatch (twoFiles);
        progress.start (0);
        progress.update (0, 24000, 48000);
        progress.print ("first");
        progress.print ("second");
        progress.endBatch();

        EXPECT_EQ (out.text(), "first\nsecond\n") << terminal;
    }

    // A single file's bar carries the file's own label.
    Captured out;
    Progress progress (false, true, out.get());
    progress.startBatch ({ twoFiles[0] });
    progress.print ("line");
    EXPECT_TRUE (out.text().contains ("line\n\ra.wav -> a.zem.wav  [")) << out.text();
}

#endif
