#!/usr/bin/env bash
# One JPEG preview of the save-parameters dialog for a 4000 x 3000 picture (write to memory at quality 75,
# size, read back; BM_SaveParamsJpegPreview of build/bin/benchmarks, best of its repetitions, and beside it
# the best iteration of the first, cold repetition), in the same run against:
# - libjpeg in process doing the same encode into memory and decode back with cjpeg's and djpeg's default
#   settings, iteration by iteration (x_libjpeg): the fair yardstick, the fastest peer doing only this work;
# - `cjpeg -quality 75 big.ppm > big.jpg; djpeg big.jpg > /dev/null`, one after the other, as the preview
#   does its two halves (best of $RUNS);
# - `cjpeg -quality 75 big.ppm | djpeg > /dev/null`, the first measure, kept for comparison: the pipe runs
#   both tools at once on two cores, and both processes also start, parse the 36 MB PPM and write theirs.
# Target: ratio at most 1.2. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

colour_photo 4000x3000 "$work/big.ppm"

pipe_ms=$(best bash -c "cjpeg -quality 75 '$work/big.ppm' | djpeg > /dev/null")
seq_ms=$(best bash -c "cjpeg -quality 75 '$work/big.ppm' > '$work/big.jpg'; djpeg '$work/big.jpg' > /dev/null")
BENCH_PPM="$work/big.ppm" QT_QPA_PLATFORM=offscreen benchmark_json BM_SaveParamsJpegPreview > "$work/preview.json"
read -r preview_ms preview_cold _ < <(best_and_first 1 preview_ms < "$work/preview.json")
read -r libjpeg_ms libjpeg_cold _ < <(best_and_first 1 libjpeg_ms < "$work/preview.json")
{
    echo "save-parameters JPEG preview against libjpeg, cjpeg; djpeg and cjpeg | djpeg ($(conditions))"
    printf '  4000x3000 picture at quality 75: preview %s ms (cold %s ms); libjpeg in process %s ms (cold %s ms), ratio %s (target 1.2)\n' \
        "$preview_ms" "$preview_cold" "$libjpeg_ms" "$libjpeg_cold" "$(ratio "$preview_ms" "$libjpeg_ms")"
    printf '    cjpeg; djpeg %d ms, ratio %s; cjpeg | djpeg %d ms, ratio %s\n' \
        "$seq_ms" "$(ratio "$preview_ms" "$seq_ms")" "$pipe_ms" "$(ratio "$preview_ms" "$pipe_ms")"
} | tee -a build/bench-results.txt
