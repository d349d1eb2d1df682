// JUCE lives for the whole run and shuts down before static destructors run;
// settings files go to a private HOME, never the user's.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    char pattern[] = "/tmp/zem-bench-home-XXXXXX";
    const char* home = ::mkdtemp (pattern);
    if (home != nullptr)
        ::setenv ("HOME", home, 1);

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    if (home != nullptr)
        juce::File (home).deleteRecursively();
    return 0;
}
