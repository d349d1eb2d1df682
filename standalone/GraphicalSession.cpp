// Compiled into the stand-alone app only. The app draws its window through
// JUCE's X11 code, which crashes when it finds no display; without DISPLAY it
// would also try ":0.0", someone else's perhaps. So before anything starts,
// a session without a display gets a plain answer and a failing exit status.
#include <cstdio>
#include <cstdlib>

namespace
{
bool isSet (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr && *value != '\0';
}

[[maybe_unused]] const bool graphicalSession = []
{
    if (isSet ("DISPLAY") || isSet ("WAYLAND_DISPLAY"))
        return true;

    std::fputs ("ZEM-SORN needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
                "Start it from a desktop session, or set DISPLAY to a running X server.\n",
                stderr);
    std::_Exit (EXIT_FAILURE);
}();
} // namespace
