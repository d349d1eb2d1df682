#!/usr/bin/env bash
# The stand-alone app on a JACK server (dummy backend, 48 kHz, 256 samples):
# a steady tone played into it comes back with the same level change as from
# the processor run offline, its meters move on the screen while it plays,
# and its xruns are reported beside the machine's own (an app too slow for
# the period fails).
source "$(dirname "$0")/e2e-common.sh"
e2e_need_file "$standalone" "$probe" "$reference"

e2e_start_jack 256
e2e_start_display
e2e_write_settings
e2e_start_app

e2e_editor_settled silent

# Editor regions: the gain-reduction dial, the three bar meters, and the
# press knob's panel, which must stay as it was.
e2e_playing_shows() {
    dial=$(e2e_region_change silent "$1" 400 108 300 300)
    bars=$(e2e_region_change silent "$1" 837 510 140 132)
    [ "$dial" -gt 500 ] && [ "$bars" -gt 300 ]
}
e2e_shot_while_playing=playing e2e_play_tone ZEM-SORN standalone

e2e_playing_shows playing || true
still=$(e2e_region_change silent playing 40 120 250 230)
echo "pixels changed while playing: dial $dial, bar meters $bars, press panel $still"
[ "$dial" -gt 500 ] || fail "the dial did not move while audio played"
[ "$bars" -gt 300 ] || fail "the bar meters did not move while audio played"
[ "$still" -lt 50 ] || fail "the press panel changed while only the meters should"

e2e_judge_xruns ZEM-SORN
e2e_quit_app
echo "standalone on JACK: audio flows, levels match the processor within 1 dB, meters move"
