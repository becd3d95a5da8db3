#!/usr/bin/env bash
# Loading a 2000 x 2000 WMF of 20,000 filled triangles through TDarurIdIO.LoadFromFile (iecli load, the
# picture written to /dev/null) against libwmf's wmf2gd rendering the same file to PNG, in the same run.
# Both times include starting the program and writing the picture. Run after a build.
cd "$(dirname "$0")/.."
source bench/common.sh

python3 tests/platform/gdi/metafiles.py triangles 20000 2000 "$work/tri.wmf"
ours=$(best env QT_QPA_PLATFORM=offscreen "$bin/iecli" load "$work/tri.wmf" /dev/null)
theirs=$(best wmf2gd -t png --maxwidth=2000 --maxheight=2000 --maxsize -o "$work/tri.png" "$work/tri.wmf")
{
    echo "WMF of 20,000 triangles, 2000 x 2000 ($(date -u +%F), $(nproc) cores, best of $runs)"
    printf '  iecli load (ImportMetafile):  %d ms\n' "$ours"
    printf '  wmf2gd -t png:                %d ms\n' "$theirs"
    python3 -c "print('  ratio ours / wmf2gd:          %.2f (target 1.0 or less)' % ($ours / max($theirs, 1)))"
} | tee -a build/bench-results.txt
