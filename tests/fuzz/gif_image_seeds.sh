#!/usr/bin/env bash
# Makes the seed folder of the GifImageParse fuzz target under OUT (default build-fuzz/corpus): GIF files
# of ImageMagick and gifsicle (87a, interlaced, local tables, transparency, a loop block, comments, a
# placed frame) and one cut short.
set -euo pipefail
out=${1:-build-fuzz/corpus}/GifImageParse
mkdir -p "$out"
convert -seed 3 -size 17x11 plasma:fractal -colors 2 GIF87:"$out/two87.gif"
convert -seed 3 -size 17x11 plasma:fractal -colors 64 "$out/c64.gif"
gifsicle -i "$out/c64.gif" > "$out/interlaced.gif"
convert -delay 5 -size 9x7 xc:red -seed 4 -size 9x7 plasma:fractal -colors 16 -loop 0 "$out/anim.gif"
gifsicle "$out/two87.gif" "$out/c64.gif" > "$out/local.gif" 2>/dev/null
gifsicle -t '#000000' -S 30x20 -p 3,2 "$out/c64.gif" > "$out/placed.gif"
convert -size 5x4 xc:blue -comment 'a comment' "$out/comment.gif"
head -c 60 "$out/c64.gif" > "$out/cut.gif"
