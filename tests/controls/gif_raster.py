#!/usr/bin/env python3
"""GIF raster data for the GIF picture class's tests, computed independently of the C++ code.

  gif_raster.py encode BMP   writes (hex) the raster data the encoder must make for a 1-, 4- or 8-bit
                             BMP file: the minimum code size byte, the data sub-blocks, the terminator
  gif_raster.py images GIF   prints one line per image of the file: the SHA-256 of its code size byte
                             and sub-blocks
  gif_raster.py raster GIF K writes (hex) the raster data of image K (from 0)
  gif_raster.py decodes SEED COUNT DIR
                             writes COUNT one-frame GIF files DIR/N.gif (N from 0) whose code streams are
                             random: valid codes, the next free code, codes past it, clear and end codes
                             anywhere, data that runs out, code sizes out of range; and for each DIR/N.txt,
                             what the decoder model makes of it: "error" (the codes ran out before the end
                             code), or "pixels" and a line of the frame's indices (hex, rows top-down)

The decoder model: codes of the current size read least significant bit first from the joined
sub-blocks; a clear code resets the size and the next free code and the code after it is one pixel; a
code at or past the next free one is the old code's string and the first pixel; strings are unwound
through the prefix and suffix tables down to a code at or below the end code, which gives the pixel
(code & pixel mask); a chain of more than 4096 entries, or a code size byte outside 2..9 (clamped),
stops the decoding where it is; pixels go to rows in the interlaced order when asked; pixels the codes
leave out stay index 0.

The encoder model: a string table of 17777 hash slots probed upward, a string hash started at
(p + 3) * 301 for a string's first pixel and advanced by ((p + length + 4) * hash) mod 17777, the code
size growing when a new code reaches the limit, and a clear code once a new code reaches 4094; codes
are packed least significant bit first into sub-blocks of 255 bytes.
"""
import hashlib
import random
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


def row_order(height, interlaced):
    if not interlaced:
        return list(range(height))
    return [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, height, step)]


def next_entry(next_free, size):
    """The next free code and the code size once an entry is made, and whether the table is full."""
    next_free += 1
    if next_free < 1 << size:
        return next_free, size, False
    return (next_free, size + 1, False) if size < 12 else (next_free, size, True)


