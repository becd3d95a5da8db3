#!/usr/bin/env python3
"""GIF raster data for the GIF picture class's tests, computed independently of the C++ code.

  gif_raster.py encode BMP   writes (hex) the raster data the encoder must make for a 1-, 4- or 8-bit
                             BMP file: the minimum code size byte, the data sub-blocks, the terminator
  gif_raster.py images GIF   prints one line per image of the file: the SHA-256 of its code size byte
                             and sub-blocks
  gif_raster.py raster GIF K writes (hex) the raster data of image K (from 0)

The encoder model: a string table of 17777 hash slots probed upward, a string hash started at
(p + 3) * 301 for a string's first pixel and advanced by ((p + length + 4) * hash) mod 17777, the code
size growing when a new code reaches the limit, and a clear code once a new code reaches 4094; codes
are packed least significant bit first into sub-blocks of 255 bytes.
"""
import hashlib
import struct
import sys


def read_bmp(path):
    data = open(path, 'rb').read()
    off = struct.unpack_from('<I', data, 10)[0]
    width, height, _, bits = struct.unpack_from('<iiHH', data, 18)
    stride = (width * bits + 31) // 32 * 4
    rows = []
    # Stored bottom-up: the last stored row is the picture's top row.
    for y in range(abs(height) - 1, -1, -1):
        row = data[off + y * stride: off + (y + 1) * stride]
        if bits == 8:
            rows.append(list(row[:width]))
        elif bits == 4:
            rows.append([(row[x // 2] >> (0 if x % 2 else 4)) & 15 for x in range(width)])
        else:
            rows.append([(row[x // 8] >> (7 - x % 8)) & 1 for x in range(width)])
    return bits, rows


class Packer:
    def __init__(self):
        self.out = bytearray()
        self.block = bytearray()
        self.acc = 0
        self.nbits = 0

    def emit(self, code, size):
        self.acc |= code << self.nbits
        self.nbits += size
        while self.nbits >= 8:
            self.block.append(self.acc & 0xFF)
            self.acc >>= 8
            self.nbits -= 8
            if len(self.block) == 255:
                self.out += bytes([255]) + self.block
                self.block = bytearray()

    def flush(self):
        if self.nbits > 0:
            self.block.append(self.acc & 0xFF)
        if self.block:
            self.out += bytes([len(self.block)]) + self.block
        self.out.append(0)


def encode(bits, rows):
    start = max(bits + 1, 3)
    clear, end = 1 << (start - 1), (1 << (start - 1)) + 1
    slots = [None] * 17777
    last, size, limit = end, start, 1 << start
    out = Packer()
    out.emit(clear, size)
    counter = prefix = h = 0
    for row in rows:
        for p in row:
            counter += 1
            if counter == 1:
                prefix, h = p, (p + 3) * 301
                continue
            h = ((p + counter + 4) * h) % 17777
            s = h
            while slots[s] is not None and slots[s][:2] != (prefix, p):
                s = (s + 1) % 17777
            if slots[s] is not None:
                prefix = slots[s][2]
                continue
            out.emit(prefix, size)
            last += 1
            slots[s] = (prefix, p, last)
            prefix, h, counter = p, (p + 3) * 301, 1
            if last >= limit:
                limit, size = limit * 2, size + 1
            elif last >= 4094:
                out.emit(prefix, size)
                out.emit(clear, size)
                counter, last, size, limit = 0, end, start, 1 << start
                slots = [None] * 17777
    out.emit(prefix, size)
    out.emit(end, size)
    out.flush()
    return bytes([start - 1]) + bytes(out.out)


def skip_blocks(data, at):
    while data[at]:
        at += data[at] + 1
    return at + 1


def rasters(data):
    at = 13
    if data[10] & 0x80:
        at += 3 << ((data[10] & 7) + 1)
    images = []
    while at < len(data) and data[at] != 0x3B:
        if data[at] == 0x21:
            at = skip_blocks(data, at + 2)
        elif data[at] == 0x2C:
            packed = data[at + 9]
            at += 10
            if packed & 0x80:
                at += 3 << ((packed & 7) + 1)
            end = skip_blocks(data, at + 1)
            images.append(data[at:end])
            at = end
        else:
            at += 1
    return images


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == 'encode':
        sys.stdout.write(encode(*read_bmp(path)).hex() + '\n')
    elif mode == 'images':
        for raster in rasters(open(path, 'rb').read()):
            print(hashlib.sha256(raster).hexdigest())
    else:
        sys.stdout.write(rasters(open(path, 'rb').read())[int(sys.argv[3])].hex() + '\n')


if __name__ == '__main__':
    main()
