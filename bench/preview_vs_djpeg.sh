#!/usr/bin/env bash
# The open dialog's preview of a 4000 x 3000 JPEG (quality 90) against libjpeg's own 1/8 decode of it, in
# the same run:
# - in process: BM_OpenDialogPreviewJpeg of build/bin/benchmarks (the panel's selection change and the
#   fitted picture's paint) against libjpeg decoding the file at 1/8 in the same process, iteration by
#   iteration (the best of each over $RUNS repetitions, and beside it the best iteration of the first,
#   cold repetition); target at most 1.3;
# - for reference, the same preview time against `djpeg -scale 1/8` as a whole process writing to
#   /dev/null, best of $RUNS (default 15 here: a run of a few ms is easily disturbed).
# Run after a build.
cd "$(dirname "$0")/.."
RUNS=${RUNS:-15}
source bench/common.sh

colour_photo 4000x3000 "$work/photo.ppm"
cjpeg -quality 90 -outfile "$work/photo.jpg" "$work/photo.ppm"
BENCH_PREVIEW_JPEG="$work/photo.jpg" QT_QPA_PLATFORM=offscreen benchmark_json BM_OpenDialogPreviewJpeg > "$work/preview.json"
read -r preview_ms preview_cold _ < <(best_and_first 1 preview_ms < "$work/preview.json")
read -r libjpeg_ms libjpeg_cold _ < <(best_and_first 1 libjpeg_ms < "$work/preview.json")
read -r _ width _ < <(best_and_first 0 decoded_width < "$work/preview.json")
djpeg_ms=$(best djpeg -scale 1/8 -outfile /dev/null "$work/photo.jpg")
{
    echo "open dialog preview against libjpeg and djpeg ($(conditions))"
    printf '  4000x3000 JPEG (%d bytes), decoded %d wide: preview %s ms (cold %s ms), libjpeg 1/8 in process %s ms (cold %s ms), ratio %s (target 1.3)\n' \
        "$(stat -c %s "$work/photo.jpg")" "$width" "$preview_ms" "$preview_cold" "$libjpeg_ms" "$libjpeg_cold" \
        "$(ratio "$preview_ms" "$libjpeg_ms")"
    printf '    djpeg -scale 1/8 as a process %d ms, ratio %s\n' "$djpeg_ms" "$(ratio "$preview_ms" "$djpeg_ms")"
} | tee -a build/bench-results.txt
