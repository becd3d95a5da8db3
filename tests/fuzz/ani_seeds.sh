#!/usr/bin/env bash
# Makes seed folders for the AniLoad, IconsLoad and IconDraw fuzz targets under OUT (default
# build-fuzz/corpus): animated cursors packed from ImageMagick icons, icon lists in their stored form
# behind the filer's property header, and icons of every entry kind.
set -euo pipefail
out=${1:-build-fuzz/corpus}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/AniLoad" "$out/IconsLoad" "$out/IconDraw"
convert -size 16x16 xc:none +antialias -fill red -draw 'circle 8,8 8,2' "PNG32:$work/t.png"
convert "$work/t.png" -colors 2 "$work/1.ico"
convert "$work/t.png" -colors 16 "$work/4.ico"
convert -size 16x16 plasma:fractal -colors 256 "$work/8.ico"
convert "$work/t.png" -define icon:auto-resize=16 "$work/32.ico"
convert "$work/t.png" -define icon:format=png "$work/png.ico"
cp "$work"/*.ico "$out/IconDraw/"
pack="python3 $here/../controls/ani_pack.py"
$pack "$out/AniLoad/three.ani" --rate 10 "$work/4.ico" "$work/8.ico" "$work/1.ico"
$pack "$out/AniLoad/seq.ani" --frames 2 --steps 4 --rates 1,2,3,4 --seq 0,1,1,0 --title t --author a \
    "$work/4.ico" "$work/32.ico"
$pack "$out/AniLoad/cursor.ani" --cursor 3,4 "$work/png.ico"
$pack "$out/AniLoad/plain.ani" --no-anih "$work/8.ico"
python3 - "$work/4.ico" "$work/png.ico" "$out/IconsLoad/list.bin" <<'PY'
import struct, sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
body = struct.pack("<i", 3) + struct.pack("<I", len(a)) + a + struct.pack("<I", 0) + struct.pack("<I", len(b)) + b
open(sys.argv[3], "wb").write(b"\x05Icons\x01" + struct.pack("<I", len(body)) + body + b"\0")
PY
