#!/usr/bin/env python3
"""Writes the hostile pictures the readers must refuse or read quickly, into the folder given (default:
this script's folder). Each file declares far more than its bytes can back:

  text-chunk-2gb.png        61 bytes: a PNG whose tEXt chunk declares 2 GB of text
  components-16384.j2k      a code stream of 255 x 127 pixels in 16,384 components and one byte of tile data
  first-ifd-past-end.tif    a TIFF header whose first directory lies past the end of the file
  comments-200000.jpg       an 8 x 8 grey JPEG behind 200,000 empty comment segments (800 KB, so the
                            tests make it with this script rather than keeping it)

Usage: make_hostile.py [FOLDER] [NAME ...]   (no names: the three kept beside this script)
"""
import os
import struct
import sys
import zlib


def png_chunk(kind, data, length=None):
    body = kind + data
    return struct.pack(">I", len(data) if length is None else length) + body + struct.pack(
        ">I", zlib.crc32(body) & 0xFFFFFFFF)


def text_chunk_png():
    ihdr = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
    # The chunk ends after its first bytes; its length field claims the largest length PNG allows.
    out += png_chunk(b"tEXt", b"Comment\0" + b"x" * 12, length=0x7FFFFFFF)[:28]
    assert len(out) == 61
    return out


def many_components_j2k():
    components, width, height = 16384, 255, 127
    siz = struct.pack(">HIIIIIIIIH", 0, width, height, 0, 0, width, height, 0, 0, components)
    siz += b"\x07\x01\x01" * components  # 8-bit unsigned samples, no subsampling
    out = b"\xff\x4f" + b"\xff\x51" + struct.pack(">H", len(siz) + 2) + siz
    # One layer, no decomposition, 64 x 64 code blocks, the reversible transform.
    cod = struct.pack(">BBHBBBBBB", 0, 0, 1, 0, 0, 4, 4, 0, 1)
    out += b"\xff\x52" + struct.pack(">H", len(cod) + 2) + cod
    qcd = bytes([0x40, 0x40])  # no quantisation, two guard bits, one sub-band
    out += b"\xff\x5c" + struct.pack(">H", len(qcd) + 2) + qcd
    # One tile-part of one byte of data: the empty packet of the first component.
    sot = struct.pack(">HIBB", 0, 12 + 2 + 1, 0, 1)
    out += b"\xff\x90" + struct.pack(">H", len(sot) + 2) + sot + b"\xff\x93" + b"\x00"
    return out + b"\xff\xd9"


def ifd_past_end_tif():
    return b"II*\0" + struct.pack("<I", 0x10000)


def tiny_grey_jpeg_body():
    """DQT, SOF0, DHT and one scan of an 8 x 8 grey block of value 128: its DC difference and its
    end of block each take the one one-bit code of their table."""
    dqt = b"\x00" + bytes([1] * 64)
    sof = struct.pack(">BHHB", 8, 8, 8, 1) + b"\x01\x11\x00"
    dht_dc = b"\x00" + bytes([1] + [0] * 15) + b"\x00"
    dht_ac = b"\x10" + bytes([1] + [0] * 15) + b"\x00"
    sos = b"\x01" + b"\x01\x00" + b"\x00\x3f\x00"

    def segment(code, data):
        return b"\xff" + bytes([code]) + struct.pack(">H", len(data) + 2) + data

    return (segment(0xDB, dqt) + segment(0xC0, sof) + segment(0xC4, dht_dc) + segment(0xC4, dht_ac) +
            segment(0xDA, sos) + b"\x3f" + b"\xff\xd9")


def comments_jpeg():
    return b"\xff\xd8" + b"\xff\xfe\x00\x02" * 200000 + tiny_grey_jpeg_body()


KEPT = ["text-chunk-2gb.png", "components-16384.j2k", "first-ifd-past-end.tif"]

FILES = {
    "text-chunk-2gb.png": text_chunk_png,
    "components-16384.j2k": many_components_j2k,
    "first-ifd-past-end.tif": ifd_past_end_tif,
    "comments-200000.jpg": comments_jpeg,
}


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    names = argv[2:] or KEPT
    for name in names:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(FILES[name]())


if __name__ == "__main__":
    main(sys.argv)
