#!/usr/bin/env bash
# Loading a 1920 x 1080 JP2 against `opj_decompress` and a lossless 90-degree turn of a 6000 x 4000 JPEG
# against `jpegtran -rotate 90`, on the same files in the same run. The peers run as processes
# (opj_decompress writes its PPM to /dev/null through a link, jpegtran writes its file), best of $RUNS;
# ours are the in-process BM_LoadJp2File (TDarurIdIO.LoadFromFile) and BM_TurnJpegFile
# (JpegLosslessTransform, file to file through a temporary file) of build/bin/benchmarks, best of their
# repetitions, and beside it the first, cold repetition. Both decoders use one thread. Targets: both ratios at most 1.1. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

colour_photo 1920x1080 "$work/hd.ppm"
opj_compress -i "$work/hd.ppm" -o "$work/hd.jp2" >/dev/null
colour_photo 6000x4000 "$work/photo.ppm"
cjpeg -quality 90 -outfile "$work/photo.jpg" "$work/photo.ppm"
ln -s /dev/null "$work/null.ppm"

ours() {  # "BEST FIRST MEDIAN" in-process times in ms of the named benchmark
    BENCH_JP2="$work/hd.jp2" BENCH_TURN_JPEG="$work/photo.jpg" benchmark_ms "$1" 0
}

opj_ms=$(best opj_decompress -threads 1 -i "$work/hd.jp2" -o "$work/null.ppm")
read -r jp2_ms jp2_cold _ < <(ours BM_LoadJp2File)
jpegtran_ms=$(best jpegtran -rotate 90 -outfile "$work/turned-by-jpegtran.jpg" "$work/photo.jpg")
read -r turn_ms turn_cold _ < <(ours BM_TurnJpegFile)
{
    echo "JPEG 2000 and lossless transform against their peers ($(conditions), JP2 $(stat -c %s "$work/hd.jp2") bytes, JPEG $(stat -c %s "$work/photo.jpg") bytes)"
    printf '  JP2 1920x1080 lossless: opj_decompress %d ms, LoadFromFile %d ms (cold %d ms), ratio %s (target 1.1)\n' \
        "$opj_ms" "$jp2_ms" "$jp2_cold" "$(ratio "$jp2_ms" "$opj_ms")"
    printf '  JPEG 6000x4000 rotate 90: jpegtran %d ms, JpegLosslessTransform %d ms (cold %d ms), ratio %s (target 1.1)\n' \
        "$jpegtran_ms" "$turn_ms" "$turn_cold" "$(ratio "$turn_ms" "$jpegtran_ms")"
} | tee -a build/bench-results.txt
