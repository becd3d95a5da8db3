#!/usr/bin/env bash
# Makes seed folders for the BMP, icon, PNM, PCX and Targa fuzz targets under OUT (default
# build-fuzz/corpus): small files of each kind from ImageMagick and netpbm, plus files that fool the
# format tests (a "II" file that is no TIFF, bytes that TryTGA takes, a PNM magic that is no Targa, "BM"
# and icon directories in front of junk).
set -euo pipefail
out=${1:-build-fuzz/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in BmpRead IcoRead PxmRead PcxRead TgaRead; do mkdir -p "$out/$t"; done

convert -seed 5 -size 13x7 plasma:fractal -depth 8 "$work/p.ppm"
convert "$work/p.ppm" -alpha set -channel A -fx 'i/w' "$work/p.pam"
ppmtopgm "$work/p.ppm" > "$work/g.pgm"
pgmtopbm -threshold "$work/g.pgm" > "$work/b.pbm"
convert "$work/p.ppm" -colors 12 "$work/c12.ppm"

# BMP
convert "$work/p.ppm" BMP3:"$out/BmpRead/24.bmp"
convert "$work/p.ppm" BMP2:"$out/BmpRead/os2.bmp"
convert "$work/p.ppm" -colors 60 -type palette BMP3:"$out/BmpRead/rle8.bmp"
convert "$work/p.ppm" -colors 60 -type palette -compress None BMP3:"$out/BmpRead/8.bmp"
convert "$work/p.ppm" -colors 12 -type palette -compress None BMP3:"$out/BmpRead/4.bmp"
convert "$work/p.ppm" -define bmp:subtype=RGB565 BMP:"$out/BmpRead/565.bmp"
convert "$work/p.pam" BMP:"$out/BmpRead/32.bmp"
ppmtobmp -bpp 1 "$work/b.pbm" > "$out/BmpRead/1.bmp" 2>/dev/null
printf 'BM\x00\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00junk that only starts like a bitmap' > "$out/BmpRead/decoy.bmp"

# Icons and cursors
convert "$work/p.pam" -colors 12 "$out/IcoRead/4.ico"
convert "$work/p.pam" "$out/IcoRead/32.ico"
convert "$work/p.pam" -define icon:auto-resize=32,16 "$out/IcoRead/two.ico"
convert "$work/p.pam" -resize 256x256! -define icon:auto-resize=256 "$out/IcoRead/png.ico"
python3 - "$out/IcoRead/4.ico" "$out/IcoRead/4.cur" <<'PY'
import sys
d = bytearray(open(sys.argv[1], 'rb').read())
d[2] = 2
d[10:14] = b'\x03\x00\x05\x00'
open(sys.argv[2], 'wb').write(d)
PY
printf '\x00\x00\x01\x00\x01\x00\x10\x10\x00\x00\x01\x00\x04\x00\x40\x00\x00\x00\x16\x00\x00\x00not an image at all' > "$out/IcoRead/decoy.ico"
cp "$out/BmpRead/24.bmp" "$out/IcoRead/bitmap.ico"

# PNM
cp "$work/p.ppm" "$out/PxmRead/p6.ppm"
pnmtoplainpnm "$work/p.ppm" > "$out/PxmRead/p3.ppm"
cp "$work/g.pgm" "$out/PxmRead/p5.pgm"
pamdepth 65535 "$work/g.pgm" > "$out/PxmRead/p5-16.pgm"
pamdepth 15 "$work/p.ppm" > "$out/PxmRead/p6-15.ppm"
pnmtoplainpnm "$work/b.pbm" > "$out/PxmRead/p1.pbm"
cp "$work/b.pbm" "$out/PxmRead/p4.pbm"
printf 'P2\n# a comment\n3 2\n# more\n9\n0 1 2 3 4 9\n' > "$out/PxmRead/p2.pgm"
printf 'P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nENDHDR\nabcdef' > "$out/PxmRead/decoy.pam"

# PCX
for n in b.pbm c12.ppm p.ppm; do ppmtopcx "$work/$n" > "$out/PcxRead/${n%.*}.pcx" 2>/dev/null; done
ppmtopcx -packed "$work/c12.ppm" > "$out/PcxRead/packed.pcx" 2>/dev/null
ppmtopcx -8bit "$work/c12.ppm" > "$out/PcxRead/8.pcx" 2>/dev/null
convert "$work/p.ppm" -compress None PCX:"$out/PcxRead/raw.pcx"
printf 'II*\x00 a TIFF byte order over nothing' > "$out/PcxRead/decoy-ii.tif"

# Targa
ppmtotga "$work/p.ppm" > "$out/TgaRead/rle24.tga" 2>/dev/null
ppmtotga -norle "$work/p.ppm" > "$out/TgaRead/24.tga" 2>/dev/null
ppmtotga -mono "$work/p.ppm" > "$out/TgaRead/grey.tga" 2>/dev/null
ppmtotga -cmap "$work/c12.ppm" > "$out/TgaRead/map.tga" 2>/dev/null
ppmtotga -cmap16 "$work/c12.ppm" > "$out/TgaRead/map16.tga" 2>/dev/null
convert "$work/p.pam" -compress RLE "$out/TgaRead/alpha.tga"
printf '\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01' > "$out/TgaRead/decoy-ones.tga"
printf 'P6 2 1 255\n\x01\x02\x03\x04\x05\x06' > "$out/TgaRead/decoy-pnm.tga"
printf 'II*\x00\x08\x00\x00\x00\x01\x00\x00\x01\x03\x00\x01\x00\x00\x00\x10\x00' > "$out/TgaRead/decoy-ii.tga"
echo "seeds in $out: $(find "$out" -type f | wc -l) files"
