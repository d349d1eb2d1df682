// libFuzzer entry for one of the checks in FuzzChecks.h, chosen by name at
// build time (ZEM_FUZZ_TARGET). A failed check aborts, which libFuzzer
// records as a crash with the input that caused it.
#include "FuzzChecks.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// libFuzzer's hooks, defined here and called by its main().
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
fuzzchecks::Check check = nullptr;
juce::File home;

void removeHome()
{
    home.deleteRecursively();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    for (const auto& target : fuzzchecks::targets)
        if (std::strcmp (target.name, ZEM_FUZZ_TARGET) == 0)
            check = target.check;

    if (check == nullptr)
        std::abort();

    // A HOME of its own, in memory where possible: the readers under test
    // read their files from the user's folders.
    char pattern[] = "/dev/shm/zem-fuzz-home-XXXXXX";
    char fallback[] = "/tmp/zem-fuzz-home-XXXXXX";
    const char* dir = ::mkdtemp (pattern);
    if (dir == nullptr)
        dir = ::mkdtemp (fallback);
    if (dir == nullptr)
        std::abort();

    ::setenv ("HOME", dir, 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    home = juce::File (dir);

    // Kept to the end of the process and never shut down: JUCE's own
    // statics, made later during the run, are destroyed before a static
    // initialiser would be.
    static const auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);
    std::atexit (removeHome);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto problem = check (data, size);
    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "fuzz check %s failed: %s\n", ZEM_FUZZ_TARGET, problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
