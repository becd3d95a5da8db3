# Sourced by the bench scripts from the tree's root: strict mode, the binaries' folder ($bin), a scratch
# folder removed at exit ($work), the number of runs ($runs, from RUNS), best(), which prints the best
# wall time in ms of $runs runs of a command, wall_ms() and cpu_ms(), the wall and CPU time in ms of one
# run (cpu_ms prints nothing without perf), median(), the median of the numbers on its input,
# peak_mib(), which prints one run's peak resident memory in MiB, benchmark_json() and benchmark_ms(),
# which run in-process benchmarks and read their repetitions' times (best_and_first() reads Google
# Benchmark's JSON), user_ms() and peer(), which time a peer tool in user processor time, ratio(),
# conditions(), the date, cores and load average for a heading, and colour_photo(), which makes the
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

# Google Benchmark's JSON on the input: "BEST FIRST MEDIAN" of the repetitions, with $1 decimals: the warm
# minimum, the first, cold repetition (the one that meets the process's fresh memory and caches) and the
# median. $2 names the figure: real_time (the default), cpu_time or a counter the benchmark reports (a
# counter that is already the best of a repetition's iterations makes the first figure that repetition's
# best). $3, when given, keeps the repetitions of that one benchmark.
best_and_first() {
    python3 -c 'import json, statistics, sys
places, field, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
t = [b[field] for b in json.load(sys.stdin)["benchmarks"]
     if b.get("run_type") == "iteration" and name in ("", b["run_name"])]
print("%.*f %.*f %.*f" % (places, min(t), places, t[0], places, statistics.median(t)))' "$1" "${2:-real_time}" "${3:-}"
}

# NAME [REPETITIONS]: Google Benchmark's JSON of REPETITIONS (default $runs) repetitions of the in-process
# benchmarks whose names match the regular expression NAME (with or without arguments after a slash);
# the caller's environment reaches them.
benchmark_json() {
    "$bin/benchmarks" --benchmark_filter="^$1(/|\$)" --benchmark_repetitions="${2:-$runs}" --benchmark_format=json 2>/dev/null
}

# NAME DECIMALS [FIGURE]: "BEST FIRST MEDIAN" in ms of $runs repetitions of the named benchmark (see
# best_and_first).
benchmark_ms() {
    benchmark_json "$1" | best_and_first "$2" "${3:-real_time}"
}

# A B [DECIMALS]: A / B with 2 (or DECIMALS) decimals; "-" where B is not above 0 (a peer's net time that
# the spread of its read-only run swallowed gives no ratio).
ratio() {
    python3 -c "print('%.*f' % (${3:-2}, $1 / $2) if $2 > 0 else '-')"
}

conditions() {  # "DATE, N cores, load average L" for a result's heading
    echo "$(date -u +%F), $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg)"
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
