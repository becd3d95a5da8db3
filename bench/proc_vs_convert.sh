#!/usr/bin/env bash
# Five processing operations on a 6000 x 4000 photo-like picture against ImageMagick on one thread, on
# the same files in the same run: the fpHighPass2 preset against -morphology Correlate, HSLvar 20 0 0
# against -modulate 100,100,111 (a hue turn of 19.8 degrees), GammaCorrect 2.0 on all channels against
# -gamma 2, CalcImageNumColors against identify -format %k, and ComputeImageEquality against
# compare -metric MSE. ImageMagick's time is each run minus a run that only reads its input (both
# inputs for the comparison); ours is the in-process benchmark (ProcBench.cpp), which reads nothing.
# Both sides are timed in processor time (user and system, best of $RUNS), which a machine shared with
# other builds disturbs far less than the wall clock; the read-only runs decide the peer's figure, so
# take RUNS of 7 or more. Target: every ratio at most 1.0. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -seed 7 -size 1500x1000 plasma:fractal -blur 0x1 -resize '6000x4000!' -depth 8 "$work/p.ppm"
convert -seed 9 -size 1500x1000 plasma:fractal -blur 0x1 -resize '6000x4000!' -depth 8 "$work/q.ppm"

best_cpu() {  # the least processor time in ms of $runs runs of a command
    local best=999999999 t
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1 || true
        t=$(awk 'END { printf "%d", ($1 + $2) * 1000 }' "$work/time")
        (( t < best )) && best=$t
    done
    echo "$best"
}

im=(convert -limit thread 1)
read_one=$(best_cpu "${im[@]}" "$work/p.ppm" null:)
read_two=$(best_cpu "${im[@]}" "$work/p.ppm" "$work/q.ppm" null:)
filter=$(best_cpu "${im[@]}" "$work/p.ppm" -virtual-pixel edge -define convolve:scale=1 \
    -morphology Correlate '3x3:-1,-1,-1,-1,9,-1,-1,-1,-1' null:)
modulate=$(best_cpu "${im[@]}" "$work/p.ppm" -modulate 100,100,111 null:)
gamma=$(best_cpu "${im[@]}" "$work/p.ppm" -gamma 2 null:)
colours=$(best_cpu identify -limit thread 1 -format %k "$work/p.ppm")
mse=$(best_cpu compare -limit thread 1 -metric MSE "$work/p.ppm" "$work/q.ppm" null:)

ours() {  # best in-process time in ms of the named benchmark
    BENCH_PROC_P="$work/p.ppm" BENCH_PROC_Q="$work/q.ppm" \
        "$bin/benchmarks" --benchmark_filter="^$1(/|$)" --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; print("%.1f" % min(b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"))'
}

row() {  # name, ours, ImageMagick run, read-only run
    python3 -c "
ours, run, base = $2, $3, $4
net = max(run - base, 1)
print('  %-58s %8.1f ms  %6d ms (%d - %d)  %5.2f' % ('$1', ours, net, run, base, ours / net))"
}

{
    echo "processing 6000x4000 against ImageMagick, one thread ($(date -u +%F), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
    echo "  operation                                                      ours   ImageMagick net (run - read)  ratio"
    row "ApplyFilterPreset fpHighPass2 / -morphology Correlate" "$(ours BM_ProcHighPass2)" "$filter" "$read_one"
    row "HSLvar 20 0 0 / -modulate 100,100,111" "$(ours BM_ProcHSLvar)" "$modulate" "$read_one"
    row "GammaCorrect 2.0 all channels / -gamma 2" "$(ours BM_ProcGammaCorrect)" "$gamma" "$read_one"
    row "CalcImageNumColors / identify -format %k" "$(ours BM_ProcCalcImageNumColors)" "$colours" "$read_one"
    row "ComputeImageEquality / compare -metric MSE" "$(ours BM_ProcComputeImageEquality)" "$mse" "$read_two"
} | tee -a build/bench-results.txt
