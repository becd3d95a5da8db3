#!/usr/bin/env bash
# The GIF picture class and the colour reduction against peer tools on the same files in the same run
# (best wall time of $RUNS runs each; both sides read their input file and write their output file):
#   decode  iecli gifimage-frame (FrameBitmap of a 4000 x 3000 256-colour GIF, written as PPM)
#           against giftopnm of the same file                                       target <= 1.0
#   encode  iecli gifimage-make of that picture as an 8-bit BMP (WriteGIF, EncodeLZW)
#           against pamtogif of it as PPM                                           target <= 1.2
#   reduce  iecli reduce --method mediancut of a 12 MP photo-like picture
#           against convert -limit thread 1 +dither -colors 256                     target <= 1.0
# Run after a build from the tree's root; RUNS of 7 or more steady the figures.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -seed 11 -size 1000x750 plasma:fractal -blur 0x1 -resize '4000x3000!' -depth 8 "$work/photo.ppm"
convert "$work/photo.ppm" +dither -colors 256 "$work/big.gif"
giftopnm "$work/big.gif" 2>/dev/null > "$work/big.ppm"
convert "$work/big.gif" -type Palette -compress none BMP3:"$work/big8.bmp"

decode_ours=$(best "$bin/iecli" gifimage-frame "$work/big.gif" 0 "$work/o.ppm")
decode_peer=$(best sh -c "giftopnm '$work/big.gif' > '$work/p.ppm'")
encode_ours=$(best "$bin/iecli" gifimage-make "$work/o.gif" "$work/big8.bmp")
encode_peer=$(best sh -c "pamtogif '$work/big.ppm' > '$work/p.gif'")
reduce_ours=$(best "$bin/iecli" reduce "$work/photo.ppm" --method mediancut "$work/o.bmp")
reduce_peer=$(best convert -limit thread 1 "$work/photo.ppm" +dither -colors 256 BMP3:"$work/p.bmp")

{
    printf '%-8s %10s %10s %7s %s\n' operation ours_ms peer_ms ratio target
    for op in decode encode reduce; do
        o=${op}_ours p=${op}_peer
        target=$([ $op = encode ] && echo 1.2 || echo 1.0)
        printf '%-8s %10s %10s %7s <= %s\n' $op "${!o}" "${!p}" "$(awk -v a="${!o}" -v b="${!p}" 'BEGIN { printf "%.2f", a / b }')" "$target"
    done
} | tee -a build/bench-results.txt
