#include "FolderOpener.h"

#if JUCE_LINUX || JUCE_BSD
    #include <algorithm>
    #include <mutex>
    #include <spawn.h>
    #include <sys/wait.h>
    #include <vector>

extern char** environ;

namespace
{
// Openers still running; each is reaped on a later call, so none stays a zombie for long.
std::mutex openersMutex;
std::vector<pid_t> openers;

void reapFinishedOpeners()
{
    openers.erase (std::remove_if (openers.begin(), openers.end(),
                                   [] (pid_t pid) { return ::waitpid (pid, nullptr, WNOHANG) != 0; }),
                   openers.end());
}
} // namespace

bool showFolderInFileBrowser (const juce::File& folder)
{
    const std::scoped_lock lock (openersMutex);
    reapFinishedOpeners();

    const juce::String opener ("xdg-open");
    const auto path = folder.getFullPathName();
    char* const argv[] = { const_cast<char*> (opener.toRawUTF8()), const_cast<char*> (path.toRawUTF8()), nullptr };

    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init (&attributes) != 0)
        return false;

    // Its own session, as JUCE's opener does: the file browser outlives a host closed from a terminal.
    ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const bool started = ::posix_spawnp (&pid, argv[0], nullptr, &attributes, argv, environ) == 0;
    ::posix_spawnattr_destroy (&attributes);

    if (started)
        openers.push_back (pid);

    return started;
}
#else
bool showFolderInFileBrowser (const juce::File& folder)
{
    // The system's own calls (ShellExecute, NSWorkspace) take the path as it is.
    return folder.startAsProcess();
}
#endif
