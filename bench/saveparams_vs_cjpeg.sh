#!/usr/bin/env bash
# One JPEG preview of the save-parameters dialog for a 4000 x 3000 picture (write to memory at quality 75,
# size, read back; BM_SaveParamsJpegPreview of build/bin/benchmarks, best of its repetitions), in the same
# run against:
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
read -r preview_ms libjpeg_ms < <(BENCH_PPM="$work/big.ppm" QT_QPA_PLATFORM=offscreen \
    "$bin/benchmarks" --benchmark_filter='^BM_SaveParamsJpegPreview(/|$)' --benchmark_repetitions="$runs" \
    --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys
b = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"]
print("%.1f %.1f" % (min(x["preview_ms"] for x in b), min(x["libjpeg_ms"] for x in b)))')
ratio() { python3 -c "print('%.2f' % ($1 / max($2, 1)))"; }
{
    echo "save-parameters JPEG preview against libjpeg, cjpeg; djpeg and cjpeg | djpeg ($(date -u +%F), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
    printf '  4000x3000 picture at quality 75: preview %s ms; libjpeg in process %s ms, ratio %s (target 1.2)\n' \
        "$preview_ms" "$libjpeg_ms" "$(ratio "$preview_ms" "$libjpeg_ms")"
    printf '    cjpeg; djpeg %d ms, ratio %s; cjpeg | djpeg %d ms, ratio %s\n' \
        "$seq_ms" "$(ratio "$preview_ms" "$seq_ms")" "$pipe_ms" "$(ratio "$preview_ms" "$pipe_ms")"
} | tee -a build/bench-results.txt
