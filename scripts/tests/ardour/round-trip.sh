# shellcheck shell=bash
# Sourced by e2e checks after e2e-common.sh: a plug-in's session round trip in
# Ardour 7 (Debian's ardour package), headless through ardour7-lua on the
# dummy backend, inside the check's throw-away HOME.
#
#   ardour_setup                       a virtual display, and Ardour's own
#                                      folders in HOME: the test signal, the
#                                      export format, the build's VST3 bundle
#                                      (scanned) and LV2 bundles.
#   ardour_round_trip CASE TYPE PLUGIN PRESET "Label=value;..." "Label=value;..."
#       TYPE VST3 (PLUGIN: the bundle) or LV2 (PLUGIN: the URI). A new session
#       with a stereo track: the test signal, then the plug-in; PRESET loaded
#       through Ardour's preset API; the values set (in the units Ardour
#       shows); save; export "edited"; close. The session opened again: save;
#       export "reopened". Opened once more: the second values set; PRESET
#       chosen again; export "chosen-again". And the new session with PRESET
#       alone: export "preset". Read-backs after each stage go to
#       $out/CASE/report.txt, the exports to $out/CASE/*.wav.
#   ardour_value CASE STAGE LABEL      a read-back ("new", "preset", "edited",
#                                      "reopened", "edited-again", "chosen-again")
#   ardour_last_preset CASE STAGE      the preset Ardour names at that stage
#   ardour_same CASE A B / ardour_differ CASE A B   two exports compared
#   ardour_session_file CASE           the saved session file
#   check WHAT COMMAND...              runs COMMAND, prints "ok: WHAT" or
#                                      "FAILED: WHAT" and keeps WHAT in $failures
#   near VALUE WANT                    |VALUE - WANT| <= 0.0005, for read-backs

ardour_dir=$root/scripts/tests/ardour
ardour_export_format=0d6b1e4a-8c2f-4e7a-b3d9-5f1c2a7e9b40

failures=()
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what"
        failures+=("$what")
    fi
}

# |value - want| <= 0.0005, for read-backs.
near() {
    [ -n "$1" ] && e2e_close_to "$1" "$2" 0.0005
}

ardour_setup() {
    e2e_need ardour python3
    # JUCE plug-ins want an X display even when no window opens; with none
    # ("none", as e2e-common sets it) they corrupt the host's heap now and then.
    e2e_start_display
    command -v ardour7-lua >/dev/null || fail "ardour7-lua is missing (Debian's ardour package, Ardour 7)"
    local config=$HOME/.config/ardour7
    mkdir -p "$config/scripts" "$config/export" "$HOME/.vst3" "$work/ardour-lv2"
    cp "$ardour_dir/test-signal.lua" "$config/scripts/zem-test-signal.lua"
    cp "$ardour_dir/export/zem-float.format" "$ardour_dir/export/zem-float.preset" "$config/export/"
    # Ardour looks for VST3 bundles in ~/.vst3 (here the throw-away HOME) and
    # reads them only from its scanner's cache.
    if [ -d "$artefacts/VST3/ZEM-SORN.vst3" ]; then
        ln -sfn "$artefacts/VST3/ZEM-SORN.vst3" "$HOME/.vst3/ZEM-SORN.vst3"
        LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -q "$HOME/.vst3/ZEM-SORN.vst3" \
            >"$out/vst3-scan.log" 2>&1 || { cat "$out/vst3-scan.log" >&2; fail "Ardour's scanner rejects the VST3"; }
    fi
    export LV2_PATH=${ardour_lv2_path:-$artefacts/LV2}
}

# The unique id Ardour's scanner gave a VST3 bundle.
ardour_vst3_uid() {
    local bundle=$1 cache
    for cache in "$HOME"/.cache/ardour7/vst/*.v3i; do
        grep -q "bundle=\"$HOME/.vst3/$(basename "$bundle")\"" "$cache" 2>/dev/null || continue
        sed -n 's/.*<VST3Info uid="\([0-9A-F]*\)".*/\1/p' "$cache" | head -n1
        return 0
    done
    fail "Ardour's scanner did not index $bundle"
}

