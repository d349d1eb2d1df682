/*
 * Runs the renderer as a child process, sends it a real signal in the middle of a render and
 * checks the exit code, the log and the files left behind. The fixture writes an input slow enough
 * to be caught, waitForTemporary polls the output folder until a render is visibly under way, and
 * only then does a test send its signal and wait. `started` has to be asserted first, since pid
 * begins as 0, which kill reads as the caller's own process group. The log is read after the wait,
 * when the child has ended.
 */
#if defined(ZEM_RENDER_EXE)

#include "RenderTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace rendertest;

namespace
{
constexpr double rate = 8000.0;

// The renderer as a child process of its own, so a real signal can reach it.
// Standard output and error go to a file.
class RendererProcess
{
public:
    RendererProcess (const juce::StringArray& arguments, const juce::File& log)
    {
        std::vector<std::string> texts { ZEM_RENDER_EXE };
        for (const auto& a : arguments)
            texts.push_back (a.toStdString());

        // The strings have to be complete before argv takes pointers into them: a later push_back
        // could move them and leave argv dangling.
        std::vector<char*> argv;
        for (auto& t : texts)
            argv.push_back (t.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Comes after the open: descriptor 2 copies whatever 1 is at that moment, so in the other
        // order errors would go to the test's own output and miss the log.
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        started = posix_spawn (&pid, ZEM_RENDER_EXE, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~RendererProcess()
    {
        // A failed ASSERT leaves the test with the renderer still working; kill and reap it, so
        // that neither a busy process nor a zombie stays.
        if (started && ! finished)
        {
            ::kill (pid, SIGKILL);
            wait();
        }
    }

    bool isRunning() const
    {
        return started && ! finished && ::waitpid (pid, nullptr, WNOHANG) == 0;
    }

    void send (int signal) const { ::kill (pid, signal); }

    // The exit code, or -signal when the process was ended by a signal.
    int wait()
    {
        int status = 0;
        // Tells the destructor to leave the pid alone from here on: once reaped, the number may
        // belong to another process.
        finished = true;

        if (::waitpid (pid, &status, 0) != pid)
            return -1000;

        // A renderer that catches SIGINT and exits by itself gives 130 here, one killed by it
        // gives -2, so the tests can tell an orderly stop from a plain death.
        return WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
    }

    bool started = false;

private:
    pid_t pid = 0;
    bool finished = false;
};

class RenderInterruption : public RenderFixture
{
protected:
    // Two minutes at 8 kHz in blocks of one sample: several seconds of work.
    void writeLongInput (const juce::String& name)
    {
        // 120 s at 8000 Hz are 960,000 samples, and `--block 1` makes a block of each.
        writeWav (file (name), sine (1, rate, 120.0, 0.3f, 440.0), rate, 16);
    }

    // Waits until a hidden temporary output with audio in it shows in
    // `where`, after the file `after` if one is given.
    static bool waitForTemporary (const juce::File& where, RendererProcess& process, const juce::File& after = {})
    {
        // Gives up after 30,000 naps of 1 ms, or as soon as the renderer has ended.
        for (int i = 0; i < 30000 && process.isRunning(); ++i)
        {
            // `after` is checked before the folder is listed, so a hidden file counts only with
            // that output already in place.
            if (after == juce::File() || after.existsAsFile())
                for (const auto& f : where.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
                    if (f.getFileName().startsWithChar ('.') && f.getSize() > 4096)
                        return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return false;
    }

    static juce::StringArray hiddenFiles (const juce::File& where)
    {
        juce::StringArray names;
        for (const auto& f : where.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            if (f.getFileName().startsWithChar ('.'))
                names.add (f.getFileName());
        return names;
    }
};
} // namespace

TEST_F (RenderInterruption, ASignalStopsTheRenderRemovesItsTemporaryFileAndKeepsTheOldOutput)
{
    struct Case
    {
        int signal;
        int exitCode;
        const char* name;
    };

    // Shell convention, 128 plus the signal number: SIGINT (2) gives 130, SIGTERM (15) gives 143.
    const Case cases[] = { { SIGINT, 130, "SIGINT" }, { SIGTERM, 143, "SIGTERM" } };

    writeLongInput ("long.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written anew for each case; its text shows at the end that the interrupted render didn't
        // replace it.
        file ("out.wav").replaceWithText ("an earlier render");

        RendererProcess process ({ "--force", "--block", "1", "-o", file ("out.wav").getFullPathName(),
                                   file ("long.wav").getFullPathName() },
                                 file ("log.txt"));
        ASSERT_TRUE (process.started);
        // Without this wait the signal could come before there is a temporary file, and finding
        // none afterwards would prove nothing.
        ASSERT_TRUE (waitForTemporary (folder, process)) << file ("log.txt").loadFileAsString();

        process.send (c.signal);
        EXPECT_EQ (process.wait(), c.exitCode);

        const auto log = file ("log.txt").loadFileAsString();
        EXPECT_TRUE (log.contains ("long.wav: interrupted by " + juce::String (c.name))) << log;
        EXPECT_EQ (hiddenFiles (folder).joinIntoString (" "), "") << log;
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render");
    }
}

TEST_F (RenderInterruption, ASignalStopsTheWholeBatchAndFinishedFilesStay)
{
    const auto shortInput = sine (1, rate, 0.5, 0.3f, 440.0);
    writeWav (file ("a.wav"), shortInput, rate, 16);
    writeLongInput ("b.wav");
    writeWav (file ("c.wav"), shortInput, rate, 16);
    const auto out = file ("out");
    ASSERT_TRUE (out.createDirectory().wasOk());

    RendererProcess process ({ "-j", "1", "--block", "1", "-o", out.getFullPathName(), file ("a.wav").getFullPathName(),
                               file ("b.wav").getFullPathName(), file ("c.wav").getFullPathName() },
                             file ("log.txt"));
    ASSERT_TRUE (process.started);
    // With one job and a.wav in place, the growing hidden file is b.wav's, so the signal hits the
    // second of three files.
    ASSERT_TRUE (waitForTemporary (out, process, out.getChildFile ("a.wav"))) << file ("log.txt").loadFileAsString();

    process.send (SIGTERM);
    EXPECT_EQ (process.wait(), 143);

    const auto log = file ("log.txt").loadFileAsString();
    EXPECT_TRUE (log.contains ("b.wav: interrupted by SIGTERM")) << log;
    EXPECT_FALSE (log.contains ("c.wav")) << log;

    juce::StringArray written;
    for (const auto& f : out.findChildFiles (juce::File::findFiles, false))
        written.add (f.getFileName());
    // The search takes in dot files too, so this exact match also rules out a leftover temporary.
    EXPECT_EQ (written.joinIntoString (" "), "a.wav");
    EXPECT_EQ (readAudio (out.getChildFile ("a.wav")).buffer.getNumSamples(), shortInput.getNumSamples());
}

// With two jobs the short files finish beside a long one. A signal stops the
// two files under way, spools and all, and no further file starts; what
// finished stays, with its line.
TEST_F (RenderInterruption, ParallelJobsStopTogetherAndKeepWhatFinished)
{
    const auto shortInput = sine (1, rate, 0.5, 0.3f, 440.0);
    writeWav (file ("a.wav"), shortInput, rate, 16);
    writeLongInput ("b.wav");
    writeWav (file ("c.wav"), shortInput, rate, 16);
    writeWav (file ("d.wav"), shortInput, rate, 16);
    writeLongInput ("e.wav");
    writeWav (file ("f.wav"), shortInput, rate, 16);
    const auto out = file ("out");
    ASSERT_TRUE (out.createDirectory().wasOk());

    juce::StringArray arguments { "-j", "2", "--loudness", "-20", "--block", "1", "-o", out.getFullPathName() };
    // In this order one worker stays on b.wav while the other goes through c.wav and d.wav and
    // then meets the long e.wav.
    for (const auto* name : { "a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav" })
        arguments.add (file (name).getFullPathName());

    RendererProcess process (arguments, file ("log.txt"));
    ASSERT_TRUE (process.started);
    ASSERT_TRUE (waitForTemporary (out, process, out.getChildFile ("d.wav"))) << file ("log.txt").loadFileAsString();

    process.send (SIGINT);
    EXPECT_EQ (process.wait(), 130);

    const auto log = file ("log.txt").loadFileAsString();
    EXPECT_TRUE (log.contains ("b.wav: interrupted by SIGINT")) << log;
    EXPECT_TRUE (log.contains ("d.wav -> d.wav: 100 %")) << log;
    // c.wav finished first, yet its line comes after b.wav's: lines follow input order, not the
    // order of completion.
    EXPECT_LT (log.indexOf ("b.wav: interrupted"), log.indexOf ("c.wav -> c.wav")) << log;
    EXPECT_FALSE (log.contains ("e.wav")) << log;
    EXPECT_FALSE (log.contains ("f.wav")) << log;
    EXPECT_EQ (hiddenFiles (out).joinIntoString (" "), "") << log;

    juce::StringArray written;
    for (const auto& f : out.findChildFiles (juce::File::findFiles, false))
        written.add (f.getFileName());
    written.sort (false);
    EXPECT_EQ (written.joinIntoString (" "), "a.wav c.wav d.wav");
}

#endif
