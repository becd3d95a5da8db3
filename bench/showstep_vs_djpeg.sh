#!/usr/bin/env bash
# The slide show's step for camera-sized JPEGs (quality 90: 6000 x 4000, 24 MP, and 8000 x 6000, 48 MP) on
# a 1920 x 1080 stage with Reduce on, against `djpeg -bmp` of the same file writing to /dev/null, in the
# same run:
# - in process: BM_ShowStepJpegOnFullHdStage of build/bin/benchmarks (load, fit and hand-over, no
#   transition frames; best of its repetitions, and beside it the first, cold repetition) against djpeg
#   as a process; target at most 0.6 (24 MP);
# - as whole processes: `iecli show-step FILE 1920x1080` against djpeg -bmp, best of $RUNS each, with each
#   one's peak resident memory; target at most 1.0 (24 MP).
# Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

{
    echo "show step against djpeg ($(conditions))"
    for size in 6000x4000 8000x6000; do
        colour_photo "$size" "$work/photo.ppm"
        cjpeg -quality 90 -outfile "$work/photo.jpg" "$work/photo.ppm"
        djpeg_ms=$(best djpeg -bmp -outfile /dev/null "$work/photo.jpg")
        read -r step_ms step_cold _ < <(BENCH_JPEG="$work/photo.jpg" QT_QPA_PLATFORM=offscreen \
            benchmark_ms BM_ShowStepJpegOnFullHdStage 0)
        process_ms=$(best "$bin/iecli" show-step "$work/photo.jpg" 1920x1080)
        printf '  %s JPEG (%d bytes) to a 1920x1080 stage: djpeg -bmp %d ms (peak %d MiB)\n' "$size" \
            "$(stat -c %s "$work/photo.jpg")" "$djpeg_ms" "$(peak_mib djpeg -bmp -outfile /dev/null "$work/photo.jpg")"
        printf '    in process: show step %d ms (cold %d ms), ratio %s (target 0.6 at 24 MP)\n' "$step_ms" \
            "$step_cold" "$(ratio "$step_ms" "$djpeg_ms")"
        printf '    whole process: iecli show-step %d ms, ratio %s (target 1.0 at 24 MP), peak %d MiB\n' \
            "$process_ms" "$(ratio "$process_ms" "$djpeg_ms")" \
            "$(peak_mib "$bin/iecli" show-step "$work/photo.jpg" 1920x1080)"
    done
} | tee -a build/bench-results.txt
