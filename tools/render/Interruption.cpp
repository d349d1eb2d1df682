#include "Interruption.h"

#include <atomic>
#include <csignal>

namespace render
{
namespace
{
// Written from the signal handler: only a lock-free atomic is safe there.
std::atomic<int> receivedSignal { 0 };
static_assert (std::atomic<int>::is_always_lock_free);

void onInterruptSignal (int signal)
{
    // The first signal decides the exit code; a second one changes nothing.
    int none = 0;
    receivedSignal.compare_exchange_strong (none, signal);
}

const char* signalName (int signal) noexcept
{
    return signal == SIGTERM ? "SIGTERM" : "SIGINT";
}
} // namespace

void installInterruptHandlers()
{
   #ifdef _WIN32
    std::signal (SIGINT, onInterruptSignal);
    std::signal (SIGTERM, onInterruptSignal);
   #else
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset (&action.sa_mask);
    // Reads and writes under way resume instead of failing with EINTR, so a
    // signal never turns into a read or write error.
    action.sa_flags = SA_RESTART;

    for (const int signal : { SIGINT, SIGTERM })
        ::sigaction (signal, &action, nullptr);
   #endif
}

int interruptSignal() noexcept
{
    return receivedSignal.load();
}

bool interrupted() noexcept
{
    return interruptSignal() != 0;
}

int exitCodeForSignal (int signal) noexcept
{
    return signal == SIGTERM ? exitTerminated : exitInterrupted;
}

Outcome interruptedOutcome (const juce::String& name)
{
    const int signal = interruptSignal();
    return { exitCodeForSignal (signal),
             name + ": interrupted by " + signalName (signal) + ", output not written" };
}

void resetInterruption() noexcept
{
    receivedSignal.store (0);
}
} // namespace render
