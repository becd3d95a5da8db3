#!/usr/bin/env python3
"""Writes the AVI files the tests need and ffmpeg does not make, with the pictures each frame should show.

usage: avi_fixtures.py OUTDIR

Every file is a RIFF 'AVI ' of one video stream (hdrl with avih, strl with strh and strf; movi; idx1):
  bottomup24.avi          66 x 45 blue-green-red rows stored bottom row first (positive height), 5 frames
  rle8.avi                64 x 48 run-length coded palette frames: a key frame, then 4 delta frames that
                          skip the rows they leave unchanged
  mjpeg_nodht.avi         the frames of ffmpeg's Motion JPEG (-huffman default) with their DHT segments
                          removed, as capture cards write them
  zzzz.avi                bottomup24.avi with handler and compression "ZZZZ", which no decoder knows
  huge.avi                a 24-bit stream whose header claims 100000 x 100000 pixels, frames of 12 bytes
  chunk_past_parent.avi   bottomup24.avi whose third frame chunk and movi list claim more than the file
  rle8_past_end.avi       an RLE8 stream whose deltas and runs go past the frame's right and bottom edges
  rate0.avi               bottomup24.avi with rate 0 and scale 0
and NAME_K.ppm, the picture frame K of NAME should decode to, for bottomup24 and rle8.
"""
import os
import struct
import subprocess
import sys


def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, body):
    return kind + struct.pack("<I", len(body) + 4) + fourcc + body


def avi(width, height, bits, compression, handler, frames, keys, palette=b"", rate=25, scale=1, fourcc=b"00dc"):
    """An AVI file of one video stream; keys[k] marks frame k as a key frame in idx1."""
    largest = max(len(f) for f in frames)
    avih = struct.pack("<14I", 40000, 0, 0, 0x10, len(frames), 0, 1, largest, width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIII4h", b"vids", handler, 0, 0, 0, 0, scale, rate, 0, len(frames),
                       largest, 0xFFFFFFFF, 0, 0, 0, min(width, 32767), min(height, 32767))
    colours = len(palette) // 4
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, largest, 0, 0, colours, 0) + palette
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) +
                     riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi, index, offset = b"", b"", 4
    for k, f in enumerate(frames):
        index += struct.pack("<4sIII", fourcc, 0x10 if keys[k] else 0, offset, len(f))
        c = chunk(fourcc, f)
        movi += c
        offset += len(c)
    body = hdrl + riff_list(b"LIST", b"movi", movi) + chunk(b"idx1", index)
    return riff_list(b"RIFF", b"AVI ", body)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def write_ppm(path, width, height, rgb_rows):
    """rgb_rows: the picture's rows from the top, each width (r, g, b) tuples."""
    data = b"".join(bytes(c for px in row for c in px) for row in rgb_rows)
    write(path, b"P6\n%d %d\n255\n" % (width, height) + data)


def bottomup24(outdir):
    w, h = 66, 45
    frames = []
    row_len = (w * 3 + 3) // 4 * 4
    for k in range(5):
        rows = [[((x * 4 + k * 10) % 256, (y * 5 + k) % 256, (x + y) * 3 % 256) for x in range(w)] for y in range(h)]
        write_ppm(os.path.join(outdir, "bottomup24_%d.ppm" % k), w, h, rows)
        data = b""
        for row in reversed(rows):
            line = b"".join(bytes((b, g, r)) for r, g, b in row)
            data += line + b"\0" * (row_len - len(line))
        frames.append(data)
    return w, h, frames


def palette_colour(i):
    return (i, 255 - i, i * 7 % 256)


def rle8_row(indices):
    out = b""
    x = 0
    while x < len(indices):
        n = 1
        while x + n < len(indices) and n < 255 and indices[x + n] == indices[x]:
            n += 1
        out += bytes((n, indices[x]))
        x += n
    return out + b"\0\0"


