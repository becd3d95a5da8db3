#!/usr/bin/env bash
# A colour scan of 80 x 100 mm at 300 dpi from SANE's test backend ("Color pattern"), taken by
# `iecli scan` through the component's buffered transfer, against `scanimage` writing the same picture as
# PNM with the same options (target: ratio at most 1.2). Both run in turn $RUNS times; the line gives the
# median wall times and the median of the runs' ratios. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh
printf 'test\n' > "$work/dll.conf"
printf 'number_of_devices 2\nresolution 300\nmode Color\ntest-picture "Color pattern"\nbr_x 80.0\nbr_y 100.0\n' \
    > "$work/test.conf"
export SANE_CONFIG_DIR=$work
pw=() ow=() ratios=()
for _ in $(seq "$runs"); do
    p=$(wall_ms scanimage -d test:0 --format=pnm -o "$work/peer.pnm")
    o=$(wall_ms "$bin/iecli" scan "$work/ours.ppm")
    pw+=("$p"); ow+=("$o"); ratios+=("$(python3 -c "print($o / max($p, 1))")")
done
printf 'scan 300 dpi colour: scanimage %s ms, iecli %s ms, ratio %s\n' "$(printf '%s\n' "${pw[@]}" | median)" \
    "$(printf '%s\n' "${ow[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)"
