#!/usr/bin/env bash
# The magic wand's connected region against ImageMagick's flood fill on one thread, on the same 6000 x
# 4000 picture in the same run: the left half one colour (the seed's region, from the top-left corner),
# the right half a plasma. ImageMagick's time is its flood fill run minus a run that only reads the
# picture, in user processor time (best of $RUNS each, see common.sh); ours is the in-process benchmark
# (WandBench.cpp), which reads nothing, in processor time: the best of its repetitions, and beside it the
# first, cold repetition. Target: a ratio of at most 1.0.
cd "$(dirname "$0")/.."
source bench/common.sh

convert -size 3000x4000 xc:'rgb(200,100,50)' \( -seed 5 -size 750x1000 plasma:fractal -resize '3000x4000!' \) \
    +append -depth 8 "$work/p.ppm"
im=(convert -limit thread 1)
flood=$(peer "${im[@]}" "$work/p.ppm" null: -- "${im[@]}" "$work/p.ppm" -fill 'rgb(1,2,3)' \
    -floodfill +0+0 'rgb(200,100,50)' null:)
read -r ours cold _ < <(BENCH_WAND_P="$work/p.ppm" benchmark_ms BM_WandRegion 1 cpu_time)
{
    echo "magic wand 6000x4000, region half the picture, against ImageMagick, one thread ($(conditions))"
    python3 -c "
ours, (run, base) = $ours, '$flood'.split()
net = max(int(run) - int(base), 1)
print('  _MakeMagicWandPointsEx / -floodfill: ours %.1f ms (cold $cold ms), ImageMagick %d ms ((%s - %s)), ratio %.2f' % (ours, net, run, base, ours / net))"
} | tee -a build/bench-results.txt