def decode(raster, width, height, bpp, interlaced):
    """The frame's indices (rows top-down), or None when the codes run out before the end code."""
    corrupted = not 2 <= raster[0] <= 9
    min_size = min(max(raster[0], 2), 9)
    payload, at = bytearray(), 1
    while at < len(raster) and raster[at] and at + 1 + raster[at] <= len(raster):
        payload += raster[at + 1:at + 1 + raster[at]]
        at += 1 + raster[at]
    bits, nbits, pos = int.from_bytes(payload, 'little'), len(payload) * 8, 0

    def read(size):
        nonlocal pos
        if pos + size > nbits:
            return 0xFFFF
        pos += size
        return (bits >> (pos - size)) & ((1 << size) - 1)

    order, out, written = row_order(height, interlaced), [0] * (width * height), 0

    def put(value):
        nonlocal written
        if written < width * height:
            out[order[written // width] * width + written % width] = value
            written += 1

    clear, mask = 1 << min_size, (1 << bpp) - 1
    end = clear + 1
    size, next_free, old, first, full = min_size + 1, clear + 2, 0, 0, False
    prefix, suffix = [0] * 4096, [0] * 4096
    code = read(size)
    while code not in (end, 0xFFFF) and written < width * height:
        if code == clear:
            size, next_free = min_size + 1, clear + 2
            code = read(size)
            if code == 0xFFFF:
                break
            old, first, full = code, code & mask, False
            put(first)
        else:
            in_code, stack = code, []
            if code >= next_free:
                stack.append(first)
                code = old
            while code > end and not corrupted:
                stack.append(suffix[code])
                code = prefix[code]
                corrupted = len(stack) > 4096
            if corrupted:
                break
            first = code & mask
            stack.append(first)
            for value in reversed(stack):
                put(value)
            if not full:
                prefix[next_free], suffix[next_free] = old, first
                next_free, size, full = next_entry(next_free, size)
            old = in_code
        code = read(size)
    return None if code == 0xFFFF else out


def random_codes(rng, min_size, pixels):
    """Codes and their sizes as a decoder reads them, of every kind a stream may hold."""
    clear = 1 << min_size
    end = clear + 1
    codes, after_clear = [], False
    size, next_free, full = min_size + 1, clear + 2, False
    if rng.random() < 0.85:
        codes.append((clear, size))
        after_clear = True
    clears = rng.choice((0.0, 0.002, 0.03))
    for _ in range(rng.randint(1, pixels)):
        limit, r = 1 << size, rng.random()
        if after_clear:
            code = rng.randrange(clear) if r < 0.9 else rng.randrange(limit)
        elif r < clears:
            code = clear
        elif r < clears + 0.03:
            code = rng.randrange(min(next_free + 1, limit - 1), limit)
        elif r < clears + 0.15 and not full:
            code = next_free
        elif r < 0.45 or next_free <= end + 1:
            code = rng.randrange(clear)
        else:
            code = rng.randrange(max(end + 1, next_free - 40), next_free)
        codes.append((code, size))
        if after_clear:
            after_clear = False
        elif code == clear:
            size, next_free, full, after_clear = min_size + 1, clear + 2, False, True
        elif code == end:
            return codes
        elif not full:
            next_free, size, full = next_entry(next_free, size)
    ending = rng.random()
    if ending < 0.8:
        codes.append((end, size))
    if ending > 0.9:
        codes += [(rng.randrange(1 << size), size) for _ in range(5)]
    return codes


def random_gif(rng):
    bpp = rng.randint(1, 8)
    code_size = rng.choice((max(bpp, 2),) * 6 + (rng.randint(2, 9), rng.choice((0, 1, 10))))
    width, height = (rng.randint(1, 40), rng.randint(1, 40)) if rng.random() < 0.8 else \
        (rng.randint(100, 300), rng.randint(20, 200))
    interlaced = rng.random() < 0.3
    bits = 0
    packed = 0
    for code, size in random_codes(rng, min(max(code_size, 2), 9), width * height):
        bits |= code << packed
        packed += size
    payload = bits.to_bytes((packed + 7) // 8, 'little')
    raster, at = bytearray([code_size]), 0
    block = 255 if rng.random() < 0.5 else rng.randint(1, 255)
    while at < len(payload):
        n = min(block, len(payload) - at)
        raster += bytes([n]) + payload[at:at + n]
        at += n
    raster.append(0)
    table = b''.join(bytes((i, (i * 7 + 3) & 255, 255 - i)) for i in range(1 << bpp))
    screen = struct.pack('<HHBBB', width, height, 0x80 | (bpp - 1), 0, 0)
    image = b',' + struct.pack('<HHHHB', 0, 0, width, height, 0x40 if interlaced else 0)
    gif = b'GIF89a' + screen + table + image + bytes(raster) + b';'
    return gif, decode(raster, width, height, bpp, interlaced)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == 'decodes':
        rng = random.Random(int(path))
        for n in range(int(sys.argv[3])):
            gif, pixels = random_gif(rng)
            open('%s/%d.gif' % (sys.argv[4], n), 'wb').write(gif)
            with open('%s/%d.txt' % (sys.argv[4], n), 'w') as f:
                f.write('error\n' if pixels is None else 'pixels\n' + bytes(pixels).hex() + '\n')
    elif mode == 'encode':
        sys.stdout.write(encode(*read_bmp(path)).hex() + '\n')
    elif mode == 'images':
        for raster in rasters(open(path, 'rb').read()):
            print(hashlib.sha256(raster).hexdigest())
    else:
        sys.stdout.write(rasters(open(path, 'rb').read())[int(sys.argv[3])].hex() + '\n')


if __name__ == '__main__':
    main()
