#include "Progress.h"

#include <cstdio>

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

bool standardErrorIsTerminal()
{
   #if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
   #else
    return ::isatty (STDERR_FILENO) != 0;
   #endif
}

Progress::Progress (bool beQuiet)
    : quiet (beQuiet), terminal (standardErrorIsTerminal())
{
}

void Progress::start (const juce::String& newLabel, juce::int64 totalSamples, double rate)
{
    label = newLabel;
    total = totalSamples;
    done = 0;
    sampleRate = rate > 0.0 ? rate : 48000.0;
    startMs = nowMs();
    lastDrawMs = 0.0;
    barShown = false;
}

double Progress::speed() const
{
    const double seconds = (nowMs() - startMs) * 0.001;
    const double audioSeconds = static_cast<double> (done) / sampleRate;
    return seconds > 0.0 ? audioSeconds / seconds : 0.0;
}

void Progress::drawBar()
{
    const double fraction = total > 0 ? static_cast<double> (done) / static_cast<double> (total) : 1.0;
    const int filled = juce::jlimit (0, barWidth, static_cast<int> (fraction * barWidth));

    const auto line = label + "  [" + juce::String::repeatedString ("#", filled)
                      + juce::String::repeatedString ("-", barWidth - filled) + "] "
                      + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + " %  "
                      + juce::String (speed(), 1) + "x";

    std::fprintf (stderr, "\r%s\033[K", line.toRawUTF8());
    std::fflush (stderr);
    barShown = true;
}

void Progress::update (juce::int64 doneSamples, juce::int64 totalSamples)
{
    done = doneSamples;
    total = totalSamples;

    if (quiet || ! terminal)
        return;

    if (const double now = nowMs(); now - lastDrawMs >= redrawIntervalMs)
    {
        lastDrawMs = now;
        drawBar();
    }
}

void Progress::finish (bool succeeded, const juce::String& note)
{
    if (quiet)
        return;

    const auto noted = note.isEmpty() ? juce::String() : "; " + note;

    if (terminal)
    {
        if (succeeded)
        {
            drawBar();
            std::fputs (noted.toRawUTF8(), stderr);
        }

        if (barShown)
            std::fputs ("\n", stderr);

        return;
    }

    if (! succeeded)
        return;

    const double seconds = (nowMs() - startMs) * 0.001;
    const auto line = label + ": 100 %, " + juce::String (static_cast<double> (total) / sampleRate, 1)
                      + " s of audio in " + juce::String (seconds, 2) + " s, "
                      + juce::String (speed(), 1) + "x real time" + noted + "\n";
    std::fputs (line.toRawUTF8(), stderr);
}
} // namespace render
