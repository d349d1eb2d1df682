/*
 * Sets a restore's parameter values a second time, once a block has run. restored() fills the list
 * and starts the timer, and a later tick delivers. The lock guards the list; the audio thread
 * touches just the two atomics.
 */
#include "HostResync.h"

namespace
{
constexpr int pollMilliseconds = 10;
}

HostResync::~HostResync()
{
    stopTimer();
}

void HostResync::restored (std::vector<Change> changes)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending = std::move (changes);
        processedSinceRestore.store (false, std::memory_order_relaxed);
        armed.store (! pending.empty(), std::memory_order_release);
    }

    if (armed.load (std::memory_order_relaxed))
        startTimer (pollMilliseconds);
}

void HostResync::cancel()
{
    const std::lock_guard<std::mutex> guard (lock);
    pending.clear();
    // The timer keeps running; its next tick finds nothing armed and stops it.
    armed.store (false, std::memory_order_relaxed);
}

bool HostResync::deliverIfDue()
{
    std::vector<Change> due;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! armed.load (std::memory_order_relaxed))
            return true;
        if (! processedSinceRestore.load (std::memory_order_acquire))
            return false;
        // Emptied under the lock but sent outside it: a listener calling cancel() would lock the
        // mutex twice.
        due.swap (pending);
        armed.store (false, std::memory_order_relaxed);
    }

    for (const auto& change : due)
    {
        // With before 0.2 and restored 0.7, a value of 0.5 is left alone.
        const float now = change.parameter->getValue();
        if (now == change.restored || now == change.before)
            change.parameter->setValueNotifyingHost (change.restored);
    }
    return true;
}

void HostResync::timerCallback()
{
    if (deliverIfDue())
        stopTimer();
}
