# shellcheck shell=bash
# Sourced after e2e-common.sh by the PipeWire check and benchmark: a private
# PipeWire daemon with its runtime and config folders in the work folder, no
# session manager, no D-Bus, no device, a dummy driver at a fixed quantum,
# running a filter-chain file from its pipewire.conf.d as a user enables it.
source_node=zem_sorn_microphone
capture_node=capture.zem_sorn_microphone

skip() {
    echo "SKIP: $*"
    exit 77
}

# Every client talks to this daemon only, and never waits for ever.
export XDG_RUNTIME_DIR=$work/run PIPEWIRE_RUNTIME_DIR=$work/run
unset PIPEWIRE_REMOTE PIPEWIRE_CONFIG_DIR PIPEWIRE_CONFIG_NAME PIPEWIRE_CONFIG_PREFIX PIPEWIRE_DEBUG
export DBUS_SESSION_BUS_ADDRESS=disabled: LV2_PATH=$work/lv2
pw() { timeout 10 "$@"; }

node_id() {
    pw pw-cli ls Node | awk -v n="node.name = \"$1\"" '/^\tid /{ id = $2 } index($0, n) { sub(",", "", id); print id; exit }'
}

# The properties of a node as applications list them.
node_props() {
    pw pw-cli ls Node | awk -v n="node.name = \"$1\"" '
        /^\tid /{ if (hit) exit; block = "" }
        { block = block $0 "\n" }
        index($0, n) { hit = 1 }
        END { if (hit) printf "%s", block }'
}

# What a session manager does: a stream's ports, mono, in DSP form.
port_config() {
    pw pw-cli set-param "$(node_id "$1")" PortConfig "{ direction = $2, mode = dsp, monitor = false, control = false,
        format = { mediaType = audio, mediaSubtype = raw, format = F32P, rate = 48000, channels = 1, position = [ MONO ] } }" >/dev/null
}

# Starts the daemon with the LV2 bundle and a chain file, waits for the
# chain's source and gives both its streams their ports. Sets daemon (pid).
# Skips the check (exit 77) when PipeWire cannot start here.
# Usage: pw_start_daemon QUANTUM CHAIN.conf BUNDLE
pw_start_daemon() {
    local quantum=$1 chain=$2 bundle=$3 dir=$work/pipewire
    rm -rf "$dir" "$XDG_RUNTIME_DIR" "$work/lv2"
    mkdir -p "$XDG_RUNTIME_DIR" "$work/lv2" "$dir/pipewire.conf.d"
    chmod 700 "$XDG_RUNTIME_DIR"
    ln -s "$bundle" "$work/lv2/"
    cp "$chain" "$dir/pipewire.conf.d/"
    # Real-time scheduling where the machine grants it, the modules clients
    # need (access, or they hang), the link and adapter factories, the
    # profiler, and a dummy driver.
    cat >"$dir/pipewire.conf" <<CONF
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    support.dbus = false
    default.clock.rate = 48000
    default.clock.allowed-rates = [ 48000 ]
    default.clock.quantum = $quantum
    default.clock.min-quantum = $quantum
    default.clock.max-quantum = $quantum
    default.clock.force-quantum = $quantum
    vm.overrides = { }
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-profiler }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-access }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver priority.driver = 20000 } }
]
CONF
    PIPEWIRE_CONFIG_DIR=$dir pipewire >"$out/pipewire.log" 2>&1 &
    daemon=$!
    started_pids+=("$daemon")
    if ! e2e_wait_for 20 bash -c "timeout 5 pw-cli ls Node | grep -qF '\"$source_node\"'"; then
        kill -0 "$daemon" 2>/dev/null || { cat "$out/pipewire.log"; skip "PipeWire does not start on this machine (see $out/pipewire.log)"; }
        cat "$out/pipewire.log" >&2
        fail "the daemon runs but shows no \"ZEM-SORN Microphone\": the chain did not load"
    fi
    port_config "$capture_node" Input || fail "cannot configure the chain's input"
    port_config "$source_node" Output || fail "cannot configure the chain's output"
    e2e_wait_for 10 bash -c "timeout 5 pw-link -o | grep -qx '$source_node:capture_MONO'" || fail "the source shows no port"
}

pw_stop_daemon() {
    kill "$daemon"
    wait "$daemon" 2>/dev/null || true
}
