#!/usr/bin/env bash
# iecli mio-load of a 100-frame 320 x 240 GIF (every frame decoded from the stream's start) against
# `giftopnm -image=all` of it; best of $RUNS each, in the same run, iecli's start (the same command on a
# 2 x 2 GIF) taken out. Target: ratio at most 3. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

frames=()
for k in $(seq 100); do
    convert -size 320x240 -seed "$k" plasma: -colors 256 "$work/f$k.gif"
    frames+=("$work/f$k.gif")
done
gifsicle -o "$work/movie.gif" --delay 4 "${frames[@]}" 2>/dev/null
giftopnm_ms=$(best sh -c "giftopnm -image=all '$work/movie.gif' > /dev/null")
convert -size 2x2 xc:gray "$work/tiny.gif"
start_ms=$(best "$bin/iecli" mio-load "$work/tiny.gif")
mio_ms=$(( $(best "$bin/iecli" mio-load "$work/movie.gif") - start_ms ))
{
    echo "multi-image GIF reading against giftopnm ($(date -u +%F), $(nproc) cores)"
    printf '  100-frame 320x240 GIF: giftopnm -image=all %d ms, mio-load %d ms (start taken out), ratio %s (target 3)\n' \
        "$giftopnm_ms" "$mio_ms" "$(python3 -c "print('%.2f' % ($mio_ms / max($giftopnm_ms, 1)))")"
} | tee -a build/bench-results.txt