# Runs one step of session.lua. Ardour 7.3 now and then corrupts its own heap
# while it exports from a script (in its export code, with or without our
# plug-in in the session), so a step that crashes runs again from the same
# session files; a step that fails in its own checks does not.
ardour_run_step() {
    local case_dir=$1 step=$2 attempt status
    rm -rf "$work/step-input"
    cp -a "$ZEM_ARDOUR_DIR" "$work/step-input" 2>/dev/null || true
    for attempt in 1 2 3 4 5 6; do
        status=0
        : >"$case_dir/report-$step.txt"
        ZEM_ARDOUR_STEP=$step ZEM_ARDOUR_REPORT=$case_dir/report-$step.txt timeout 300 ardour7-lua "$ardour_dir/session.lua" \
            >"$case_dir/ardour-$step.log" 2>&1 </dev/null || status=$?
        if grep -q '^error ' "$case_dir/report-$step.txt"; then
            fail "Ardour, $step: $(sed -n 's/^error //p' "$case_dir/report-$step.txt" | head -n1)"
        fi
        [ $status -eq 134 ] || [ $status -eq 139 ] || break
        echo "Ardour crashed in the $step step (status $status, attempt $attempt): once more"
        rm -rf "$ZEM_ARDOUR_DIR"
        [ ! -d "$work/step-input" ] || cp -a "$work/step-input" "$ZEM_ARDOUR_DIR"
    done
    [ $status -eq 0 ] || { tail -n 20 "$case_dir/ardour-$step.log" >&2; fail "ardour7-lua stopped with status $status in the $step step"; }
    cat "$case_dir/report-$step.txt" >>"$case_dir/report.txt"
}

ardour_round_trip() {
    local name=$1 type=$2 plugin=$3 preset=$4 values=$5 values_again=$6
    local case_dir=$out/$name
    rm -rf "$case_dir" "$work/sessions/$name"
    mkdir -p "$case_dir" "$work/sessions"
    [ "$type" = VST3 ] && plugin=$(ardour_vst3_uid "$plugin")
    export ZEM_ARDOUR_DIR=$work/sessions/$name ZEM_ARDOUR_NAME=$name ZEM_ARDOUR_TYPE=$type \
           ZEM_ARDOUR_PLUGIN=$plugin ZEM_ARDOUR_PRESET=$preset ZEM_ARDOUR_SET=$values ZEM_ARDOUR_SET_AGAIN=$values_again \
           ZEM_ARDOUR_EXPORTS=$case_dir ZEM_ARDOUR_FORMAT=$ardour_export_format
    : >"$case_dir/report.txt"
    ardour_run_step "$case_dir" prepare
    sed -i 's/name="range1" \(.*\) flags="IsRangeMarker"/name="session" \1 flags="IsSessionRange"/' "$ZEM_ARDOUR_DIR/$name.ardour"
    grep -q 'flags="IsSessionRange"' "$ZEM_ARDOUR_DIR/$name.ardour" || fail "no session range in the new session"
    # The preset's own export comes from a copy of the new session.
    cp -a "$ZEM_ARDOUR_DIR" "$work/sessions/$name-preset-copy"
    ZEM_ARDOUR_DIR=$work/sessions/$name-preset-copy ardour_run_step "$case_dir" preset
    ardour_run_step "$case_dir" create
    cp "$ZEM_ARDOUR_DIR/$name.ardour" "$case_dir/saved.ardour"
    ardour_run_step "$case_dir" reopen
    cp "$ZEM_ARDOUR_DIR/$name.ardour" "$case_dir/resaved.ardour"
    ardour_run_step "$case_dir" choose-again
    echo "$name: $type $plugin in $(ardour7-lua --version 2>/dev/null | head -n1)"
}

ardour_value() {
    local label=${3// /_}
    sed -n "s/^$2 $label=//p" "$out/$1/report.txt" | tail -n1
}

ardour_last_preset() {
    sed -n "s/^$2 preset=//p" "$out/$1/report.txt" | tail -n1 | tr _ ' '
}

ardour_session_file() {
    echo "$out/$1/saved.ardour"
}

# Exports "the same" lie below -100 dBFS apart; "different" ones at least -40.
ardour_same() {
    local verdict
    verdict=$(python3 "$ardour_dir/wav-diff.py" "$out/$1/$2.wav" "$out/$1/$3.wav" --same -100 2>&1) \
        && { echo "$1: export $2 = $3 ($verdict)"; return 0; }
    echo "$1: export $2 differs from $3 ($verdict)"
    return 1
}

ardour_differ() {
    local verdict
    verdict=$(python3 "$ardour_dir/wav-diff.py" "$out/$1/$2.wav" "$out/$1/$3.wav" --differ -40 2>&1) \
        && { echo "$1: export $2 differs from $3 ($verdict)"; return 0; }
    echo "$1: export $2 is the same as $3 ($verdict)"
    return 1
}
