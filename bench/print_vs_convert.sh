#!/usr/bin/env bash
# Printing a 6000 x 4000 picture onto an A4 page at 300 dpi with gamma 1.8 (the copy into the tiled
# bitmap, the gamma pass and the drawing; no PDF written) against ImageMagick's gamma and point sample
# to the printed size, on the same picture in the same run. ImageMagick's time is that run minus a run
# that only reads the input; ours is the in-process benchmark, which reads nothing (the best of its
# repetitions, and beside it the first, cold repetition). Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -size 6000x4000 xc:gray +noise Random -depth 8 "$work/big.ppm"

read_only=$(best convert -limit thread 1 "$work/big.ppm" null:)
gamma=$(best convert -limit thread 1 "$work/big.ppm" -gamma 1.8 -sample '2479x1653!' null:)
im=$(( gamma - read_only ))
read -r ours cold _ < <(benchmark_ms BM_PrintImage6000x4000OnA4Gamma 1)
{
    echo "print 6000x4000 on A4 at 300 dpi, gamma 1.8 ($(conditions))"
    printf '  ImageMagick gamma + sample (minus read): %d ms (run %d ms, read %d ms)\n' "$im" "$gamma" "$read_only"
    printf '  PrintImageEx (tiles, gamma, render):     %s ms (cold %s ms)\n' "$ours" "$cold"
    printf '  ratio ours / ImageMagick:                %s\n' "$(ratio "$ours" "$im")"
} | tee -a build/bench-results.txt
