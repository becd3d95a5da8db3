#!/usr/bin/env bash
# Makes the seed folders of the JPEG, PNG, TIFF, GIF, JPEG 2000, packed DIB and format detection fuzz
# targets under OUT (default build-fuzz/corpus): small valid files of each kind from ImageMagick, libjpeg,
# libtiff, netpbm and OpenJPEG. The reader targets take their options from the last byte, so each file
# is kept as it is and once more with a zero byte after it.
set -euo pipefail
out=${1:-build-fuzz/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in JpegRead PngRead TiffRead GifRead J2kRead Jp2Read PackedDibLoad FindStreamFormat; do
    mkdir -p "$out/$t"
done

convert -seed 7 -size 19x13 plasma:fractal -depth 8 "$work/p.ppm"
convert "$work/p.ppm" -alpha set -channel A -fx 'i/w' "$work/p.pam"
ppmtopgm "$work/p.ppm" > "$work/g.pgm"
pgmtopbm -threshold "$work/g.pgm" > "$work/b.pbm"

# JPEG: baseline, progressive, grey, restart intervals, subsampling, CMYK, EXIF and IPTC.
j=$out/JpegRead
cjpeg -quality 80 "$work/p.ppm" > "$j/base.jpg"
cjpeg -progressive "$work/p.ppm" > "$j/progressive.jpg"
cjpeg -grayscale "$work/p.ppm" > "$j/grey.jpg"
cjpeg -restart 1 -sample 1x1 "$work/p.ppm" > "$j/restart.jpg"
cjpeg -optimize -arithmetic "$work/p.ppm" > "$j/arith.jpg" 2>/dev/null || true
convert "$work/p.ppm" -colorspace CMYK "$j/cmyk.jpg"
cp "$j/base.jpg" "$j/tagged.jpg"
exiftool -q -overwrite_original -Orientation#=6 -Artist=seed -IPTC:Caption-Abstract=seed "$j/tagged.jpg"

# PNG: palette with tRNS, grey 16-bit, RGBA, interlaced, grey with alpha, one bit.
p=$out/PngRead
convert "$work/p.pam" -colors 40 PNG8:"$p/palette-trns.png"
convert "$work/g.pgm" -depth 16 PNG:"$p/grey16.png"
convert "$work/p.pam" PNG32:"$p/rgba.png"
convert "$work/p.ppm" -interlace PNG PNG24:"$p/interlaced.png"
convert "$work/p.pam" -colorspace Gray PNG:"$p/grey-alpha.png"
convert "$work/b.pbm" PNG:"$p/bilevel.png"

# TIFF: strips of every compression the reader takes, tiles, planar, 16 bits, alpha, pages, big endian.
t=$out/TiffRead
tiffs=(None:none LZW:lzw RLE:packbits Zip:zip JPEG:jpeg)
for c in "${tiffs[@]}"; do convert "$work/p.ppm" -compress "${c%%:*}" "$t/${c##*:}.tif"; done
convert "$work/b.pbm" -compress Group4 "$t/g4.tif"
convert "$work/b.pbm" -compress Fax "$t/g3.tif"
convert "$work/p.ppm" -define tiff:tile-geometry=16x16 "$t/tiled.tif"
convert "$work/p.ppm" -interlace Plane "$t/planar.tif"
convert "$work/p.ppm" -depth 16 -compress lzw "$t/16.tif"
convert "$work/p.pam" "$t/alpha.tif"
convert "$work/p.ppm" -colors 16 -type palette "$t/palette.tif"
convert "$work/p.ppm" "$work/g.pgm" "$work/b.pbm" "$t/pages.tif"
convert "$work/p.ppm" -endian MSB "$t/motorola.tif"
exiftool -q -overwrite_original -Artist=seed -ImageDescription=seed "$t/none.tif"

# GIF: the image parser's seeds, made by their own script.
"$(dirname "$0")/gif_image_seeds.sh" "$work/gif" >/dev/null
cp "$work/gif/GifImageParse/"*.gif "$out/GifRead/"

# JPEG 2000: code streams without their first four bytes, JP2 files without their signature box.
convert "$work/p.ppm" "$work/p.bmp"
# (three resolution levels: the default six need a picture of 32 pixels or more)
opj() { opj_compress -n 3 "$@" >/dev/null; }
opj -i "$work/p.ppm" -o "$work/plain.j2k"
opj -i "$work/p.ppm" -o "$work/layers.j2k" -r 20,10,1 -p RPCL
opj -i "$work/g.pgm" -o "$work/grey.j2k" -I -t 8,8
opj -i "$work/p.ppm" -o "$work/plain.jp2"
opj -i "$work/g.pgm" -o "$work/grey.jp2" -r 10
for f in "$work"/*.j2k; do tail -c +5 "$f" > "$out/J2kRead/$(basename "$f")"; done
for f in "$work"/*.jp2; do tail -c +13 "$f" > "$out/Jp2Read/$(basename "$f")"; done

# Packed DIBs: bitmap files without their 14-byte file header.
for bpp in 1 4 8 24 32; do
    case $bpp in
        1) convert "$work/b.pbm" -type bilevel BMP3:"$work/d.bmp" ;;
        4) convert "$work/p.ppm" -colors 12 -type palette -compress None BMP3:"$work/d.bmp" ;;
        8) convert "$work/p.ppm" -colors 60 -type palette -compress None BMP3:"$work/d.bmp" ;;
        24) convert "$work/p.ppm" BMP3:"$work/d.bmp" ;;
        32) convert "$work/p.pam" BMP:"$work/d.bmp" ;;
    esac
    tail -c +15 "$work/d.bmp" > "$out/PackedDibLoad/$bpp.dib"
done

# Format detection reads from the position the first byte gives: a 1 in front of each file starts the
# stream at the file.
for f in "$j/base.jpg" "$p/rgba.png" "$t/lzw.tif" "$out/GifRead/c64.gif" "$work/p.bmp" "$work/p.ppm" \
    "$work/plain.j2k" "$work/plain.jp2"; do
    { printf '\x01'; cat "$f"; } > "$out/FindStreamFormat/$(basename "$f")"
done
convert "$work/p.ppm" PCX:"$work/p.pcx"
convert "$work/p.ppm" TGA:"$work/p.tga"
for f in "$work/p.pcx" "$work/p.tga"; do { printf '\x01'; cat "$f"; } > "$out/FindStreamFormat/$(basename "$f")"; done

for target in JpegRead PngRead TiffRead GifRead; do
    for f in "$out/$target"/*; do
        [ "${f%.zero}" = "$f" ] && { cat "$f"; printf '\x00'; } > "$f.zero"
    done
done
echo "seeds in $out: $(find "$out" -type f | wc -l) files"
