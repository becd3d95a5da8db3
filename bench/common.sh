# Sourced by the bench scripts from the tree's root: strict mode, the binaries' folder ($bin), a scratch
# folder removed at exit ($work), the number of runs ($runs, from RUNS), best(), which prints the best
# wall time in ms of $runs runs of a command, wall_ms() and cpu_ms(), the wall and CPU time in ms of one
# run (cpu_ms prints nothing without perf), median(), the median of the numbers on its input,
# peak_mib(), which prints one run's peak resident memory in MiB, benchmark_ms(), the best wall time
# in ms of $runs repetitions of one in-process benchmark, and user_ms() and peer(), which time a peer
# tool in user processor time; best_and_first() reads Google Benchmark's JSON; colour_photo() makes the
# scripts' photo-like colour test picture.
set -euo pipefail
bin=${BIN_DIR:-build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
runs=${RUNS:-5}

best() {
    local best=999999999 t0 t1 ms
    for _ in $(seq "$runs"); do
        t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
        ms=$(( (t1 - t0) / 1000000 ))
        (( ms < best )) && best=$ms
    done
    echo "$best"
}

wall_ms() {
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000000 ))
}

cpu_ms() {
    command -v perf >/dev/null || return 0
    perf stat -x, -o "$work/.task-clock" -e task-clock -- "$@" >/dev/null 2>&1 || true
    awk -F, '/task-clock/ { printf "%d\n", $1 }' "$work/.task-clock"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

peak_mib() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' "$@"
}

# Google Benchmark's JSON on the input: "BEST FIRST", the warm minimum over the repetitions and the first,
# cold repetition (the one that meets the process's fresh memory and caches), in ms with $1 decimals.
best_and_first() {
    python3 -c 'import json,sys
t = [b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"]
print("%.*f %.*f" % (int(sys.argv[1]), min(t), int(sys.argv[1]), t[0]))' "$1"
}

benchmark_ms() {
    "$bin/benchmarks" --benchmark_filter="^$1\$" --benchmark_repetitions="$runs" --benchmark_format=json 2>/dev/null |
        best_and_first 1 | cut -d' ' -f1
}

user_ms() {  # the user processor time in ms of one run of a command
    /usr/bin/time -f '%U' -o "$work/time" "$@" >/dev/null 2>&1 || true
    awk 'END { printf "%d", $1 * 1000 }' "$work/time"
}

# READ-ONLY ARGS -- OPERATION ARGS: "run read" in ms, each the best of $runs runs taken in turn.
peer() {
    local read=() op=() seen=0 best_read=999999999 best_op=999999999 t
    for a in "$@"; do
        if [ "$a" = "--" ]; then seen=1; elif [ $seen = 0 ]; then read+=("$a"); else op+=("$a"); fi
    done
    for _ in $(seq "$runs"); do
        t=$(user_ms "${read[@]}"); (( t < best_read )) && best_read=$t
        t=$(user_ms "${op[@]}"); (( t < best_op )) && best_op=$t
    done
    echo "$best_op $best_read"
}

# WIDTHxHEIGHT OUT: a photo-like colour picture as a PPM, made at a quarter of the size and enlarged:
# ImageMagick's plasma fractal (areas of changing colour) with noise of its own in each channel, softened,
# so that every channel carries its own detail and the files compress about as camera pictures (and the
# grey blurred noise these scripts used before) do.
colour_photo() {
    local w=${1%x*} h=${1#*x}
    convert -seed 7 -size "$((w / 4))x$((h / 4))" plasma:fractal -attenuate 2 +noise Gaussian -blur 0x1.5 \
        -resize "${1}!" -depth 8 "$2"
}
