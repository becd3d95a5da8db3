#!/usr/bin/env bash
# One JPEG preview of the save-parameters dialog for a 4000 x 3000 picture (write to memory at quality 75,
# size, read back; BM_SaveParamsJpegPreview of build/bin/benchmarks, best of its repetitions) against
# `cjpeg -quality 75 big.ppm | djpeg > /dev/null` (best of $RUNS), in the same run.
# Target: ratio at most 1.2. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -size 1000x750 xc:gray +noise Random -blur 0x1.5 -resize '4000x3000!' -depth 8 "$work/big.ppm"

peer_ms=$(best bash -c "cjpeg -quality 75 '$work/big.ppm' | djpeg > /dev/null")
preview_ms=$(BENCH_PPM="$work/big.ppm" QT_QPA_PLATFORM=offscreen \
    "$bin/benchmarks" --benchmark_filter='^BM_SaveParamsJpegPreview(/|$)' --benchmark_repetitions="$runs" \
    --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; print("%.0f" % min(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"))')
{
    echo "save-parameters JPEG preview against cjpeg | djpeg ($(date -u +%F), $(nproc) cores)"
    printf '  4000x3000 picture at quality 75: cjpeg | djpeg %d ms, preview %d ms, ratio %s (target 1.2)\n' \
        "$peer_ms" "$preview_ms" "$(python3 -c "print('%.2f' % ($preview_ms / max($peer_ms, 1)))")"
} | tee -a build/bench-results.txt
