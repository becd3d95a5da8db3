#!/usr/bin/env python3
"""An independent model of the kFill noise filter on 1-bit pictures, for comparison with the library.

usage: kfill_model.py IN.pbm OUT.pbm MAXPASSES WINDOW CHECKCONNECTIVITY FULLRINGBLACK INVERT
(binary P4; the flags are 0 or 1)

The picture becomes a plane V of 255 (white) and 0 (black) whose outermost rows and columns are 0. A
black marker (1, rising) and a white marker (254, falling) tag the pixels each pass fills. For every
window side l from 3 to WINDOW (at most 5) two decision tables say, for each pattern of the ring of
4(l - 1) border cells, whether black filling or white filling fills the core. Pass 1 fills black over
every interior pixel, recording per row the runs of cells above the black marker; later passes alternate
modes over the columns near those runs. At the end cells at or below the black marker are black, at or
above the white marker white; only the interior pixels are written back.
"""
import sys


def read_pbm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P4"
    w, h = int(fields[1]), int(fields[2])
    pos += 1
    stride = (w + 7) // 8
    white = []
    for y in range(h):
        row = data[pos + y * stride:pos + (y + 1) * stride]
        # In PBM a set bit is black.
        white.append([not (row[x // 8] >> (7 - x % 8)) & 1 for x in range(w)])
    return w, h, white


def write_pbm(path, w, h, white):
    out = bytearray(b"P4\n%d %d\n" % (w, h))
    for row in white:
        line = bytearray((w + 7) // 8)
        for x, wh in enumerate(row):
            if not wh:
                line[x // 8] |= 0x80 >> (x % 8)
        out += line
    open(path, "wb").write(bytes(out))


class Window:
    """The ring cells of a window of side l as (dx, dy) from the centre, numbered clockwise from the
    top-left corner, and the core's extent."""

    def __init__(self, l):
        self.l = l
        if l % 2:
            e = c = (l - 1) // 2
            self.lo = self.hi = (l - 3) // 2
        else:
            e, c = (l - 2) // 2, l // 2
            self.hi, self.lo = (l - 2) // 2, (l - 4) // 2
        top = [(x, -e) for x in range(-e, c + 1)]
        right = [(c, y) for y in range(-e + 1, c + 1)]
        bottom = [(x, c) for x in range(c - 1, -e - 1, -1)]
        left = [(-e, y) for y in range(c - 1, -e, -1)]
        self.ring = top + right + bottom + left
        assert len(self.ring) == 4 * (l - 1)
        self.corners = [0, l - 1, 2 * (l - 1), 3 * (l - 1)]


def decision(win, pattern, black, check_conn, full_ring_black):
    d = len(win.ring)
    T = 3 * win.l - 4
    bits = [(pattern >> i) & 1 for i in range(d)]
    n = bits.count(0) if black else bits.count(1)
    r = sum(bits[k] for k in win.corners)
    plain = [i for i in range(d) if i not in win.corners]
    g = 0
    for j, i in enumerate(plain):
        previous = plain[j - 1]  # plain[-1] for the first: the last cell, before cell 1
        if bits[previous] == 0 and bits[i] == 1:
            g += 1
    for k in win.corners:
        if bits[k] == 1 and bits[(k - 1) % d] == 0 and bits[(k + 1) % d] == 0:
            g += 1
    if check_conn and g > 1:
        return False
    if black and full_ring_black:
        return n == d or (n == T and r == 2)
    return n > T or (n == T and r == 2)


def kfill(w, h, white, max_passes, window, check_conn, full_ring_black, invert):
    if invert:
        white = [[not p for p in row] for row in white]
    V = [[255 if white[y][x] else 0 for x in range(w)] for y in range(h)]
    for y in range(h):
        for x in range(w):
            if x in (0, w - 1) or y in (0, h - 1):
                V[y][x] = 0
    window = min(window, 5)
    wins = {l: Window(l) for l in range(3, window + 1)}
    tables = {}
    for l, win in wins.items():
        for black in (True, False):
            tables[(l, black)] = [decision(win, p, black, check_conn, full_ring_black)
                                  for p in range(1 << len(win.ring))]
    st = {"bm": 1, "wm": 254, "black": True, "fills": 0}

    def candidate(v):
        return v > st["bm"] if st["black"] else v < st["wm"]

    def no_growth(v):
        return v < st["bm"] if st["black"] else v > st["wm"]

    def white_side(v):
        return v >= st["bm"] if st["black"] else v > st["wm"]

    def core(win, x, y):
        return [(i, j) for j in range(y - win.lo, y + win.hi + 1) for i in range(x - win.lo, x + win.hi + 1)]

    def try_pixel(x, y):
        if window < 3 or not candidate(V[y][x]):
            return
        side = 3
        if window > 3:
            side = window
            for l in range(4, window + 1):
                cells = core(wins[l], x, y)
                if any(i <= 0 or j <= 0 or i >= w - 1 or j >= h - 1 for i, j in cells) or \
                        any(no_growth(V[j][i]) for i, j in cells):
                    side = l - 1
                    break
        for l in range(side, max(3, side - 1) - 1, -1):
            win = wins[l]
            pattern = 0
            for i, (dx, dy) in enumerate(win.ring):
                if white_side(V[y + dy][x + dx]):
                    pattern |= 1 << i
            if tables[(l, st["black"])][pattern]:
                marker = st["bm"] if st["black"] else st["wm"]
                for i, j in core(win, x, y):
                    if candidate(V[j][i]):
                        V[j][i] = marker
                st["fills"] += 1
                return

    runs = [[] for _ in range(h)]
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            if V[y][x] > st["bm"]:
                if runs[y] and x - runs[y][-1][1] < 5:
                    runs[y][-1][1] = x
                else:
                    runs[y].append([x, x])
            try_pixel(x, y)
        if runs[y]:
            runs[y][-1][1] = w - 1
    history = [st["fills"]]
    st["black"] = False
    st["wm"] -= 1
    while len(history) < max_passes and (len(history) < 2 or history[-1] or history[-2]) \
            and st["wm"] - st["bm"] >= 2:
        st["fills"] = 0
        for y in range(1, h - 1):
            tried_to = 0
            for first, last in runs[y]:
                lo = max(tried_to + 1, first - window + 2, 1)
                hi = min(last + window - 2, w - 2)
                for x in range(lo, hi + 1):
                    try_pixel(x, y)
                tried_to = max(tried_to, hi)
        history.append(st["fills"])
        if st["black"]:
            st["wm"] -= 1
        else:
            st["bm"] += 1
        if history[-2]:
            st["black"] = not st["black"]
    out = [row[:] for row in white]
    for y in range(1, h - 1):
        for x in range(1, w - 1):
            v = V[y][x]
            out[y][x] = v >= st["wm"]
            assert v <= st["bm"] or v >= st["wm"]
    if invert:
        out = [[not p for p in row] for row in out]
    return out


def main():
    src, dst, passes, window, conn, full, invert = sys.argv[1:8]
    w, h, white = read_pbm(src)
    out = kfill(w, h, white, int(passes), int(window), conn == "1", full == "1", invert == "1")
    write_pbm(dst, w, h, out)


if __name__ == "__main__":
    main()
