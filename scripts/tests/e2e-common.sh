# shellcheck shell=bash
# Sourced by the scripts/tests/e2e-*.sh checks. Gives them the build's programs, a
# throw-away HOME and work folder, a private JACK server on the dummy backend,
# a virtual display, and stops exactly what they started when they exit.
# Usage of every check: scripts/tests/e2e-NAME.sh [BUILD_DIR]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-${ZEM_BUILD_DIR:-$root/build}}" && pwd)
config=${ZEM_BUILD_TYPE:-RelWithDebInfo}
artefacts=${ZEM_ARTEFACTS:-$build/ZemSorn_artefacts/$config}
standalone=${ZEM_STANDALONE:-$artefacts/Standalone/ZEM-SORN}
probe=${ZEM_JACK_PROBE:-$build/tests/programs/jack-probe/jack-probe}
reference=${ZEM_REFERENCE:-$build/tests/programs/host-check/zem-reference}
hostcheck=${ZEM_HOST_CHECK:-$build/tests/programs/host-check/zem-host-check_artefacts/$config/zem-host-check}
lv2uri=urn:karnworks:zem-sorn

check_name=$(basename "$0" .sh)
out=$build/test-output/$check_name
work=$(mktemp -d "/tmp/zem-$check_name.XXXXXX")
mkdir -p "$out" "$work/home/.config"
export HOME=$work/home
unset XDG_CONFIG_HOME
# No X server until a check starts its own: with DISPLAY unset, JUCE would
# try ":0.0", which may be someone else's.
export DISPLAY=none
source "$root/scripts/tests/virtual-display.sh"

started_pids=()

