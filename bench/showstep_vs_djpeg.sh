#!/usr/bin/env bash
# The slide show's step for a 6000 x 4000 JPEG on a 1920 x 1080 stage with Reduce on (load, fit, hand-over,
# no transition frames; BM_ShowStepJpegOnFullHdStage of build/bin/benchmarks, best of its repetitions)
# against `djpeg -bmp` of the same file writing to /dev/null (best of $RUNS), in the same run.
# Target: ratio at most 1.3. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -size 1500x1000 xc:gray +noise Random -blur 0x1.5 -resize '6000x4000!' -depth 8 "$work/photo.ppm"
cjpeg -quality 90 -outfile "$work/photo.jpg" "$work/photo.ppm"

djpeg_ms=$(best djpeg -bmp -outfile /dev/null "$work/photo.jpg")
step_ms=$(BENCH_JPEG="$work/photo.jpg" QT_QPA_PLATFORM=offscreen \
    "$bin/benchmarks" --benchmark_filter='^BM_ShowStepJpegOnFullHdStage(/|$)' --benchmark_repetitions="$runs" \
    --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; print("%.0f" % min(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"))')
{
    echo "show step against djpeg ($(date -u +%F), $(nproc) cores, JPEG $(stat -c %s "$work/photo.jpg") bytes)"
    printf '  6000x4000 JPEG to a 1920x1080 stage: djpeg -bmp %d ms, show step %d ms, ratio %s (target 1.3)\n' \
        "$djpeg_ms" "$step_ms" "$(python3 -c "print('%.2f' % ($step_ms / max($djpeg_ms, 1)))")"
} | tee -a build/bench-results.txt
