#include "Application.h"
#include "Interruption.h"
#include "RenderOptions.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstring>

int main (int argc, char* argv[])
{
   #ifdef SIGXFSZ
    // Past a file size limit the write then fails and is reported, instead of
    // the process being killed with a partial file left behind.
    std::signal (SIGXFSZ, SIG_IGN);
   #endif

    const juce::ScopedJuceInitialiser_GUI juceGui;
    render::installInterruptHandlers();

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (render::argumentFromBytes (argv[i], std::strlen (argv[i])));

    return render::runCommandLine (arguments);
}
