#!/usr/bin/env bash
# The slide stretch (_IEBmpStretch, 6000 x 4000 -> 1920 x 1080) against ImageMagick's nearest-pixel
# sample on the same picture in the same run. ImageMagick's time is its sample run minus a run that
# only reads the input; ours is the in-process benchmark, which reads nothing. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -size 6000x4000 xc:gray +noise Random -depth 8 "$work/in.ppm"

read_only=$(best convert -limit thread 1 "$work/in.ppm" null:)
sample=$(best convert -limit thread 1 "$work/in.ppm" -define sample:offset=0.001 -sample '1920x1080!' null:)
im=$(( sample - read_only ))
bench_ms() {  # the in-process benchmark's time in ms
    "$bin/benchmarks" --benchmark_filter="$1\$" --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print("%.2f" % b["real_time"])'
}
ours=$(bench_ms BM_IEBmpStretch6000x4000To1920x1080)
# The slide show's road: the combined view's Resample with its undo copy, and a fitted preview's frame.
view=$(bench_ms BM_DarurIdResample6000x4000To1920x1080/min_time:2.000)
preview=$(bench_ms BM_PreviewPaint24MPFitted640x480/min_time:2.000)
thumb=$(best convert -limit thread 1 "$work/in.ppm" -define sample:offset=0.001 -sample '640x427!' null:)
im_thumb=$(( thumb - read_only ))
{
    echo "stretch 6000x4000 -> 1920x1080 ($(date -u +%F), $(nproc) cores)"
    printf '  ImageMagick sample (minus read): %d ms (sample %d ms, read %d ms)\n' "$im" "$sample" "$read_only"
    printf '  _IEBmpStretch:                   %s ms\n' "$ours"
    python3 -c "print('  ratio ours / ImageMagick:        %.3f' % ($ours / max($im, 1)))"
    printf '  TDarurId.Resample rfNone + undo: %s ms\n' "$view"
    python3 -c "print('  ratio view / ImageMagick:        %.3f' % ($view / max($im, 1)))"
    printf '  preview frame, fitted to 640x480: %s ms; ImageMagick sample to 640x427: %d ms\n' "$preview" "$im_thumb"
    python3 -c "print('  ratio preview / ImageMagick:     %.3f' % ($preview / max($im_thumb, 1)))"
} | tee -a build/bench-results.txt
