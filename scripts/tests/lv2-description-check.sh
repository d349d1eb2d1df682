#!/usr/bin/env bash
# The plug-in's LV2 description as lilv hands it to hosts (plug-ins looked up
# on LV2_PATH, or lilv's default path): filed as a compressor, carrying the
# release's minor and micro version, and every choice's scale points at the
# plain values of its range. Prints what lilv lists; fails on a difference.
# Usage: scripts/tests/lv2-description-check.sh LILV_PROBE URI VERSION
set -euo pipefail
probe=$1
uri=$2
version=$3

listing=$("$probe" "$uri") || { echo "lilv cannot read $uri"; exit 1; }

# "0 SMOOTH, 1 PUNCH, 2 LIMIT": a parameter's scale points by value.
points() {
    awk -F'\t' -v p="$uri:$1" '$1 == "scalepoint" && $2 == p { print $3 " " $4 }' <<<"$listing" | sort -n | paste -sd, | sed 's/,/, /g'
}

status=0
expect() {
    local what=$1 got=$2 want=$3
    if [ "$got" = "$want" ]; then
        echo "$what: $got"
    else
        echo "$what: $got, expected $want"
        status=1
    fi
}

expect "class" "$(awk -F'\t' '$1 == "class" { print $2 " (" $3 ")" }' <<<"$listing")" \
    "Compressor Plugin (http://lv2plug.in/ns/lv2core#CompressorPlugin)"
IFS=. read -r _ minor micro <<<"$version"
expect "version" "$(awk -F'\t' '$1 == "version" { print $2 "." $3 }' <<<"$listing")" "$minor.$micro"
expect "character" "$(points character)" "0 SMOOTH, 1 PUNCH, 2 LIMIT"
expect "view" "$(points view)" "0 IN, 1 GR, 2 OUT"
expect "hpf" "$(points hpf)" "0 Off, 1 On"
[ "$(grep -c '^scalepoint' <<<"$listing")" = 8 ] || { echo "scale points beyond the three switches:"; grep '^scalepoint' <<<"$listing"; status=1; }
exit $status
