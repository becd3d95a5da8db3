#!/usr/bin/env bash
# iecli's own netpbm reading and writing, as whole processes on a 6000 x 4000 picture (quality 90 JPEG,
# 72 MB PPM), best of $RUNS each, in the same run:
# - `iecli load photo.jpg out.ppm` against `djpeg -ppm` writing the same PPM; target at most 1.2;
# - `iecli save photo.ppm out.ppm` (iecli reads the PPM, the library writes it) against ImageMagick's
#   `convert -limit thread 1` doing the same.
# Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

colour_photo 6000x4000 "$work/photo.ppm"
cjpeg -quality 90 -outfile "$work/photo.jpg" "$work/photo.ppm"

djpeg_ms=$(best djpeg -ppm -outfile "$work/out.ppm" "$work/photo.jpg")
load_ms=$(best "$bin/iecli" load "$work/photo.jpg" "$work/out.ppm")
convert_ms=$(best convert -limit thread 1 "$work/photo.ppm" "$work/out.ppm")
save_ms=$(best "$bin/iecli" save "$work/photo.ppm" "$work/out.ppm")
{
    echo "iecli against djpeg and convert ($(conditions))"
    printf '  6000x4000 JPEG to PPM: djpeg -ppm %d ms, iecli load %d ms, ratio %s (target 1.2)\n' \
        "$djpeg_ms" "$load_ms" "$(ratio "$load_ms" "$djpeg_ms")"
    printf '  6000x4000 PPM to PPM: convert %d ms, iecli save %d ms, ratio %s\n' \
        "$convert_ms" "$save_ms" "$(ratio "$save_ms" "$convert_ms")"
} | tee -a build/bench-results.txt
