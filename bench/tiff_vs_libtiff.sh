#!/usr/bin/env bash
# Loading a 4000 x 3000 LZW TIFF (RGB, horizontal predictor) and an A4 300-dpi G4 page against libtiff's
# tools on the same files in the same run: `tifftopnm` to /dev/null and `tiffcp -c none` (a decode and a
# plain rewrite); writing the 4000 x 3000 picture with LZW against `tiffcp -c lzw:2` from the plain file.
# The peers run as processes (best of $RUNS); ours are the in-process TDarurIdIO.LoadFromFile and
# SaveToFile of build/bin/benchmarks (BM_LoadTiffLzwFile, BM_LoadTiffG4File, BM_SaveTiffLzwFile; best of
# its repetitions, and beside it the first, cold repetition). Targets: loads at most 1.0, the LZW write at most 1.2. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

# A photo-like picture and an A4 page of text at 300 dpi (80 lines of words).
convert -seed 1 -size 1000x750 plasma:fractal -blur 0x1 -resize '4000x3000!' -depth 8 "$work/photo.ppm"
convert "$work/photo.ppm" -depth 8 -compress none "$work/plain.tif"
tiffcp -c lzw:2 "$work/plain.tif" "$work/photo.tif"
text=$(python3 -c "
import random
random.seed(3)
w = 'lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore'.split()
print('\\n'.join(' '.join(random.choice(w) for _ in range(12)) for _ in range(80)))")
convert -size 2480x3508 xc:white -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 36 \
    -fill black -annotate +150+200 "$text" -monochrome "$work/page.pbm"
convert "$work/page.pbm" -compress none "$work/pageplain.tif"
tiffcp -c g4 "$work/pageplain.tif" "$work/page.tif"

ours() {  # "BEST FIRST MEDIAN" in-process times in ms of the named benchmark
    BENCH_TIFF_LZW="$work/photo.tif" BENCH_TIFF_G4="$work/page.tif" BENCH_TIFF_PLAIN="$work/plain.tif" \
        benchmark_ms "$1" 0
}

lzw_pnm=$(best sh -c "tifftopnm '$work/photo.tif' >/dev/null")
lzw_cp=$(best tiffcp -c none "$work/photo.tif" "$work/out.tif")
read -r lzw_ours lzw_cold _ < <(ours BM_LoadTiffLzwFile)
g4_pnm=$(best sh -c "tifftopnm '$work/page.tif' >/dev/null")
g4_cp=$(best tiffcp -c none "$work/page.tif" "$work/out.tif")
read -r g4_ours g4_cold _ < <(ours BM_LoadTiffG4File)
write_cp=$(best tiffcp -c lzw:2 "$work/plain.tif" "$work/out.tif")
read -r write_ours write_cold _ < <(ours BM_SaveTiffLzwFile)
{
    echo "TIFF loads and writes against libtiff's tools ($(conditions), LZW $(stat -c %s "$work/photo.tif") bytes, G4 $(stat -c %s "$work/page.tif") bytes)"
    printf '  LZW 4000x3000: LoadFromFile %d ms (cold %d ms); tifftopnm %d ms, ratio %s; tiffcp -c none %d ms, ratio %s (target 1.0)\n' \
        "$lzw_ours" "$lzw_cold" "$lzw_pnm" "$(ratio "$lzw_ours" "$lzw_pnm")" "$lzw_cp" "$(ratio "$lzw_ours" "$lzw_cp")"
    printf '  G4 2480x3508:  LoadFromFile %d ms (cold %d ms); tifftopnm %d ms, ratio %s; tiffcp -c none %d ms, ratio %s (target 1.0)\n' \
        "$g4_ours" "$g4_cold" "$g4_pnm" "$(ratio "$g4_ours" "$g4_pnm")" "$g4_cp" "$(ratio "$g4_ours" "$g4_cp")"
    printf '  LZW write 4000x3000: SaveToFile %d ms (cold %d ms); tiffcp -c lzw:2 %d ms, ratio %s (target 1.2)\n' \
        "$write_ours" "$write_cold" "$write_cp" "$(ratio "$write_ours" "$write_cp")"
} | tee -a build/bench-results.txt
