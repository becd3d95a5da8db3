#!/usr/bin/env bash
# Makes the seed folders of the fuzz targets that read codec streams and the component's own stream forms
# under OUT (default build-fuzz/corpus): the LZW data of GIF frames and TIFF strips and the CCITT data of
# fax TIFFs (each behind the bytes its target takes its sizes from), APP13 blocks, marker lists, text
# files in several encodings and line ends, and parameters files that iecli (IECLI, default
# build/bin/iecli) writes of real pictures.
set -euo pipefail
out=${1:-build-fuzz/corpus}
iecli=${IECLI:-build/bin/iecli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in GifLzwDecode TiffLzw TiffCcitt IptcLoad MarkerListLoad StringListLoad ParamsFileLoad; do
    mkdir -p "$out/$t"
done

convert -seed 9 -size 23x17 plasma:fractal -depth 8 "$work/p.ppm"
convert "$work/p.ppm" -colors 64 "$work/c64.gif"
convert "$work/p.ppm" -colors 2 "$work/c2.gif"
convert "$work/p.ppm" -colors 64 -interlace GIF "$work/interlaced.gif"
convert "$work/p.ppm" -compress LZW -define tiff:rows-per-strip=17 "$work/lzw.tif"
convert "$work/p.ppm" -colorspace Gray -compress LZW -define tiff:predictor=2 "$work/lzw-grey.tif"
convert "$work/p.ppm" -threshold 50% -compress Fax "$work/g3.tif"
convert "$work/p.ppm" -threshold 50% -compress Group4 "$work/g4.tif"
tiffcp -c g3:2d "$work/g3.tif" "$work/g3-2d.tif"
cjpeg "$work/p.ppm" > "$work/p.jpg"
exiftool -q -overwrite_original -IPTC:Caption-Abstract='a caption' -IPTC:Keywords=one -IPTC:Keywords=two \
    -IPTC:By-line=seed "$work/p.jpg"

python3 - "$work" "$out" <<'PY'
import struct, sys
from pathlib import Path
work, out = Path(sys.argv[1]), Path(sys.argv[2])

def gif_frame(path):
    """(width, height, interlaced, LZW data from the code size byte to the block terminator)."""
    d = path.read_bytes()
    flags = d[10]
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    while d[pos] == 0x21:  # extensions
        pos += 2
        while d[pos]:
            pos += d[pos] + 1
        pos += 1
    w, h, f = struct.unpack("<HHB", d[pos + 5:pos + 10])
    pos += 10 + (3 << ((f & 7) + 1) if f & 0x80 else 0)
    start = pos
    pos += 1
    while d[pos]:
        pos += d[pos] + 1
    return w, h, bool(f & 0x40), d[start:pos + 1]

for name in ("c64", "c2", "interlaced"):
    w, h, inter, lzw = gif_frame(work / f"{name}.gif")
    (out / "GifLzwDecode" / f"{name}.bin").write_bytes(bytes([w - 1, h - 1, int(inter)]) + lzw)

def tiff_strips(path):
    """(width, samples, compression, first strip's bytes) of a little-endian TIFF's first page."""
    d = path.read_bytes()
    end = "<" if d[:2] == b"II" else ">"
    ifd = struct.unpack(end + "I", d[4:8])[0]
    n = struct.unpack(end + "H", d[ifd:ifd + 2])[0]
    tags = {}
    for i in range(n):
        tag, typ, count, value = struct.unpack(end + "HHI4s", d[ifd + 2 + 12 * i:ifd + 14 + 12 * i])
        size = {3: 2, 4: 4}.get(typ, 1)
        raw = value if size * count <= 4 else d[struct.unpack(end + "I", value)[0]:][:size * count]
        tags[tag] = struct.unpack(end + ("H" if size == 2 else "I" if size == 4 else "B") * count, raw[:size * count])
    offset, length = tags[273][0], tags[279][0]
    return tags[256][0], tags.get(277, (1,))[0], tags[259][0], d[offset:offset + length]

for name in ("lzw", "lzw-grey"):
    width, samples, _, strip = tiff_strips(work / f"{name}.tif")
    # The target's row length is 1 + 3 * the first byte.
    (out / "TiffLzw" / f"{name}.bin").write_bytes(bytes([(width * samples - 1) // 3]) + strip)

# The first two bytes: width - 1 in 12 bits, then the fill order bit and the coding (1: T.4 one-dimensional,
# 2: T.4 two-dimensional, 3: T.6).
for name, mode in (("g3", 1), ("g3-2d", 2), ("g4", 3)):
    width, _, _, strip = tiff_strips(work / f"{name}.tif")
    w = width - 1
    (out / "TiffCcitt" / f"{name}.bin").write_bytes(bytes([w >> 4, ((w & 15) << 4) | mode]) + strip)

# The APP13 block of the tagged JPEG, from its "Photoshop 3.0" signature on.
d = (work / "p.jpg").read_bytes()
pos = 2
while pos < len(d) and d[pos] == 0xFF and d[pos + 1] != 0xDA:
    length = struct.unpack(">H", d[pos + 2:pos + 4])[0]
    if d[pos + 1] == 0xED:
        (out / "IptcLoad" / "app13.bin").write_bytes(d[pos + 4:pos + 2 + length])
    pos += 2 + length

# The IPTC list's stream form: version 0, the count, and records of (record, data set, length, bytes).
items = [(2, 120, b"a caption"), (2, 25, b"one"), (2, 25, b"two"), (2, 80, b"seed")]
body = struct.pack("<ii", 0, len(items)) + b"".join(struct.pack("<iii", r, s, len(v)) + v for r, s, v in items)
(out / "IptcLoad" / "stream.bin").write_bytes(body)

# Marker lists: version 0, the count, then (type, length, bytes) for each marker.
markers = [(0xE1, b"Exif\0\0MM\0*"), (0xFE, b"a comment"), (0xED, b"Photoshop 3.0\0")]
body = struct.pack("<Bi", 0, len(markers)) + b"".join(struct.pack("<Bi", t, len(v)) + v for t, v in markers)
(out / "MarkerListLoad" / "three.bin").write_bytes(body)
(out / "MarkerListLoad" / "empty.bin").write_bytes(struct.pack("<Bi", 0, 0))

# Text in the encodings and line ends other programs write.
lines = ["first line", "caf\u00e9 cr\u00e8me", "", "last"]
s = out / "StringListLoad"
(s / "lf.txt").write_bytes(("\n".join(lines) + "\n").encode("utf-8"))
(s / "crlf.txt").write_bytes(("\r\n".join(lines)).encode("utf-8"))
(s / "bom.txt").write_bytes(b"\xef\xbb\xbf" + "\n".join(lines).encode("utf-8"))
(s / "cp1252.txt").write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))
(s / "cr.txt").write_bytes("\r".join(lines).encode("utf-8"))
PY

# Parameters files of real pictures, written by the component itself.
if [ -x "$iecli" ]; then
    for f in "$work/p.jpg" "$work/c64.gif" "$work/lzw.tif"; do
        "$iecli" params-file "$f" "$out/ParamsFileLoad/$(basename "$f").params"
    done
else
    echo "no $iecli: the ParamsFileLoad seeds need it (IECLI=path)" >&2
fi
echo "seeds in $out: $(find "$out" -type f | wc -l) files"
