#!/usr/bin/env bash
# One preview pass of the processing preview dialog (CopyOrg on the Contrast page, PreviewsBench.cpp) with
# a 4000 x 3000 source against ImageMagick sampling the same file down to the fitted source view's size
# (180 x 135) on one thread. ImageMagick's time is a run minus a run that only reads the file (user
# processor time, best of $RUNS each); ours reads nothing (processor time, the best of its repetitions,
# and beside it the first, cold repetition). Previews must never touch the whole picture.
# Target: ratio at most 1.0. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert-im6.q16 -seed 5 -size 1000x750 plasma:fractal -blur 0x1 -resize '4000x3000!' -depth 8 "$work/big.ppm"

im=(convert-im6.q16 -limit thread 1)
read -r best_run best_read < <(peer "${im[@]}" "$work/big.ppm" null: -- "${im[@]}" "$work/big.ppm" -sample 180x135 null:)
read -r ours cold _ < <(QT_QPA_PLATFORM=offscreen BENCH_PREVIEWS_BIG="$work/big.ppm" benchmark_ms BM_PreviewsCopyOrg 1 cpu_time)
python3 -c "
ours, run, base = $ours, $best_run, $best_read
net = max(run - base, 1)
print('preview pass 4000x3000 against ImageMagick, one thread ($(conditions))')
print('  %-52s %8.1f ms (cold $cold ms)  %6d ms (%d - %d)  %5.2f' % ('CopyOrg Contrast / -sample 180x135', ours, net, run, base, ours / net))" |
    tee -a build/bench-results.txt
