#!/usr/bin/env python3
"""Writes one-frame GIF files whose LZW data use a given minimum code size, into the folder given:

  size9.gif      150 x 100 pixels of a 256-colour table, coded with minimum code size 9 (clear 512, end
                 513, first codes 10 bits wide, growing to 12; the table fills and is cleared several times)
  size9.ppm      the pixels size9.gif holds, as the colours of its table
  size10.gif     the same picture coded with minimum code size 10
  size1.gif      a 2-colour picture coded with minimum code size 2, its code-size byte then set to 1
  size0.gif      the same with the code-size byte set to 0

Usage: make_gif_code_sizes.py FOLDER
"""
import os
import struct
import sys

WIDTH, HEIGHT = 150, 100


def palette():
    return [(i, (i * 7 + 30) & 255, (255 - i * 3) & 255) for i in range(256)]


def pixels(colours):
    """Runs, gradients and noise, so that the coder meets long strings and a full table."""
    seed = 12345
    out = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if y % 4 == 0:
                value = x // 9
            elif y % 4 == 1:
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                value = seed >> 16
            else:
                value = (x * y) // 13 + y
            out.append(value % colours)
    return out


class BitWriter:
    def __init__(self):
        self.data = bytearray()
        self.acc = 0
        self.bits = 0

    def put(self, code, width):
        self.acc |= code << self.bits
        self.bits += width
        while self.bits >= 8:
            self.data.append(self.acc & 0xFF)
            self.acc >>= 8
            self.bits -= 8

    def finish(self):
        if self.bits:
            self.data.append(self.acc & 0xFF)
        return bytes(self.data)


def lzw(indices, code_size):
    """Variable-length LZW as GIF decoders read it: the code width follows the table the decoder builds
    (one entry behind the encoder's), and a full table of 4096 codes is cleared."""
    clear, end = 1 << code_size, (1 << code_size) + 1
    out = BitWriter()
    state = {}

    def restart():
        state.update(width=code_size + 1, decoder_next=end + 1, first=True)

    def emit(code):
        out.put(code, state["width"])
        if code == clear:
            return restart()
        if state["first"]:
            state["first"] = False
            return
        if state["decoder_next"] < 4096:
            state["decoder_next"] += 1
            if state["decoder_next"] == 1 << state["width"] and state["width"] < 12:
                state["width"] += 1

    restart()
    emit(clear)
    table, next_code = {}, end + 1
    prefix = indices[0]
    for c in indices[1:]:
        if (prefix, c) in table:
            prefix = table[(prefix, c)]
            continue
        emit(prefix)
        if next_code < 4096:
            table[(prefix, c)] = next_code
            next_code += 1
        else:
            emit(clear)
            table, next_code = {}, end + 1
        prefix = c
    emit(prefix)
    emit(end)
    return out.finish()


def gif(indices, colours, code_size, declared=None):
    table = palette()[:colours]
    depth = max(colours.bit_length() - 1, 1)
    out = b"GIF89a" + struct.pack("<HHBBB", WIDTH, HEIGHT, 0x80 | (depth - 1), 0, 0)
    out += b"".join(bytes(rgb) for rgb in table)
    out += b"," + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
    data = lzw(indices, code_size)
    out += bytes([code_size if declared is None else declared])
    for at in range(0, len(data), 255):
        block = data[at:at + 255]
        out += bytes([len(block)]) + block
    return out + b"\0;"


def main():
    folder = sys.argv[1]

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    full = pixels(256)
    write("size9.gif", gif(full, 256, 9))
    write("size9.ppm", b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) +
          b"".join(bytes(palette()[i]) for i in full))
    write("size10.gif", gif(full, 256, 10))
    two = pixels(2)
    write("size1.gif", gif(two, 2, 2, declared=1))
    write("size0.gif", gif(two, 2, 2, declared=0))


if __name__ == "__main__":
    main()
