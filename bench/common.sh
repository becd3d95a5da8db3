# Sourced by the bench scripts from the tree's root: strict mode, the binaries' folder ($bin), a scratch
# folder removed at exit ($work), the number of runs ($runs, from RUNS) and best(), which prints the best
# wall time in ms of $runs runs of a command; user_ms() and peer() time a peer tool in user processor time.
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
