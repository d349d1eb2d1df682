#!/usr/bin/env bash
# The stand-alone app on a JACK server (dummy backend, 48 kHz, 256 samples):
# a steady tone played into it comes back with the same level change as from
# the processor run offline, and the app causes no xruns.
source "$(dirname "$0")/e2e-common.sh"
e2e_need_file "$standalone" "$probe" "$reference"

e2e_start_jack 256
e2e_start_display
e2e_write_settings
e2e_start_app

e2e_play_tone ZEM-SORN standalone
e2e_screenshot running
e2e_judge_xruns ZEM-SORN
e2e_quit_app
echo "standalone on JACK: audio flows, levels match the processor within 1 dB, no xruns of its own"
