#!/usr/bin/env bash
# The open dialog's preview of a 4000 x 3000 JPEG (quality 90) against libjpeg's own 1/8 decode of it, in
# the same run:
# - in process: BM_OpenDialogPreviewJpeg of build/bin/benchmarks (the panel's selection change and the
#   fitted picture's paint) against libjpeg decoding the file at 1/8 in the same process, iteration by
#   iteration (x_libjpeg, the best of each); target at most 1.3;
# - for reference, the same preview time against `djpeg -scale 1/8` as a whole process writing to
#   /dev/null, best of $RUNS (default 15 here: a run of a few ms is easily disturbed).
# Run after a build.
cd "$(dirname "$0")/.."
RUNS=${RUNS:-15}
source bench/common.sh

colour_photo 4000x3000 "$work/photo.ppm"
cjpeg -quality 90 -outfile "$work/photo.jpg" "$work/photo.ppm"
read -r preview_ms libjpeg_ms ratio width < <(BENCH_PREVIEW_JPEG="$work/photo.jpg" QT_QPA_PLATFORM=offscreen \
    "$bin/benchmarks" --benchmark_filter='^BM_OpenDialogPreviewJpeg(/|$)' --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys
b = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"][0]
print("%.1f %.1f %.2f %d" % (b["preview_ms"], b["libjpeg_ms"], b["x_libjpeg"], b["decoded_width"]))')
djpeg_ms=$(best djpeg -scale 1/8 -outfile /dev/null "$work/photo.jpg")
{
    echo "open dialog preview against libjpeg and djpeg ($(date -u +%F), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
    printf '  4000x3000 JPEG (%d bytes), decoded %d wide: preview %s ms, libjpeg 1/8 in process %s ms, ratio %s (target 1.3)\n' \
        "$(stat -c %s "$work/photo.jpg")" "$width" "$preview_ms" "$libjpeg_ms" "$ratio"
    printf '    djpeg -scale 1/8 as a process %d ms, ratio %s\n' "$djpeg_ms" \
        "$(python3 -c "print('%.2f' % ($preview_ms / max($djpeg_ms, 1)))")"
} | tee -a build/bench-results.txt
