#!/usr/bin/env bash
# Loading a 1920 x 1080 JP2 against `opj_decompress` and a lossless 90-degree turn of a 6000 x 4000 JPEG
# against `jpegtran -rotate 90`, on the same files in the same run. The peers run as processes
# (opj_decompress writes its PPM to /dev/null through a link, jpegtran writes its file), best of $RUNS;
# ours are the in-process BM_LoadJp2File (TDarurIdIO.LoadFromFile) and BM_TurnJpegFile
# (JpegLosslessTransform, file to file through a temporary file) of build/bin/benchmarks, best of their
# repetitions. Both decoders use one thread. Targets: both ratios at most 1.1. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

colour_photo 1920x1080 "$work/hd.ppm"
opj_compress -i "$work/hd.ppm" -o "$work/hd.jp2" >/dev/null
colour_photo 6000x4000 "$work/photo.ppm"
cjpeg -quality 90 -outfile "$work/photo.jpg" "$work/photo.ppm"
ln -s /dev/null "$work/null.ppm"

ours() {  # best in-process time in ms of the named benchmark
    BENCH_JP2="$work/hd.jp2" BENCH_TURN_JPEG="$work/photo.jpg" \
        "$bin/benchmarks" --benchmark_filter="^$1(/|$)" --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; print("%.0f" % min(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"))'
}

opj_ms=$(best opj_decompress -threads 1 -i "$work/hd.jp2" -o "$work/null.ppm")
jp2_ms=$(ours BM_LoadJp2File)
jpegtran_ms=$(best jpegtran -rotate 90 -outfile "$work/turned-by-jpegtran.jpg" "$work/photo.jpg")
turn_ms=$(ours BM_TurnJpegFile)
{
    echo "JPEG 2000 and lossless transform against their peers ($(date -u +%F), $(nproc) cores, JP2 $(stat -c %s "$work/hd.jp2") bytes, JPEG $(stat -c %s "$work/photo.jpg") bytes)"
    printf '  JP2 1920x1080 lossless: opj_decompress %d ms, LoadFromFile %d ms, ratio %s (target 1.1)\n' \
        "$opj_ms" "$jp2_ms" "$(python3 -c "print('%.2f' % ($jp2_ms / max($opj_ms, 1)))")"
    printf '  JPEG 6000x4000 rotate 90: jpegtran %d ms, JpegLosslessTransform %d ms, ratio %s (target 1.1)\n' \
        "$jpegtran_ms" "$turn_ms" "$(python3 -c "print('%.2f' % ($turn_ms / max($jpegtran_ms, 1)))")"
} | tee -a build/bench-results.txt
