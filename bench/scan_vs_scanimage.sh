#!/usr/bin/env bash
# A colour scan of 80 x 100 mm at 300 dpi from SANE's test backend ("Color pattern"), taken by
# `iecli scan` through the component's buffered transfer, against `scanimage` writing the same picture as
# PNM with the same options (target: ratio at most 1.2). Both run in turn $RUNS times; the first line
# gives the median wall times and the median of the runs' ratios. Most of iecli's time there is its own
# start-up, so two more lines measure the scan alone: the same runs minus each program's start-up (its
# run without the scan: `scanimage --dont-scan` opens the device and sets the options, `iecli
# scan-sources` loads SANE and lists the devices), and the in-process benchmark BM_ScanAcquire
# (bench/ScanBench.cpp: the component's Acquire against a plain read of the frame into memory; the best
# of $RUNS repetitions, and beside it the best iteration of the first, cold repetition). Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh
printf 'test\n' > "$work/dll.conf"
printf 'number_of_devices 2\nresolution 300\nmode Color\ntest-picture "Color pattern"\nbr_x 80.0\nbr_y 100.0\n' \
    > "$work/test.conf"
export SANE_CONFIG_DIR=$work
pw=() ow=() ratios=() net=()
for _ in $(seq "$runs"); do
    p=$(wall_ms scanimage -d test:0 --format=pnm -o "$work/peer.pnm")
    o=$(wall_ms "$bin/iecli" scan "$work/ours.ppm")
    ps=$(wall_ms scanimage -d test:0 --dont-scan)
    os=$(wall_ms "$bin/iecli" scan-sources)
    pw+=("$p"); ow+=("$o"); ratios+=("$(python3 -c "print($o / max($p, 1))")")
    net+=("$(python3 -c "print(max($o - $os, 1) / max($p - $ps, 1))")")
done
benchmark_json BM_ScanAcquire > "$work/acquire.json"
read -r acquire_ms acquire_cold _ < <(best_and_first 1 ms < "$work/acquire.json")
read -r read_ms read_cold _ < <(best_and_first 1 peer_ms < "$work/acquire.json")
{
echo "scanner acquisition against scanimage ($(conditions), medians of $runs runs)"
printf 'scan 300 dpi colour: scanimage %s ms, iecli %s ms, ratio %s\n' "$(printf '%s\n' "${pw[@]}" | median)" \
    "$(printf '%s\n' "${ow[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)"
printf 'scan 300 dpi colour without start-up: ratio %s\n' "$(printf '%s\n' "${net[@]}" | median)"
printf 'scan 300 dpi colour in process: Acquire %s ms (cold %s ms), plain read %s ms (cold %s ms), ratio %s\n' \
    "$acquire_ms" "$acquire_cold" "$read_ms" "$read_cold" "$(ratio "$acquire_ms" "$read_ms")"
} | tee -a build/bench-results.txt