def rle8(outdir):
    """A key frame, then delta frames: rows 8k to 8k + 3 change in frame k, every other row is skipped."""
    w, h = 64, 48
    picture = [[(x // 4 + y * 3) % 256 for x in range(w)] for y in range(h)]
    frames = []
    for k in range(5):
        changed = range(8 * k, 8 * k + 4) if k else range(h)
        for y in changed:
            if k:
                picture[y] = [(x * 5 + k * 40) % 256 for x in range(w)]
        write_ppm(os.path.join(outdir, "rle8_%d.ppm" % k), w, h,
                  [[palette_colour(i) for i in row] for row in picture])
        data, skip = b"", 0
        # Rows are coded from the bottom of the picture; a skipped run becomes one delta.
        for y in reversed(range(h)):
            if y not in changed:
                skip += 1
                continue
            if skip:
                data += bytes((0, 2, 0, skip))
                skip = 0
            data += rle8_row(picture[y])
        frames.append(data + b"\0\1")
    return w, h, frames


def mjpeg_nodht(outdir):
    """ffmpeg's Motion JPEG frames with the Huffman tables removed: the decoder uses the standard ones."""
    src = os.path.join(outdir, "mjpeg_default.avi")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "5",
                    "-c:v", "mjpeg", "-huffman", "default", "-q:v", "3", src], check=True)
    pattern = os.path.join(outdir, "mjpeg_default_%03d.jpg")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", src, "-c:v", "copy", "-f", "image2", pattern], check=True)
    frames = []
    for k in range(1, 6):
        with open(pattern % k, "rb") as f:
            jpeg = f.read()
        out, i = jpeg[:2], 2
        while i + 4 <= len(jpeg) and jpeg[i] == 0xFF and jpeg[i + 1] != 0xDA:
            length = struct.unpack(">H", jpeg[i + 2:i + 4])[0]
            if jpeg[i + 1] != 0xC4:
                out += jpeg[i:i + 2 + length]
            i += 2 + length
        frames.append(out + jpeg[i:])
    return 64, 48, frames


def main():
    outdir = sys.argv[1]
    w, h, frames = bottomup24(outdir)
    plain = avi(w, h, 24, 0, b"DIB ", frames, [True] * 5, fourcc=b"00db")
    write(os.path.join(outdir, "bottomup24.avi"), plain)
    write(os.path.join(outdir, "zzzz.avi"), avi(w, h, 24, struct.unpack("<I", b"ZZZZ")[0], b"ZZZZ", frames, [True] * 5))
    write(os.path.join(outdir, "rate0.avi"), avi(w, h, 24, 0, b"DIB ", frames, [True] * 5, rate=0, scale=0,
                                                 fourcc=b"00db"))
    write(os.path.join(outdir, "huge.avi"), avi(100000, 100000, 24, 0, b"DIB ", [b"\1" * 12] * 3, [True] * 3,
                                                fourcc=b"00db"))
    past = bytearray(plain)
    movi = past.find(b"movi")
    struct.pack_into("<I", past, movi - 4, 0x7FFFFFF0)
    third = past.find(b"00db", movi + 4 + 2 * (8 + len(frames[0])))
    struct.pack_into("<I", past, third + 4, 0x7FFFFFF0)
    write(os.path.join(outdir, "chunk_past_parent.avi"), bytes(past))

    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in (palette_colour(i) for i in range(256)))
    w, h, frames = rle8(outdir)
    keys = [True] + [False] * 4
    write(os.path.join(outdir, "rle8.avi"), avi(w, h, 8, 1, b"mrle", frames, keys, palette))
    wild = [frames[0], bytes((0, 2, 200, 10, 255, 7, 0, 2, 3, 250, 255, 9, 0, 0, 0, 1)),
            bytes((0, 2, 0, 47, 255, 3, 255, 4, 0, 0, 255, 5, 0, 0, 0, 1))]
    write(os.path.join(outdir, "rle8_past_end.avi"), avi(w, h, 8, 1, b"mrle", wild, [True, False, False], palette))

    w, h, frames = mjpeg_nodht(outdir)
    write(os.path.join(outdir, "mjpeg_nodht.avi"), avi(w, h, 24, struct.unpack("<I", b"MJPG")[0], b"MJPG", frames,
                                                       [True] * 5))


if __name__ == "__main__":
    main()
