#!/usr/bin/env bash
# AVI frames and the DIB store, all in the same run:
#   reading every frame of a 640 x 480 Motion JPEG file of 300 frames through LoadFromAVI (iecli avi-frames)
#     against `ffmpeg -threads 1 -v error -i mj.avi -f null -` (target: ratio at most 1.3);
#   the same for a 1920 x 1080 uncompressed file of 100 frames (target 1.0);
#   writing 300 uncompressed 640 x 480 frames from PPM files (iecli avi-write --codec raw) against
#     `ffmpeg -v error -f image2 -i f%03d.ppm -c:v rawvideo -pix_fmt bgr24 o.avi` (target 1.0);
#   adding 2,000 thumbnails of 160 x 120 x 24 bits to the DIB store and reading them back
#     (BM_DibStoreAddAndReadThumbnails) against a memcpy of the same bytes (BM_MemcpyThumbnails; target 3).
# Best wall time of $RUNS runs each; the files live in a scratch folder in /dev/shm when there is room,
# so that both sides read and write memory rather than the disc. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh
if [ -d /dev/shm ] && [ "$(df --output=avail -k /dev/shm | tail -1)" -gt 2000000 ]; then
    rm -rf "$work"
    work=$(mktemp -d /dev/shm/avibench.XXXXXX)
fi

ffmpeg -v error -f lavfi -i mandelbrot=size=640x480:rate=25 -frames:v 300 -c:v mjpeg -q:v 3 "$work/mj.avi"
ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 100 -c:v rawvideo -pix_fmt bgr24 \
    "$work/raw.avi"
ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=25 -frames:v 300 "$work/f%03d.ppm"

ratio() { python3 -c "print('%.2f' % ($1 / max($2, 1)))"; }
mj_ff=$(best ffmpeg -threads 1 -v error -i "$work/mj.avi" -f null -)
mj_ours=$(best "$bin/iecli" avi-frames "$work/mj.avi")
raw_ff=$(best ffmpeg -threads 1 -v error -i "$work/raw.avi" -f null -)
raw_ours=$(best "$bin/iecli" avi-frames "$work/raw.avi")
write_ff=$(best ffmpeg -y -v error -f image2 -i "$work/f%03d.ppm" -c:v rawvideo -pix_fmt bgr24 "$work/ff.avi")
write_ours=$(best "$bin/iecli" avi-write "$work/ours.avi" --codec raw "$work"/f*.ppm)
read -r store_ms memcpy_ms < <(QT_QPA_PLATFORM=offscreen "$bin/benchmarks" \
    --benchmark_filter='^BM_(DibStoreAddAndReadThumbnails|MemcpyThumbnails)$' --benchmark_repetitions="$runs" \
    --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
runs = [b for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"]
best = lambda name: min(b["real_time"] for b in runs if b["run_name"] == name)
print("%.1f %.1f" % (best("BM_DibStoreAddAndReadThumbnails"), best("BM_MemcpyThumbnails")))')
{
    echo "AVI frames and the DIB store ($(date -u +%F), $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
    printf '  read 300 Motion JPEG 640x480 frames: ffmpeg %d ms, LoadFromAVI %d ms, ratio %s (target 1.3)\n' \
        "$mj_ff" "$mj_ours" "$(ratio "$mj_ours" "$mj_ff")"
    printf '  read 100 uncompressed 1920x1080 frames: ffmpeg %d ms, LoadFromAVI %d ms, ratio %s (target 1.0)\n' \
        "$raw_ff" "$raw_ours" "$(ratio "$raw_ours" "$raw_ff")"
    printf '  write 300 uncompressed 640x480 frames: ffmpeg %d ms, avi-write %d ms, ratio %s (target 1.0)\n' \
        "$write_ff" "$write_ours" "$(ratio "$write_ours" "$write_ff")"
    printf '  DIB store, 2000 thumbnails in and out: memcpy %s ms, store %s ms, ratio %s (target 3)\n' \
        "$memcpy_ms" "$store_ms" "$(ratio "$store_ms" "$memcpy_ms")"
} | tee -a build/bench-results.txt
