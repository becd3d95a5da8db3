#!/usr/bin/env bash
# Loading a 4000 x 3000 LZW TIFF (RGB, horizontal predictor) and an A4 300-dpi G4 page against libtiff's
# tools on the same files in the same run: `tifftopnm` to /dev/null and `tiffcp -c none` (a decode and a
# plain rewrite). The peers run as processes (best of $RUNS); ours is the in-process
# TDarurIdIO.LoadFromFile of build/bin/benchmarks (BM_LoadTiffLzwFile, BM_LoadTiffG4File; best of its
# repetitions). Target: ratios at most 1.0. Run after a build.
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

ours() {  # best in-process time in ms of the named benchmark
    BENCH_TIFF_LZW="$work/photo.tif" BENCH_TIFF_G4="$work/page.tif" \
        "$bin/benchmarks" --benchmark_filter="^$1(/|$)" --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; print("%.0f" % min(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"))'
}
ratio() { python3 -c "print('%.2f' % ($1 / max($2, 1)))"; }

lzw_pnm=$(best sh -c "tifftopnm '$work/photo.tif' >/dev/null")
lzw_cp=$(best tiffcp -c none "$work/photo.tif" "$work/out.tif")
lzw_ours=$(ours BM_LoadTiffLzwFile)
g4_pnm=$(best sh -c "tifftopnm '$work/page.tif' >/dev/null")
g4_cp=$(best tiffcp -c none "$work/page.tif" "$work/out.tif")
g4_ours=$(ours BM_LoadTiffG4File)
{
    echo "TIFF loads against libtiff's tools ($(date -u +%F), $(nproc) cores, LZW $(stat -c %s "$work/photo.tif") bytes, G4 $(stat -c %s "$work/page.tif") bytes)"
    printf '  LZW 4000x3000: LoadFromFile %d ms; tifftopnm %d ms, ratio %s; tiffcp -c none %d ms, ratio %s (target 1.0)\n' \
        "$lzw_ours" "$lzw_pnm" "$(ratio "$lzw_ours" "$lzw_pnm")" "$lzw_cp" "$(ratio "$lzw_ours" "$lzw_cp")"
    printf '  G4 2480x3508:  LoadFromFile %d ms; tifftopnm %d ms, ratio %s; tiffcp -c none %d ms, ratio %s (target 1.0)\n' \
        "$g4_ours" "$g4_pnm" "$(ratio "$g4_ours" "$g4_pnm")" "$g4_cp" "$(ratio "$g4_ours" "$g4_cp")"
} | tee -a build/bench-results.txt
