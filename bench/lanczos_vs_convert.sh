#!/usr/bin/env bash
# Lanczos3 from 6000x4000 to 1920x1080: the library in process (build/bin/benchmarks) against
# ImageMagick on one thread, from whose time a run that only reads the same picture is subtracted.
# Prints the times and the ratio, and appends them to build/bench-results.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BIN_DIR:-build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 6000x4000 gradient:red-blue -swirl 90 "$work/in.ppm"

# Best of three wall-clock runs, in milliseconds.
best_ms() {
    local best=
    for _ in 1 2 3; do
        local t0 t1
        t0=$(date +%s%N)
        "$@" >/dev/null
        t1=$(date +%s%N)
        local ms=$(((t1 - t0) / 1000000))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "$best"
}

read_only=$(best_ms convert -limit thread 1 "$work/in.ppm" null:)
magick=$(best_ms convert -limit thread 1 "$work/in.ppm" -filter Lanczos -resize '1920x1080!' null:)
magick_net=$((magick - read_only))
ours=$("$bin/benchmarks" --benchmark_filter='BM_Lanczos3_6000x4000' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_Lanczos3/ { printf "%d", $3 + 0.5 }')

ratio=$(awk -v a="$ours" -v b="$magick_net" 'BEGIN { printf "%.2f", a / b }')
{
    echo "lanczos3 6000x4000 -> 1920x1080 ($(date -u +%F), $(nproc) cores)"
    echo "  ours (in process)                    ${ours} ms"
    echo "  convert -filter Lanczos -resize      ${magick} ms, reading alone ${read_only} ms, net ${magick_net} ms"
    echo "  ratio ours / ImageMagick             ${ratio} (target <= 1.0)"
} | tee -a build/bench-results.txt
