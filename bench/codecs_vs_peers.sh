#!/usr/bin/env bash
# Loading a 6000 x 4000 JPEG against `djpeg -bmp`, a 4000 x 3000 PNG against `pngtopnm`, a 2000 x 2000
# GIF against `giftopnm`, and 4000 x 3000 BMP, PPM, PCX and Targa files against `bmptopnm`, `pnmtopnm`,
# `pcxtoppm` and `tgatoppm`, on the same files in the same run. The peers run as processes writing to
# /dev/null (best of $RUNS); ours is the in-process TDarurIdIO.LoadFromFile of build/bin/benchmarks
# (BM_LoadJpegFile, BM_LoadPngFile, BM_LoadGifFile; best of its repetitions).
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


ours() {  # best in-process time in ms of the named benchmark
    BENCH_JPEG="$work/photo.jpg" BENCH_PNG="$work/photo.png" BENCH_GIF="$work/photo.gif" \
    BENCH_BMP="$work/colour.bmp" BENCH_PNM="$work/colour.ppm" BENCH_PCX="$work/colour.pcx" BENCH_TGA="$work/colour.tga" \
        "$bin/benchmarks" --benchmark_filter="^$1(/|$)" --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; print("%.0f" % min(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"))'
}

djpeg_ms=$(best djpeg -bmp -outfile /dev/null "$work/photo.jpg")
jpeg_ms=$(ours BM_LoadJpegFile)
pngtopnm_ms=$(best sh -c "pngtopnm '$work/photo.png' >/dev/null")
png_ms=$(ours BM_LoadPngFile)
giftopnm_ms=$(best sh -c "giftopnm '$work/photo.gif' >/dev/null")
gif_ms=$(ours BM_LoadGifFile)
declare -A peer=([bmp]=bmptopnm [ppm]=pnmtopnm [pcx]=pcxtoppm [tga]=tgatoppm) peer_ms ours_ms
declare -A bench=([bmp]=BM_LoadBmpFile [ppm]=BM_LoadPnmFile [pcx]=BM_LoadPcxFile [tga]=BM_LoadTgaFile)
for ext in bmp ppm pcx tga; do
    peer_ms[$ext]=$(best sh -c "${peer[$ext]} '$work/colour.$ext' >/dev/null")
    ours_ms[$ext]=$(ours "${bench[$ext]}")
done
{
    echo "codecs against their peers ($(date -u +%F), $(nproc) cores, JPEG $(stat -c %s "$work/photo.jpg") bytes, PNG $(stat -c %s "$work/photo.png") bytes, GIF $(stat -c %s "$work/photo.gif") bytes)"
    printf '  JPEG 6000x4000: djpeg -bmp %d ms, LoadFromFile %d ms, ratio %s (target 1.15)\n' \
        "$djpeg_ms" "$jpeg_ms" "$(python3 -c "print('%.2f' % ($jpeg_ms / max($djpeg_ms, 1)))")"
    printf '  PNG 4000x3000:  pngtopnm %d ms, LoadFromFile %d ms, ratio %s (target 1.2)\n' \
        "$pngtopnm_ms" "$png_ms" "$(python3 -c "print('%.2f' % ($png_ms / max($pngtopnm_ms, 1)))")"
    printf '  GIF 2000x2000:  giftopnm %d ms, LoadFromFile %d ms, ratio %s (target 1.0)\n' \
        "$giftopnm_ms" "$gif_ms" "$(python3 -c "print('%.2f' % ($gif_ms / max($giftopnm_ms, 1)))")"
    for ext in bmp ppm pcx tga; do
        printf '  %s 4000x3000 (%d bytes): %s %d ms, LoadFromFile %d ms, ratio %s (target 1.0)\n' "$ext" \
            "$(stat -c %s "$work/colour.$ext")" "${peer[$ext]}" "${peer_ms[$ext]}" "${ours_ms[$ext]}" \
            "$(python3 -c "print('%.2f' % (${ours_ms[$ext]} / max(${peer_ms[$ext]}, 1)))")"
    done
} | tee -a build/bench-results.txt
