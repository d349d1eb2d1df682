/*
 * Runs jobs on worker threads while the calling thread delivers their results in index order.
 * Workers draw indices from a shared counter and leave each result in its slot of Results; the
 * caller takes slot 0, then 1 and so on, so a result 2 that is ready before 1 waits. With one job,
 * or when no thread starts, the caller does all the work itself.
 */
#include "Batch.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace render
{
namespace
{
class Worker : public juce::Thread
{
public:
    explicit Worker (std::function<void()> work)
        : juce::Thread ("render job"), body (std::move (work))
    {
    }

    void run() override { body(); }

private:
    std::function<void()> body;
};

// Results waiting for their turn, filled by the workers.
class Results
{
public:
    explicit Results (int count) : slots (static_cast<size_t> (count)) {}

    void put (int index, FileResult&& result)
    {
        {
            const juce::ScopedLock sl (lock);
            slots[static_cast<size_t> (index)] = std::move (result);
        }

        ready.signal();
    }

    FileResult take (int index)
    {
        for (;;)
        {
            {
                const juce::ScopedLock sl (lock);
                auto& slot = slots[static_cast<size_t> (index)];

                if (slot.has_value())
                {
                    auto result = std::move (*slot);
                    slot.reset();
                    return result;
                }
            }

            // The event serves all slots, so waking may concern another index; the loop looks at
            // its own slot again.
            ready.wait (100);
        }
    }

private:
    std::vector<std::optional<FileResult>> slots;
    juce::CriticalSection lock;
    juce::WaitableEvent ready;
};
} // namespace

void runBatch (int count, int jobs, const FileJobFunction& job, const DeliverFunction& deliver)
{
    std::vector<std::unique_ptr<Worker>> workers;
    Results results (count);
    std::atomic<int> next { 0 };

    // Files are taken in input order, so the earliest lines are ready first.
    const auto work = [&]
    {
        // Each worker ends on an index past the end: with 3 files and 2 workers the counter stops
        // at 5.
        for (int index = next++; index < count; index = next++)
            results.put (index, job (index));
    };

    if (jobs > 1)
        for (int i = 0; i < std::min (jobs, count); ++i)
        {
            workers.push_back (std::make_unique<Worker> (work));

            // A thread that fails to start is dropped; indices belong to no particular worker, so
            // the others cover them.
            if (! workers.back()->startThread())
                workers.pop_back();
        }

    if (workers.empty())
    {
        for (int index = 0; index < count; ++index)
            deliver (index, job (index));

        return;
    }

    for (int index = 0; index < count; ++index)
        deliver (index, results.take (index));

    // Joined without a time limit, because the workers still refer to `results`, `next` and `job`.
    for (auto& worker : workers)
        worker->stopThread (-1);
}
} // namespace render
