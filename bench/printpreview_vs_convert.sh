#!/usr/bin/env bash
# One refresh of the print dialog's preview of a 6000 x 4000 picture at gamma 1.5 (the page drawn at the
# preview's size and shown; every keystroke in the dialog's edits costs one) against ImageMagick's
# gamma and resize of the same picture to 400 x 400, in the same run. ImageMagick's time is given whole
# and less a run that only reads the input; ours is the in-process benchmark, which reads nothing. Run
# after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert-im6.q16 -size 6000x4000 xc:gray +noise Random -depth 8 "$work/big.ppm"

read_only=$(best convert-im6.q16 -limit thread 1 "$work/big.ppm" null:)
resize=$(best convert-im6.q16 -limit thread 1 "$work/big.ppm" -gamma 1.5 -resize 400x400 null:)
im=$(( resize - read_only ))
ours=$(benchmark_ms BM_PrintDialogPreview6000x4000Gamma)
{
    echo "print dialog preview of 6000x4000, gamma 1.5 ($(date -u +%F), $(nproc) cores)"
    printf '  ImageMagick gamma + resize 400x400: %d ms whole, %d ms less the read (%d ms)\n' "$resize" "$im" "$read_only"
    printf '  printpreview (page, gamma, view):   %s ms\n' "$ours"
    python3 -c "print('  ratio ours / ImageMagick whole:     %.2f' % ($ours / max($resize, 1)))"
    python3 -c "print('  ratio ours / ImageMagick less read: %.2f' % ($ours / max($im, 1)))"
} | tee -a build/bench-results.txt
