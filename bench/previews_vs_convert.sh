#!/usr/bin/env bash
# One preview pass of the processing preview dialog (CopyOrg on the Contrast page, PreviewsBench.cpp) with
# a 4000 x 3000 source against ImageMagick sampling the same file down to the fitted source view's size
# (180 x 135) on one thread. ImageMagick's time is a run minus a run that only reads the file (user
# processor time, best of $RUNS each); ours reads nothing. Previews must never touch the whole picture.
# Target: ratio at most 1.0. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert-im6.q16 -seed 5 -size 1000x750 plasma:fractal -blur 0x1 -resize '4000x3000!' -depth 8 "$work/big.ppm"

user_ms() {  # the user processor time in ms of one run of a command
    /usr/bin/time -f '%U' -o "$work/time" "$@" >/dev/null 2>&1 || true
    awk 'END { printf "%d", $1 * 1000 }' "$work/time"
}

best_run=999999999 best_read=999999999
for _ in $(seq "$runs"); do
    t=$(user_ms convert-im6.q16 -limit thread 1 "$work/big.ppm" null:); (( t < best_read )) && best_read=$t
    t=$(user_ms convert-im6.q16 -limit thread 1 "$work/big.ppm" -sample 180x135 null:); (( t < best_run )) && best_run=$t
done
ours=$(QT_QPA_PLATFORM=offscreen BENCH_PREVIEWS_BIG="$work/big.ppm" "$bin/benchmarks" \
    --benchmark_filter='^BM_PreviewsCopyOrg(/|$)' --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; print("%.1f" % min(b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"))')
python3 -c "
ours, run, base = $ours, $best_run, $best_read
net = max(run - base, 1)
print('preview pass 4000x3000 against ImageMagick, one thread ($(date -u +%F), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))')
print('  %-52s %8.1f ms  %6d ms (%d - %d)  %5.2f' % ('CopyOrg Contrast / -sample 180x135', ours, net, run, base, ours / net))" |
    tee -a build/bench-results.txt
