# shellcheck shell=bash
# Sourced by the scripts that need a window: a virtual X server of their own.
#
# Xvfb -displayfd alone takes the lowest free number, usually :0, and :0 is
# where every program started with DISPLAY unset looks (JUCE falls back to
# ":0.0"): a test running beside it could reach that server and die when it
# goes away. So the number is drawn from a high range; Xvfb's own lock tells
# whether it is free (a taken number makes it exit), and -displayfd tells when
# the server is ready.
#
# Usage: start_virtual_display LOG_FILE [Xvfb options...]
# Exports DISPLAY and sets virtual_display_pid; the caller stops that process.
start_virtual_display() {
    local log=$1 ready number attempt waited
    shift
    : >"$log"
    ready=$(mktemp /tmp/zem-display.XXXXXX)
    virtual_display_pid=""
    for attempt in $(seq 30); do
        number=$(( 1000 + RANDOM % 9000 ))
        Xvfb ":$number" -displayfd 3 -nolisten tcp "$@" 3>"$ready" >>"$log" 2>&1 &
        virtual_display_pid=$!
        # Ready once it writes its number; a server that exits found the number taken.
        waited=0
        while [ ! -s "$ready" ] && kill -0 "$virtual_display_pid" 2>/dev/null && [ $waited -lt 1200 ]; do
            sleep 0.05
            waited=$(( waited + 1 ))
        done
        if [ -s "$ready" ]; then
            rm -f "$ready"
            export DISPLAY=":$number"
            return 0
        fi
        kill "$virtual_display_pid" 2>/dev/null || true
        wait "$virtual_display_pid" 2>/dev/null || true
        virtual_display_pid=""
    done
    rm -f "$ready"
    echo "no virtual display could be started (see $log)" >&2
    return 1
}
