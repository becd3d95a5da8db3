#!/usr/bin/env bash
# AVI frames and the DIB store, all in the same run:
#   reading every frame of a 640 x 480 Motion JPEG file of 300 frames through LoadFromAVI (iecli avi-frames)
#     against `ffmpeg -threads 1 -v error -i mj.avi -f null -` (target: ratio at most 1.3);
#   the same for a 1920 x 1080 uncompressed file of 100 frames (target 1.0);
#   writing 300 uncompressed 640 x 480 frames from PPM files (iecli avi-write --codec raw) against
#     `ffmpeg -v error -f image2 -i f%03d.ppm -c:v rawvideo -pix_fmt bgr24 o.avi` (target 1.0);
#   adding 2,000 thumbnails of 160 x 120 x 24 bits to the DIB store and reading them back
#     (BM_DibStoreAddAndReadThumbnails) against a memcpy of the same bytes (BM_MemcpyThumbnails; target 3);
#     medians of the repetitions, and beside the store's the first, cold repetition.
# The peer and ours run in turn $RUNS times, so that a change of load on a shared machine meets both; each
# line gives the median wall times, the median of the runs' ratios and, with perf installed, the median
# CPU times (task-clock). The files, and the DIB store's temporary file, live in a scratch folder in
# /dev/shm when there is room, so that every side reads and writes memory rather than the disc (what the
# temporary attribute asks of the platform for the store's file). Run after a build.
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

# pair PEER-COMMAND... -- OUR-COMMAND...: "peer_ms ours_ms ratio peer_cpu_ms ours_cpu_ms", medians.
pair() {
    local -a peer=() ours=()
    local side=peer
    for a in "$@"; do
        if [ "$a" = "--" ]; then side=ours; elif [ $side = peer ]; then peer+=("$a"); else ours+=("$a"); fi
    done
    local p o pw=() ow=() ratios=() pc=() oc=()
    for _ in $(seq "$runs"); do
        p=$(wall_ms "${peer[@]}"); o=$(wall_ms "${ours[@]}")
        pw+=("$p"); ow+=("$o"); ratios+=("$(python3 -c "print($o / max($p, 1))")")
        pc+=("$(cpu_ms "${peer[@]}")"); oc+=("$(cpu_ms "${ours[@]}")")
    done
    printf '%s %s %.2f %s %s\n' "$(printf '%s\n' "${pw[@]}" | median)" "$(printf '%s\n' "${ow[@]}" | median)" \
        "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${pc[@]}" | median)" \
        "$(printf '%s\n' "${oc[@]}" | median)"
}

read -r mj_ff mj_ours mj_ratio mj_ffcpu mj_ourscpu < <(pair ffmpeg -threads 1 -v error -i "$work/mj.avi" -f null - \
    -- "$bin/iecli" avi-frames "$work/mj.avi")
read -r raw_ff raw_ours raw_ratio raw_ffcpu raw_ourscpu < <(pair ffmpeg -threads 1 -v error -i "$work/raw.avi" \
    -f null - -- "$bin/iecli" avi-frames "$work/raw.avi")
read -r write_ff write_ours write_ratio write_ffcpu write_ourscpu < <(pair ffmpeg -y -v error -f image2 \
    -i "$work/f%03d.ppm" -c:v rawvideo -pix_fmt bgr24 "$work/ff.avi" \
    -- "$bin/iecli" avi-write "$work/ours.avi" --codec raw "$work"/f*.ppm)
# Medians of $runs repetitions, the two benchmarks one after the other in one process.
TMPDIR="$work" QT_QPA_PLATFORM=offscreen benchmark_json 'BM_(DibStoreAddAndReadThumbnails|MemcpyThumbnails)' \
    "$(( runs > 1 ? runs : 2 ))" > "$work/store.json"
read -r _ store_cold store_ms < <(best_and_first 1 real_time BM_DibStoreAddAndReadThumbnails < "$work/store.json")
read -r _ _ memcpy_ms < <(best_and_first 1 real_time BM_MemcpyThumbnails < "$work/store.json")
cpu() { [ -n "$1" ] && printf ', CPU %s / %s ms' "$1" "$2" || true; }
{
    echo "AVI frames and the DIB store ($(conditions), medians of $runs runs)"
    printf '  read 300 Motion JPEG 640x480 frames: ffmpeg %s ms, LoadFromAVI %s ms, ratio %s%s (target 1.3)\n' \
        "$mj_ff" "$mj_ours" "$mj_ratio" "$(cpu "$mj_ffcpu" "$mj_ourscpu")"
    printf '  read 100 uncompressed 1920x1080 frames: ffmpeg %s ms, LoadFromAVI %s ms, ratio %s%s (target 1.0)\n' \
        "$raw_ff" "$raw_ours" "$raw_ratio" "$(cpu "$raw_ffcpu" "$raw_ourscpu")"
    printf '  write 300 uncompressed 640x480 frames: ffmpeg %s ms, avi-write %s ms, ratio %s%s (target 1.0)\n' \
        "$write_ff" "$write_ours" "$write_ratio" "$(cpu "$write_ffcpu" "$write_ourscpu")"
    printf '  DIB store, 2000 thumbnails in and out: memcpy %s ms, store %s ms (cold %s ms), ratio %s (target 3)\n' \
        "$memcpy_ms" "$store_ms" "$store_cold" "$(ratio "$store_ms" "$memcpy_ms" 1)"
} | tee -a build/bench-results.txt
