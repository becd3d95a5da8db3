#!/usr/bin/env bash
# Lanczos3 from 6000x4000 to 1920x1080: the library in process (build/bin/benchmarks; the best of its
# repetitions, and beside it the first, cold repetition) against ImageMagick on one thread, from whose
# time a run that only reads the same picture is subtracted (best of $RUNS runs each).
# Prints the times and the ratio, and appends them to build/bench-results.txt.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -size 6000x4000 gradient:red-blue -swirl 90 "$work/in.ppm"

read_only=$(best convert -limit thread 1 "$work/in.ppm" null:)
magick=$(best convert -limit thread 1 "$work/in.ppm" -filter Lanczos -resize '1920x1080!' null:)
magick_net=$((magick - read_only))
read -r ours cold _ < <(benchmark_ms BM_Lanczos3_6000x4000_To1920x1080 0)

{
    echo "lanczos3 6000x4000 -> 1920x1080 ($(conditions))"
    echo "  ours (in process)                    ${ours} ms (cold ${cold} ms)"
    echo "  convert -filter Lanczos -resize      ${magick} ms, reading alone ${read_only} ms, net ${magick_net} ms"
    echo "  ratio ours / ImageMagick             $(ratio "$ours" "$magick_net") (target <= 1.0)"
} | tee -a build/bench-results.txt
