#!/usr/bin/env bash
# Loading a 6000 x 4000 JPEG against `djpeg -bmp`, a 4000 x 3000 PNG against `pngtopnm`, a 2000 x 2000
# GIF against `giftopnm`, and 4000 x 3000 BMP, PPM, PCX and Targa files against `bmptopnm`, `pnmtopnm`,
# `pcxtoppm` and `tgatoppm`, on the same files in the same run. The peers run as processes writing to
# /dev/null (best of $RUNS); ours is the in-process TDarurIdIO.LoadFromFile of build/bin/benchmarks
# (BM_LoadJpegFile, BM_LoadPngFile, BM_LoadGifFile; best of its repetitions, and beside it the first,
# cold repetition).
# Targets: JPEG ratio at most 1.15, PNG ratio at most 1.2, GIF, BMP, PPM, PCX and Targa ratios at most 1.0
# (ours only decodes, the peers also write). Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

colour_photo 6000x4000 "$work/photo.ppm"
cjpeg -quality 90 -outfile "$work/photo.jpg" "$work/photo.ppm"
convert "$work/photo.ppm" -resize '4000x3000!' -depth 8 "$work/photo.png"
convert "$work/photo.ppm" -resize '2000x2000!' -colors 256 "$work/photo.gif"
# A colour picture for the uncompressed and run-length formats: 24-bit BMP, raw PPM, and the 24-bit
# run-length coded PCX and Targa files that netpbm's own writers make of it.
convert -seed 4 -size 1000x750 plasma:fractal -blur 0x1 -resize '4000x3000!' -depth 8 "$work/colour.ppm"
convert "$work/colour.ppm" BMP3:"$work/colour.bmp"
ppmtopcx "$work/colour.ppm" > "$work/colour.pcx" 2>/dev/null
ppmtotga "$work/colour.ppm" > "$work/colour.tga" 2>/dev/null

ours() {  # "BEST FIRST MEDIAN" in-process times in ms of the named benchmark
    BENCH_JPEG="$work/photo.jpg" BENCH_PNG="$work/photo.png" BENCH_GIF="$work/photo.gif" \
    BENCH_BMP="$work/colour.bmp" BENCH_PNM="$work/colour.ppm" BENCH_PCX="$work/colour.pcx" BENCH_TGA="$work/colour.tga" \
        benchmark_ms "$1" 0
}

djpeg_ms=$(best djpeg -bmp -outfile /dev/null "$work/photo.jpg")
read -r jpeg_ms jpeg_cold _ < <(ours BM_LoadJpegFile)
pngtopnm_ms=$(best sh -c "pngtopnm '$work/photo.png' >/dev/null")
read -r png_ms png_cold _ < <(ours BM_LoadPngFile)
giftopnm_ms=$(best sh -c "giftopnm '$work/photo.gif' >/dev/null")
read -r gif_ms gif_cold _ < <(ours BM_LoadGifFile)
declare -A peer=([bmp]=bmptopnm [ppm]=pnmtopnm [pcx]=pcxtoppm [tga]=tgatoppm) peer_ms ours_ms cold_ms
declare -A bench=([bmp]=BM_LoadBmpFile [ppm]=BM_LoadPnmFile [pcx]=BM_LoadPcxFile [tga]=BM_LoadTgaFile)
for ext in bmp ppm pcx tga; do
    peer_ms[$ext]=$(best sh -c "${peer[$ext]} '$work/colour.$ext' >/dev/null")
    read -r "ours_ms[$ext]" "cold_ms[$ext]" _ < <(ours "${bench[$ext]}")
done
line() {  # LABEL PEER PEER_MS OURS_MS COLD_MS TARGET: one result line
    printf '  %s: %s %d ms, LoadFromFile %d ms (cold %d ms), ratio %s (target %s)\n' "$1" "$2" "$3" "$4" "$5" \
        "$(ratio "$4" "$3")" "$6"
}
{
    echo "codecs against their peers ($(conditions), JPEG $(stat -c %s "$work/photo.jpg") bytes, PNG $(stat -c %s "$work/photo.png") bytes, GIF $(stat -c %s "$work/photo.gif") bytes)"
    line 'JPEG 6000x4000' 'djpeg -bmp' "$djpeg_ms" "$jpeg_ms" "$jpeg_cold" 1.15
    line 'PNG 4000x3000' pngtopnm "$pngtopnm_ms" "$png_ms" "$png_cold" 1.2
    line 'GIF 2000x2000' giftopnm "$giftopnm_ms" "$gif_ms" "$gif_cold" 1.0
    for ext in bmp ppm pcx tga; do
        line "$ext 4000x3000 ($(stat -c %s "$work/colour.$ext") bytes)" "${peer[$ext]}" "${peer_ms[$ext]}" \
            "${ours_ms[$ext]}" "${cold_ms[$ext]}" 1.0
    done
} | tee -a build/bench-results.txt
