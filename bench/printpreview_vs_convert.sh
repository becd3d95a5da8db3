#!/usr/bin/env bash
# One refresh of the print dialog's preview of a 6000 x 4000 picture at gamma 1.5 (the page drawn at the
# preview's size and shown; every keystroke in the dialog's edits costs one) against ImageMagick's
# gamma and resize of the same picture to 400 x 400, in the same run. ImageMagick's time is given whole
# and less a run that only reads the input; ours is the in-process benchmark, which reads nothing (the
# best of its repetitions, and beside it the first, cold repetition). Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert-im6.q16 -size 6000x4000 xc:gray +noise Random -depth 8 "$work/big.ppm"

read_only=$(best convert-im6.q16 -limit thread 1 "$work/big.ppm" null:)
resize=$(best convert-im6.q16 -limit thread 1 "$work/big.ppm" -gamma 1.5 -resize 400x400 null:)
im=$(( resize - read_only ))
read -r ours cold _ < <(benchmark_ms BM_PrintDialogPreview6000x4000Gamma 1)
{
    echo "print dialog preview of 6000x4000, gamma 1.5 ($(conditions))"
    printf '  ImageMagick gamma + resize 400x400: %d ms whole, %d ms less the read (%d ms)\n' "$resize" "$im" "$read_only"
    printf '  printpreview (page, gamma, view):   %s ms (cold %s ms)\n' "$ours" "$cold"
    printf '  ratio ours / ImageMagick whole:     %s\n' "$(ratio "$ours" "$resize")"
    printf '  ratio ours / ImageMagick less read: %s\n' "$(ratio "$ours" "$im")"
} | tee -a build/bench-results.txt
