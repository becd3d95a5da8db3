#!/usr/bin/env bash
# Makes the seed folder of the AviRead fuzz target under OUT (default build-fuzz/corpus/AviRead): small
# AVI files of every layout the reader meets, from ffmpeg and from the tests' fixture script.
set -euo pipefail
out=${1:-build-fuzz/corpus}/AviRead
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="-f lavfi -i testsrc=size=24x16:rate=25 -frames:v 3"
ffmpeg -v error -y $src -c:v rawvideo -pix_fmt bgr24 "$out/raw24.avi"
ffmpeg -v error -y $src -c:v rawvideo -pix_fmt pal8 "$out/pal8.avi"
ffmpeg -v error -y $src -c:v mjpeg "$out/mjpeg.avi"
ffmpeg -v error -y -f lavfi -i testsrc=size=24x16:rate=25 -frames:v 6 -c:v mpeg4 -g 3 "$out/mpeg4.avi"
# ffmpeg's own run-length coder lays its runs out otherwise than the fixture script's rle8.avi; ffmpeg
# builds before 6.1 have none, and then rle8.avi and rle8_past_end.avi are the run-length seeds.
if ffmpeg -hide_banner -encoders 2>/dev/null | grep -qw msrle; then
    ffmpeg -v error -y $src -c:v msrle -pix_fmt pal8 "$out/msrle.avi"
else
    echo "avi_seeds.sh: this ffmpeg has no msrle encoder; msrle.avi is left out (rle8.avi and rle8_past_end.avi cover run-length coding)" >&2
fi
python3 "$(dirname "$0")/../imageio/avi_fixtures.py" "$work"
for f in bottomup24 rle8 rle8_past_end zzzz huge chunk_past_parent; do cp "$work/$f.avi" "$out/"; done
