#!/usr/bin/env bash
# The slide stretch (_IEBmpStretch, 6000 x 4000 -> 1920 x 1080) against ImageMagick's nearest-pixel
# sample on the same picture in the same run. ImageMagick's time is its sample run minus a run that
# only reads the input; ours is the in-process benchmark, which reads nothing (the best of its
# repetitions, and beside it the first, cold repetition). Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -size 6000x4000 xc:gray +noise Random -depth 8 "$work/in.ppm"

read_only=$(best convert -limit thread 1 "$work/in.ppm" null:)
sample=$(best convert -limit thread 1 "$work/in.ppm" -define sample:offset=0.001 -sample '1920x1080!' null:)
im=$(( sample - read_only ))
read -r ours ours_cold _ < <(benchmark_ms BM_IEBmpStretch6000x4000To1920x1080 2)
# The slide show's road: the combined view's Resample with its undo copy, and a fitted preview's frame.
read -r view view_cold _ < <(benchmark_ms BM_DarurIdResample6000x4000To1920x1080 2)
read -r preview preview_cold _ < <(benchmark_ms BM_PreviewPaint24MPFitted640x480 2)
thumb=$(best convert -limit thread 1 "$work/in.ppm" -define sample:offset=0.001 -sample '640x427!' null:)
im_thumb=$(( thumb - read_only ))
{
    echo "stretch 6000x4000 -> 1920x1080 ($(conditions))"
    printf '  ImageMagick sample (minus read): %d ms (sample %d ms, read %d ms)\n' "$im" "$sample" "$read_only"
    printf '  _IEBmpStretch:                   %s ms (cold %s ms)\n' "$ours" "$ours_cold"
    printf '  ratio ours / ImageMagick:        %s\n' "$(ratio "$ours" "$im" 3)"
    printf '  TDarurId.Resample rfNone + undo: %s ms (cold %s ms)\n' "$view" "$view_cold"
    printf '  ratio view / ImageMagick:        %s\n' "$(ratio "$view" "$im" 3)"
    printf '  preview frame, fitted to 640x480: %s ms (cold %s ms); ImageMagick sample to 640x427: %d ms\n' \
        "$preview" "$preview_cold" "$im_thumb"
    printf '  ratio preview / ImageMagick:     %s\n' "$(ratio "$preview" "$im_thumb" 3)"
} | tee -a build/bench-results.txt
