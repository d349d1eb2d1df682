/*
 * Tracks how far each file of a batch has got and shows the whole batch as a single bar on one
 * terminal line. startBatch must run first, because start, update and finish index the list it
 * builds. Worker threads report through update, which stores the counters and now and then
 * redraws; the lock keeps bar and printed lines from mixing on the stream.
 */
#include "Progress.h"

#include "TerminalText.h"

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace render
{
namespace
{
constexpr int barWidth = 28;
constexpr double redrawIntervalMs = 100.0;

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

// Asks about the process's standard error, whatever stream a Progress object writes to.
bool standardErrorIsTerminal()
{
   #if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
   #else
    return ::isatty (STDERR_FILENO) != 0;
   #endif
}

// Being quiet switches off the bar alone; print still writes its lines.
Progress::Progress (bool quiet, bool terminal, std::FILE* output)
    : showBar (terminal && ! quiet), stream (output)
{
}

void Progress::startBatch (const std::vector<File>& batch)
{
    // Replaces the whole list, so no thread may still be reporting on an earlier batch.
    files = std::vector<FileState> (batch.size());

    for (size_t i = 0; i < batch.size(); ++i)
    {
        files[i].label = batch[i].label;
        files[i].total = std::max<juce::int64> (batch[i].totalSamples, 0);
        // The rate is a divisor in finish and drawBar, so an unusable one is replaced.
        files[i].sampleRate = batch[i].sampleRate > 0.0 ? batch[i].sampleRate : 48000.0;
    }

    batchStartMs = nowMs();
}

void Progress::start (int file)
{
    files[static_cast<size_t> (file)].startMs = nowMs();
}

void Progress::update (int file, juce::int64 doneSamples, juce::int64 totalSamples)
{
    // Stored even without a bar, because finish needs the total for its summary.
    files[static_cast<size_t> (file)].done = doneSamples;
    files[static_cast<size_t> (file)].total = std::max<juce::int64> (totalSamples, 0);

    if (! showBar)
        return;

    const double now = nowMs();
    // Several threads may find the interval over, but the exchange succeeds only for the one that
    // still sees the old time.
    double last = lastDrawMs.load();

    // One thread draws per interval; the others go back to work at once.
    if (now - last >= redrawIntervalMs && lastDrawMs.compare_exchange_strong (last, now))
    {
        const juce::ScopedLock sl (lock);
        drawBar();
    }
}

// Returns the summary without printing it. A minute of audio done in 1.5 s reads "60.0 s of audio
// in 1.50 s, 40.0x real time".
juce::String Progress::finish (int file, const juce::String& note)
{
    auto& state = files[static_cast<size_t> (file)];
    state.finished = true;
    state.done = state.total.load();

    const double seconds = (nowMs() - state.startMs.load()) * 0.001;
    const double audioSeconds = static_cast<double> (state.total) / state.sampleRate;
    const double speed = seconds > 0.0 ? audioSeconds / seconds : 0.0;

    return state.label + ": 100 %, " + juce::String (audioSeconds, 1) + " s of audio in "
           + juce::String (seconds, 2) + " s, " + juce::String (speed, 1) + "x real time"
           + (note.isEmpty() ? juce::String() : "; " + note);
}

// The caller must hold the lock.
void Progress::drawBar()
{
    double doneSeconds = 0.0, totalSeconds = 0.0;
    int finished = 0;

    for (const auto& f : files)
    {
        const auto total = f.total.load();
        // Counting seconds instead of samples weighs files of different sample rates by their
        // length. The minimum keeps a file from counting for more than its total.
        doneSeconds += static_cast<double> (std::min (f.done.load(), total)) / f.sampleRate;
        totalSeconds += static_cast<double> (total) / f.sampleRate;
        finished += f.finished ? 1 : 0;
    }

    const double fraction = totalSeconds > 0.0 ? doneSeconds / totalSeconds : 1.0;
    // The cast rounds down, so 0.99 * 28 fills 27 places and the last one waits for the end.
    const int filled = juce::jlimit (0, barWidth, static_cast<int> (fraction * barWidth));
    const double seconds = (nowMs() - batchStartMs) * 0.001;
    const double speed = seconds > 0.0 ? doneSeconds / seconds : 0.0;

    const auto label = files.size() == 1 ? files.front().label
                                         : juce::String (finished) + "/" + juce::String (files.size()) + " files";

    const auto line = label + "  [" + juce::String::repeatedString ("#", filled)
                      + juce::String::repeatedString ("-", barWidth - filled) + "] "
                      + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + " %  "
                      + juce::String (speed, 1) + "x";

    // The line returns to the left margin and erases what a longer one left behind. It has no
    // newline, so it needs the explicit flush.
    std::fprintf (stream, "\r%s\033[K", terminalText (line).toRawUTF8());
    std::fflush (stream);
    barShown = true;
}

void Progress::clearBar()
{
    if (barShown)
        std::fputs ("\r\033[K", stream);

    barShown = false;
}

// Erases the bar, writes the line in its place and redraws the bar below, so that printed lines
// scroll above it.
void Progress::print (const juce::String& line)
{
    const juce::ScopedLock sl (lock);
    clearBar();
    std::fputs ((terminalText (line) + "\n").toRawUTF8(), stream);

    if (showBar)
        drawBar();

    std::fflush (stream);
}

void Progress::endBatch()
{
    const juce::ScopedLock sl (lock);
    clearBar();
    std::fflush (stream);
}
} // namespace render
