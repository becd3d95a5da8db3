#!/usr/bin/env python3
"""An independent model of the two-pass kernel resize, for comparison with the library pixel by pixel.

usage: resample_model.py IN.ppm OUTDIR FILTER:WIDTH:HEIGHT...   (binary P6, maxval 255)
writes OUTDIR/FILTER-WIDTH-HEIGHT.ppm for every job.

Each destination column (then row) gathers integer weights round(K * 256) (scaled down by the factor
when shrinking) over the source pixels around its centre i / scale, mirrored at the edges; a pixel is
sum div total (truncating toward zero), or sum shifted right by 8 when the weights cancel out, clamped
to 0..255. The first pass runs over columns into a picture of destination width x source height.
"""
import math
import sys


def sinc(t):
    if t == 0:
        return 1.0
    t = math.pi * t
    return math.sin(t) / t


KERNELS = {
    "triangle": (1.0, lambda x: 1 - abs(x) if abs(x) < 1 else 0.0),
    "hermite": (1.0, lambda x: (2 * abs(x) - 3) * abs(x) ** 2 + 1 if abs(x) < 1 else 0.0),
    "bell": (1.5, lambda x: 0.75 - x * x if abs(x) < 0.5 else (0.5 * (abs(x) - 1.5) ** 2 if abs(x) < 1.5 else 0.0)),
    "bspline": (2.0, lambda x: 0.5 * abs(x) ** 3 - x * x + 2 / 3 if abs(x) < 1
                else ((2 - abs(x)) ** 3 / 6 if abs(x) < 2 else 0.0)),
    "lanczos3": (3.0, lambda x: sinc(abs(x)) * sinc(abs(x) / 3) if abs(x) < 3 else 0.0),
    "mitchell": (2.0, lambda x: (7 * abs(x) ** 3 - 12 * x * x + 16 / 3) / 6 if abs(x) < 1
                 else ((-7 / 3 * abs(x) ** 3 + 12 * x * x - 20 * abs(x) + 32 / 3) / 6 if abs(x) < 2 else 0.0)),
    "nearest": (1.0, lambda x: 1.0 if -0.5 < x <= 0.5 else 0.0),
    "linear": (1.0, lambda x: x + 1 if -1 <= x < 0 else (1 - x if 0 <= x < 1 else 0.0)),
}


def scale_of(d, s):
    return d / s if s == 1 or d == 1 else (d - 1) / (s - 1)


def weights(kernel, support, dn, n, s):
    lists = []
    w = support if s >= 1 else support / s
    for i in range(dn):
        c = i / s
        items = []
        for j in range(math.floor(c - w), math.ceil(c + w) + 1):
            if s >= 1:
                wt = round(kernel(c - j) * 256)
            else:
                fs = 1 / s
                wt = round(kernel((c - j) / fs) * 256 / fs)
            if wt == 0:
                continue
            k = -j if j < 0 else (2 * n - 1 - j if j >= n else j)
            items.append((min(max(k, 0), n - 1), wt))
        lists.append(items)
    return lists


def settle(total, value):
    if total != 0:
        q = abs(value) // abs(total)
        v = q if (value >= 0) == (total > 0) else -q
    else:
        v = value >> 8
    return min(max(v, 0), 255)


def resample(pixels, sw, sh, dw, dh, name):
    support, kernel = KERNELS[name]
    mid = [[None] * dw for _ in range(sh)]
    cols = weights(kernel, support, dw, sw, scale_of(dw, sw))
    for y in range(sh):
        for i, items in enumerate(cols):
            total = sum(wt for _, wt in items)
            mid[y][i] = tuple(settle(total, sum(wt * pixels[y][k][ch] for k, wt in items)) for ch in range(3))
    out = [[None] * dw for _ in range(dh)]
    rows = weights(kernel, support, dh, sh, scale_of(dh, sh))
    for r, items in enumerate(rows):
        total = sum(wt for _, wt in items)
        for x in range(dw):
            out[r][x] = tuple(settle(total, sum(wt * mid[k][x][ch] for k, wt in items)) for ch in range(3))
    return out


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    px = data[pos:pos + 3 * w * h]
    return w, h, [[tuple(px[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]


def main():
    sw, sh, pixels = read_ppm(sys.argv[1])
    for job in sys.argv[3:]:
        name, dw, dh = job.split(":")
        dw, dh = int(dw), int(dh)
        out = resample(pixels, sw, sh, dw, dh, name)
        with open("%s/%s-%d-%d.ppm" % (sys.argv[2], name, dw, dh), "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (dw, dh))
            f.write(bytes(v for row in out for px in row for v in px))


if __name__ == "__main__":
    main()