e2e_cleanup() {
    local status=$?
    local i
    for (( i=${#started_pids[@]}-1; i>=0; i-- )); do
        kill "${started_pids[i]}" 2>/dev/null || true
        wait "${started_pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
    exit "$status"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Installs Debian packages the check needs when they are missing.
e2e_need() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing ${missing[*]}"
    local sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

e2e_need_file() {
    local f
    for f in "$@"; do
        [ -e "$f" ] || fail "$f is missing: build first (scripts/build/build.sh)"
    done
}

# Waits up to $1 seconds for a command to succeed.
e2e_wait_for() {
    local seconds=$1
    shift
    local tries=$(( seconds * 10 ))
    while ! "$@" >/dev/null 2>&1; do
        tries=$(( tries - 1 ))
        [ $tries -gt 0 ] || return 1
        sleep 0.1
    done
}

# A JACK server of our own on the dummy backend; its name (the process and
# the work folder's unique suffix) keeps it apart from any server a user or
# another run of the checks has.
e2e_start_jack() {
    e2e_need jackd2
    export JACK_DEFAULT_SERVER=zem-e2e-$$-${work##*.}
    export JACK_NO_AUDIO_RESERVATION=1
    e2e_jack_period=${1:-256}
    jackd --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$e2e_jack_period" >"$out/jackd.log" 2>&1 &
    started_pids+=($!)
    e2e_wait_for 60 jack_lsp system:playback_1 || { cat "$out/jackd.log" >&2; fail "jackd did not start"; }
}

e2e_start_display() {
    e2e_need xvfb xauth xdotool imagemagick
    start_virtual_display "$out/xvfb.log" -screen 0 1400x1000x24 || fail "Xvfb did not start"
    started_pids+=($virtual_display_pid)
}

# The stand-alone app's own settings file: JACK in and out, input not muted,
# and optionally a saved processor state (base64, as the app writes it).
e2e_write_settings() {
    local state=${1:-}
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<PROPERTIES>'
        echo '  <VALUE name="audioSetup">'
        echo '    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"'
        echo '                 audioDeviceRate="48000.0" audioDeviceBufferSize="256" audioDeviceInChans="11" audioDeviceOutChans="11"/>'
        echo '  </VALUE>'
        echo '  <VALUE name="shouldMuteInput" val="0"/>'
        [ -n "$state" ] && echo "  <VALUE name=\"filterState\" val=\"$state\"/>"
        echo '</PROPERTIES>'
    } >"$HOME/.config/ZEM-SORN.settings"
}

app_pid=""

e2e_start_app() {
    "$standalone" >"$out/app.log" 2>&1 &
    app_pid=$!
    started_pids+=($app_pid)
    e2e_wait_for 120 jack_lsp ZEM-SORN:out_2 || { cat "$out/app.log" >&2; fail "the app did not open its JACK ports"; }
    e2e_wait_for 60 xdotool search --onlyvisible --name '^ZEM-SORN$' || fail "the app shows no window"
}

e2e_window() {
    xdotool search --onlyvisible --name '^ZEM-SORN$' | head -n1
}

e2e_screenshot() {
    import -window root "$out/$1.png"
}

# Where the editor's top-left corner is on the screen: the app's window holds
# the 1100x700 editor with an even border left, right and below, and its
# title bar above. Sets editor_x and editor_y.
e2e_editor_origin() {
    local wid border
    wid=$(e2e_window)
    eval "$(xdotool getwindowgeometry --shell "$wid" | sed 's/^/local /')"
    border=$(( (WIDTH - 1100) / 2 ))
    [ "$border" -ge 0 ] && [ "$HEIGHT" -ge $(( 700 + border )) ] || fail "the window (${WIDTH}x$HEIGHT) cannot hold the editor"
    editor_x=$(( X + border ))
    editor_y=$(( Y + HEIGHT - border - 700 ))
}

# A click at a point of the editor (editor coordinates).
e2e_click() {
    e2e_editor_origin
    xdotool mousemove $(( editor_x + $1 )) $(( editor_y + $2 )) click 1
    sleep 0.3
}

# A mouse drag in the editor: from X Y by DX DY, in small steps as a hand moves.
e2e_drag() {
    local x=$1 y=$2 dx=$3 dy=$4 i steps=12
    e2e_editor_origin
    xdotool mousemove $(( editor_x + x )) $(( editor_y + y )) mousedown 1
    for (( i=1; i<=steps; i++ )); do
        xdotool mousemove $(( editor_x + x + dx * i / steps )) $(( editor_y + y + dy * i / steps ))
        sleep 0.03
    done
    xdotool mouseup 1
    sleep 0.3
}

# A screenshot of the editor alone.
e2e_editor_shot() {
    e2e_editor_origin
    import -window root -crop "1100x700+$editor_x+$editor_y" +repage "$out/$1.png"
}

# The number of pixels that differ between two editor shots inside a region
# (editor coordinates); small colour noise is ignored.
# Usage: e2e_region_change SHOT_A SHOT_B X Y W H
e2e_region_change() {
    local crop="$5x$6+$3+$4"
    compare -metric AE -fuzz 8% "$out/$1.png[$crop]" "$out/$2.png[$crop]" null: 2>&1 | cut -d' ' -f1 || true
}

# Quits as a user does: the close button of the window's title bar, which
# makes the app save its state before it exits.
e2e_quit_app() {
    local wid x y width
    wid=$(e2e_window)
    eval "$(xdotool getwindowgeometry --shell "$wid" | sed 's/^/local /')"
    x=$(( X + WIDTH - 18 ))
    y=$(( Y + 14 ))
    xdotool mousemove "$x" "$y" click 1
    local tries=600
    while kill -0 "$app_pid" 2>/dev/null; do
        tries=$(( tries - 1 ))
        [ $tries -gt 0 ] || fail "the app did not quit after its close button"
        sleep 0.1
    done
    local status=0
    wait "$app_pid" || status=$?
    [ $status -eq 0 ] || fail "the app exited with status $status"
}

# |a - b| <= tolerance, for decimal numbers.
e2e_close_to() {
    awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'
}

# The value of key=value in a line of text.
e2e_field() {
    tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p" | head -n1
}

# Plays a steady tone into a JACK client and checks both outputs against the
# processor run offline on the same tone, within 1 dB. Xruns while it plays
# may lose audio on a loaded machine: a miss in such a window is played again.
# With e2e_shot_while_playing=NAME set, the editor is shot while the tone
# plays, again and again until e2e_playing_shows NAME (a function of the
# check) sees the tone in the shot, or the tone ends.
# Usage: e2e_play_tone CLIENT TAG [zem-reference options...]
e2e_play_tone() {
    local client=$1 tag=$2
    shift 2
    local tone=1000 level=-12 seconds=3
    local expected measured ch got want attempt xruns missed probe_pid
    # Time for several shots even where a screenshot takes a second.
    [ -z "${e2e_shot_while_playing:-}" ] || seconds=8
    expected=$("$reference" --tone $tone --level $level --seconds $seconds --block 256 "$@")
    for attempt in 1 2 3; do
        "$probe" --target "$client" --tone $tone --level $level --seconds $seconds --measure 1 \
            --record "$out/$tag-recorded.wav" >"$out/$tag-probe.txt" &
        probe_pid=$!
        [ -z "${e2e_shot_while_playing:-}" ] || e2e_shoot_while_running "$probe_pid" "$e2e_shot_while_playing"
        wait "$probe_pid" || fail "the JACK probe failed for $client"
        measured=$(tr '\n' ' ' <"$out/$tag-probe.txt")
        xruns=$(e2e_field xruns "$measured")
        missed=""
        for ch in 1 2; do
            got=$(e2e_field out_rms_db_$ch "$measured")
            want=$(e2e_field out_rms_db_$ch "$expected")
            echo "$client output $ch: $got dB; the processor offline: $want dB"
            if ! e2e_close_to "$got" -30 30; then
                missed+="no audio from $client output $ch ($got dB). "
            elif ! e2e_close_to "$got" "$want" 1.0; then
                missed+="$client output $ch differs from the processor by more than 1 dB. "
            fi
        done
        [ -n "$missed" ] || return 0
        [ "$xruns" != 0 ] || break
        echo "the server had $xruns xruns while the tone played: once more"
    done
    fail "$missed"
}

# Shoots the editor as NAME while process PID runs, until e2e_playing_shows
# NAME. The last shot stays for the check to judge.
e2e_shoot_while_running() {
    local pid=$1 name=$2
    while kill -0 "$pid" 2>/dev/null; do
        e2e_editor_shot "$name"
        ! e2e_playing_shows "$name" || return 0
        sleep 0.2
    done
}

# Shoots the editor as NAME until two shots in a row are the same: the window
# has painted all it paints without audio.
e2e_editor_settled() {
    local name=$1 tries=120 changed
    e2e_editor_shot "$name"
    while [ $tries -gt 0 ]; do
        sleep 0.25
        e2e_editor_shot "$name-next"
        changed=$(e2e_region_change "$name" "$name-next" 0 0 1100 700)
        mv "$out/$name-next.png" "$out/$name.png"
        [ "$changed" != 0 ] || return 0
        tries=$(( tries - 1 ))
    done
    fail "the editor keeps changing without audio"
}

# Xruns around a JACK client, reported as figures. A loaded machine stalls
# any client now and then, so xruns alone prove nothing; each window with the
# client in the signal path is followed by one of the probe alone (through
# the server's own ports) to show what the machine does meanwhile. Only a
# client too slow for the period fails: it stalls in most periods of every
# window while the server alone hardly does.
# Usage: e2e_judge_xruns CLIENT
e2e_judge_xruns() {
    local client=$1 attempt xruns control periods slow=0
    periods=$(( 48000 * 3 / e2e_jack_period ))
    for attempt in 1 2 3 4 5; do
        xruns=$(e2e_field xruns "$("$probe" --target "$client" --seconds 3 | tr '\n' ' ')")
        if [ "$xruns" = 0 ]; then
            echo "xruns, window $attempt with $client: 0 of $periods periods"
            return 0
        fi
        control=$(e2e_field xruns "$("$probe" --target system --seconds 3 | tr '\n' ' ')")
        echo "xruns, window $attempt with $client: $xruns of $periods periods; then without it: $control"
        [ "$xruns" -gt $(( periods / 2 )) ] && [ "$control" -lt $(( periods / 100 + 1 )) ] && slow=$(( slow + 1 ))
    done
    echo "the server says:"
    grep 'XRun' "$out/jackd.log" | sort | uniq -c || true
    [ $slow -lt 5 ] || fail "$client stalls in most periods at the server's period"
    echo "NOTE: the machine stalls with and without $client; its xruns are figures here, not a verdict"
}
