#!/usr/bin/env bash
# The GIF picture class and the colour reduction (in process, bench/GifBench.cpp) against peer tools on
# the same files in the same run (best of $RUNS runs each; the peers write to /dev/null; giftopnm's time
# is net of its process start, a run on a 1 x 1 GIF taken from it):
#   decode  FrameBitmap of a 4000 x 3000 256-colour GIF, read from its file, against giftopnm   <= 1.0
#           (ours: later decodes in one process, which reuse the memory of the picture before)
#   first   the same, the first decode of a fresh process, whose 48 MB of device pixels are memory
#           new to the process (giftopnm writes its rows through a small buffer instead)
#   encode  WriteGIF of that picture as an 8-bit bitmap against pamtogif of it as PPM          <= 1.2
#   reduce  the median cut of a 12 MP photo-like picture against
#           convert -limit thread 1 +dither -colors 256                                         <= 1.0
#   load    the whole process of `iecli load` of the GIF (the input/output component's reader, the
#           picture written as PPM to /dev/null) against the whole process of giftopnm            <= 1.2
# In-process rows give the warm best and beside it the first, cold repetition of the same run.
# Run after a build from the tree's root; RUNS of 7 or more steady the figures.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -seed 11 -size 1000x750 plasma:fractal -blur 0x1 -resize '4000x3000!' -depth 8 "$work/photo.ppm"
convert "$work/photo.ppm" BMP3:"$work/photo.bmp"
convert "$work/photo.ppm" +dither -colors 256 "$work/big.gif"
giftopnm "$work/big.gif" 2>/dev/null > "$work/big.ppm"
convert -size 1x1 xc:red "$work/tiny.gif"
convert "$work/big.gif" -type Palette -compress none BMP3:"$work/big8.bmp"

ours() {  # "BEST FIRST MEDIAN" in-process times in ms of the named benchmark, of $2 (default $runs) repetitions
    BENCH_GIF_FRAME="$work/big.gif" BENCH_GIF_BMP8="$work/big8.bmp" BENCH_GIF_PHOTO="$work/photo.bmp" \
        benchmark_json "$1" "${2:-$runs}" | best_and_first 0
}

first_ours() {  # the best of $runs fresh processes' in-process time of the named benchmark
    for _ in $(seq "$runs"); do ours "$1" 1 | cut -d' ' -f1; done | sort -n | head -1
}

read -r decode_ours decode_cold _ < <(ours BM_GifFrameBitmap)
decode_peer=$(( $(best sh -c "giftopnm '$work/big.gif' >/dev/null") - $(best sh -c "giftopnm '$work/tiny.gif' >/dev/null") ))
first_ours=$(first_ours BM_GifFrameBitmapFirst)
first_peer=$decode_peer
read -r encode_ours encode_cold _ < <(ours BM_GifWrite8Bit)
encode_peer=$(best sh -c "pamtogif '$work/big.ppm' >/dev/null")
read -r reduce_ours reduce_cold _ < <(ours BM_MedianCut)
reduce_peer=$(best convert -limit thread 1 "$work/photo.ppm" +dither -colors 256 BMP3:/dev/null)
load_ours=$(best "$bin/iecli" load "$work/big.gif" /dev/null)
load_peer=$(best sh -c "giftopnm '$work/big.gif' >/dev/null")

{
    echo "GIF class, colour reduction and GIF loading against their peers ($(conditions))"
    printf '%-8s %10s %10s %10s %7s %s\n' operation ours_ms cold_ms peer_ms ratio target
    for op in decode first encode reduce load; do
        o=${op}_ours c=${op}_cold p=${op}_peer
        target=$([ $op = encode ] || [ $op = load ] && echo 1.2 || echo 1.0)
        printf '%-8s %10s %10s %10s %7s <= %s\n' $op "${!o}" "${!c:--}" "${!p}" \
            "$(ratio "${!o}" "${!p}")" "$target"
    done
} | tee -a build/bench-results.txt
