#!/usr/bin/env bash
# Five processing operations on a 6000 x 4000 photo-like picture against ImageMagick on one thread, on
# the same files in the same run: the fpHighPass2 preset against -morphology Correlate, HSLvar 20 0 0
# against -modulate 100,100,111 (a hue turn of 19.8 degrees), GammaCorrect 2.0 on all channels against
# -gamma 2, CalcImageNumColors against identify -format %k, and ComputeImageEquality against
# compare -metric MSE; then FTCreateImage(ieitRGB, -1, -1) of a 1024 x 1024 picture against -fft (target
# 2.0: its transform comes from a tuned library), Maximum 3 of a 6000 x 4000 grey picture against
# -morphology Dilate Square:3, and SkewDetection 0 40 0.1 0 of a ruled A4 page at 300 dpi, 1-bit, against
# -deskew 40%. ImageMagick's time is each run minus a run that only reads its input (both
# inputs for the comparison); ours is the in-process benchmark (ProcBench.cpp), which reads nothing, in
# processor time: the best of its repetitions, and beside it the first, cold repetition.
# The peer is timed in user processor time, each run of the operation next to a read-only run (best of
# $RUNS each): the wall clock and the system time of a 72 MB read move by a second between runs on a
# machine shared with other builds. Leaving the system time out understates the peer, never us. The
# cheap operations (the hue turn, the gamma curve) run several times in one peer run, and the net time is
# divided by that count, so that they stand out of the read-only run's spread.
# Target: every ratio at most 1.0. Run after a build; RUNS of 7 or more steady the figures.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -seed 7 -size 1500x1000 plasma:fractal -blur 0x1 -resize '6000x4000!' -depth 8 "$work/p.ppm"
convert -seed 9 -size 1500x1000 plasma:fractal -blur 0x1 -resize '6000x4000!' -depth 8 "$work/q.ppm"
convert -seed 3 -size 1024x1024 plasma:fractal -depth 8 "$work/p1k.ppm"
convert "$work/p.ppm" -colorspace gray -type TrueColor -depth 8 "$work/g.ppm"
lines=()
for y in $(seq 300 60 3200); do lines+=(-draw "line 250,$y 2230,$y"); done
convert -size 2480x3508 xc:white -fill none -stroke black -strokewidth 3 +antialias "${lines[@]}" \
    -background white -rotate 2 -gravity center -extent 2480x3508 -threshold 50% -type bilevel "$work/page.pbm"

im=(convert -limit thread 1)
read_one=("${im[@]}" "$work/p.ppm" null:)
filter=$(peer "${read_one[@]}" -- "${im[@]}" "$work/p.ppm" -virtual-pixel edge -define convolve:scale=1 \
    -morphology Correlate '3x3:-1,-1,-1,-1,9,-1,-1,-1,-1' null:)
repeat() {  # the arguments given $1 times
    local n=$1
    shift
    for _ in $(seq "$n"); do printf '%s\n' "$@"; done
}
mapfile -t modulate_args < <(repeat 3 -modulate 100,100,111)
mapfile -t gamma_args < <(repeat 20 -gamma 2)
modulate=$(peer "${read_one[@]}" -- "${im[@]}" "$work/p.ppm" "${modulate_args[@]}" null:)
gamma=$(peer "${read_one[@]}" -- "${im[@]}" "$work/p.ppm" "${gamma_args[@]}" null:)
colours=$(peer "${read_one[@]}" -- identify -limit thread 1 -format %k "$work/p.ppm")
mse=$(peer "${im[@]}" "$work/p.ppm" "$work/q.ppm" null: -- compare -limit thread 1 -metric MSE "$work/p.ppm" \
    "$work/q.ppm" null:)

fft=$(peer "${im[@]}" "$work/p1k.ppm" null: -- "${im[@]}" "$work/p1k.ppm" -fft +delete null:)
dilate=$(peer "${im[@]}" "$work/g.ppm" null: -- "${im[@]}" "$work/g.ppm" -morphology Dilate Square:3 null:)
deskew=$(peer "${im[@]}" "$work/page.pbm" null: -- "${im[@]}" "$work/page.pbm" -deskew 40% null:)

ours() {  # "BEST FIRST MEDIAN" in-process processor times in ms of the named benchmark
    BENCH_PROC_P="$work/p.ppm" BENCH_PROC_Q="$work/q.ppm" BENCH_PROC_FFT="$work/p1k.ppm" \
        BENCH_PROC_GREY="$work/g.ppm" BENCH_PROC_PAGE="$work/page.pbm" \
        benchmark_ms "$1" 1 cpu_time
}

row() {  # name, "ours", "ImageMagick run, read-only run", operations in the run
    python3 -c "
(ours, cold, _), (run, base), count = '$2'.split(), '$3'.split(), ${4:-1}
run, base = int(run), int(base)
net = max(run - base, 1) / count
print('  %-58s %8s ms %8s ms  %6d ms ((%d - %d) / %d)  %5.2f' % ('$1', ours, cold, net, run, base, count, float(ours) / net))"
}

{
    echo "processing 6000x4000 against ImageMagick, one thread ($(conditions))"
    echo "  operation                                                      ours       cold   ImageMagick net ((run - read) / ops)  ratio"
    row "ApplyFilterPreset fpHighPass2 / -morphology Correlate" "$(ours BM_ProcHighPass2)" "$filter"
    row "HSLvar 20 0 0 / -modulate 100,100,111" "$(ours BM_ProcHSLvar)" "$modulate" 3
    row "GammaCorrect 2.0 all channels / -gamma 2" "$(ours BM_ProcGammaCorrect)" "$gamma" 20
    row "CalcImageNumColors / identify -format %k" "$(ours BM_ProcCalcImageNumColors)" "$colours"
    row "ComputeImageEquality / compare -metric MSE" "$(ours BM_ProcComputeImageEquality)" "$mse"
    row "FTCreateImage rgb 1024x1024 / -fft (target 2.0)" "$(ours BM_ProcFTCreateImage)" "$fft"
    row "Maximum 3 grey / -morphology Dilate Square:3" "$(ours BM_ProcMaximum3)" "$dilate"
    row "SkewDetection 0 40 0.1 0 A4 300 dpi / -deskew 40%" "$(ours BM_ProcSkewDetection)" "$deskew"
} | tee -a build/bench-results.txt
