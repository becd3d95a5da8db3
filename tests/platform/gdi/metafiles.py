#!/usr/bin/env python3
"""Writes placeable WMF and EMF files from lists of records, for the metafile tests and benchmarks.

  metafiles.py DIR                       writes every named fixture into DIR
  metafiles.py triangles N SIDE OUT.wmf  a SIDE x SIDE picture of N filled triangles (the benchmark)
  metafiles.py random DIR                files of random records for the fuzz targets to start from

A WMF record is (function, bytes of its parameters); an EMF record is (type, bytes after the type and
size). The writers add the sizes, the placeable header with its checksum and the EMF header.
"""
import random
import struct
import sys
from pathlib import Path


def words(*values):
    return struct.pack("<%dh" % len(values), *values)


def uwords(*values):
    return struct.pack("<%dH" % len(values), *values)


def colorref(r, g, b):
    return struct.pack("<I", r | (g << 8) | (b << 16))


# --- WMF ----------------------------------------------------------------------------------------------

class Wmf:
    def __init__(self, box, inch=96, objects=16):
        self.box, self.inch, self.objects, self.records = box, inch, objects, []

    def add(self, function, params=b""):
        if len(params) % 2:
            params += b"\0"
        self.records.append((function, params))
        return self

    def raw(self, data):
        """Bytes appended as they are (broken records)."""
        self.records.append((None, data))
        return self

    # records by name; parameters in file order (the last argument of the call first)
    def window(self, x, y, w, h):
        return self.add(0x020B, words(y, x)).add(0x020C, words(h, w))

    def map_mode(self, mode):
        return self.add(0x0103, uwords(mode))

    def pen(self, style, width, rgb):
        return self.add(0x02FA, uwords(style) + words(width, 0) + colorref(*rgb))

    def brush(self, style, rgb, hatch=0):
        return self.add(0x02FC, uwords(style) + colorref(*rgb) + uwords(hatch))

    def font(self, height, face, weight=400, escapement=0):
        name = face.encode("cp1252")[:31] + b"\0"
        return self.add(0x02FB, words(height, 0, escapement, 0, weight) + bytes([0, 0, 0, 0, 0, 0, 0, 0]) + name)

    def dib_brush(self, dib, usage=0):
        return self.add(0x0142, uwords(5, usage) + dib)

    def select(self, index):
        return self.add(0x012D, uwords(index))

    def delete(self, index):
        return self.add(0x01F0, uwords(index))

    def rectangle(self, l, t, r, b):
        return self.add(0x041B, words(b, r, t, l))

    def ellipse(self, l, t, r, b):
        return self.add(0x0418, words(b, r, t, l))

    def polygon(self, points):
        return self.add(0x0324, uwords(len(points)) + b"".join(words(x, y) for x, y in points))

    def polyline(self, points):
        return self.add(0x0325, uwords(len(points)) + b"".join(words(x, y) for x, y in points))

    def polypolygon(self, rings):
        data = uwords(len(rings)) + b"".join(uwords(len(r)) for r in rings)
        return self.add(0x0538, data + b"".join(words(x, y) for r in rings for x, y in r))

    def textout(self, x, y, text):
        s = text.encode("cp1252")
        return self.add(0x0521, uwords(len(s)) + s + (b"\0" if len(s) % 2 else b"") + words(y, x))

    def ext_textout(self, x, y, text, options, rect=None, dx=()):
        s = text.encode("cp1252")
        data = words(y, x) + uwords(len(s), options) + (words(*rect) if rect else b"")
        return self.add(0x0A32, data + s + (b"\0" if len(s) % 2 else b"") + words(*dx))

    def region(self, scans):
        """CREATEREGION of scans (top, bottom, [left, right, ...])."""
        body = b"".join(words(len(xs), top, bottom, *xs, len(xs)) for top, bottom, xs in scans)
        return self.add(0x06FF, uwords(0, 6) + struct.pack("<I", 0) + uwords(22 + len(body), len(scans), 0)
                        + words(0, 0, 0, 0) + body)

    def text_align(self, mode):
        return self.add(0x012E, uwords(mode))

    def bk_mode(self, mode):
        return self.add(0x0102, uwords(mode))

    def bk_color(self, rgb):
        return self.add(0x0201, colorref(*rgb))

    def text_color(self, rgb):
        return self.add(0x0209, colorref(*rgb))

    def rop2(self, mode):
        return self.add(0x0104, uwords(mode))

    def save_dc(self):
        return self.add(0x001E)

    def restore_dc(self, level):
        return self.add(0x0127, words(level))

    def intersect_clip(self, l, t, r, b):
        return self.add(0x0416, words(b, r, t, l))

    def exclude_clip(self, l, t, r, b):
        return self.add(0x0415, words(b, r, t, l))

    def stretch_dib(self, x, y, w, h, dib, sw, sh, rop=0x00CC0020):
        return self.add(0x0F43, struct.pack("<I", rop) + uwords(0) + words(sh, sw, 0, 0, h, w, y, x) + dib)

    def bytes(self, objects=None, eof=True):
        l, t, r, b = self.box
        head = struct.pack("<IH4hHI", 0x9AC6CDD7, 0, l, t, r, b, self.inch, 0)
        check = 0
        for (w,) in struct.iter_unpack("<H", head):
            check ^= w
        head += struct.pack("<H", check)
        body = b""
        largest = 0
        for function, params in self.records + ([(0, b"")] if eof else []):
            if function is None:
                body += params
                continue
            size = 3 + len(params) // 2
            largest = max(largest, size)
            body += struct.pack("<IH", size, function) + params
        objects = self.objects if objects is None else objects
        total = (18 + len(body)) // 2
        meta = struct.pack("<HHHIHIH", 1, 9, 0x300, total, objects, largest, 0)
        return head + meta + body

    def write(self, path, **kw):
        Path(path).write_bytes(self.bytes(**kw))


# --- EMF ----------------------------------------------------------------------------------------------

class Emf:
    """bounds: inclusive pixel box; frame: 0.01 mm; device and mm: the reference device."""

    def __init__(self, bounds, frame, device=(9600, 9600), mm=(2540, 2540), handles=16):
        self.bounds, self.frame, self.device, self.mm, self.handles = bounds, frame, device, mm, handles
        self.records = []

    def add(self, kind, data=b""):
        self.records.append((kind, data))
        return self

    def raw(self, data):
        self.records.append((None, data))
        return self

    def rect(self, l, t, r, b):
        return struct.pack("<4i", l, t, r, b)

    def pen(self, index, style, width, rgb):
        return self.add(38, struct.pack("<IIii", index, style, width, 0) + colorref(*rgb))

    def brush(self, index, style, rgb, hatch=0):
        return self.add(39, struct.pack("<II", index, style) + colorref(*rgb) + struct.pack("<I", hatch))

    def select(self, index):
        return self.add(37, struct.pack("<I", index))

    def rectangle(self, l, t, r, b):
        return self.add(43, self.rect(l, t, r, b))

    def ellipse(self, l, t, r, b):
        return self.add(42, self.rect(l, t, r, b))

    def poly(self, kind, points, small=False):
        fmt = "<2h" if small else "<2i"
        data = self.rect(0, 0, 0, 0) + struct.pack("<I", len(points))
        return self.add(kind, data + b"".join(struct.pack(fmt, x, y) for x, y in points))

    def polygon(self, points):
        return self.poly(3, points)

    def polygon16(self, points):
        return self.poly(86, points, True)

    def polyline(self, points):
        return self.poly(4, points)

    def polyline16(self, points):
        return self.poly(87, points, True)

    def map_mode(self, mode):
        return self.add(17, struct.pack("<I", mode))

    def world(self, m11, m12, m21, m22, dx, dy):
        return self.add(35, struct.pack("<6f", m11, m12, m21, m22, dx, dy))

    def move_to(self, x, y):
        return self.add(27, struct.pack("<ii", x, y))

    def line_to(self, x, y):
        return self.add(54, struct.pack("<ii", x, y))

    def path(self, kind):
        """BEGINPATH 59, ENDPATH 60, CLOSEFIGURE 61, FILLPATH 62 (with its bounds), SELECTCLIPPATH 67."""
        if kind == 62:
            return self.add(kind, self.rect(0, 0, 0, 0))
        return self.add(kind, struct.pack("<I", 5) if kind == 67 else b"")

    def comment(self, data):
        return self.add(70, struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4))

    def dib_record(self, kind, before, after, dib_header, bits):
        """A record carrying a DIB: before and after are its fields around offBmi, cbBmi, offBits and
        cbBits; the header and the rows follow them."""
        off_bmi = 8 + len(before) + 16 + len(after)
        offsets = struct.pack("<4I", off_bmi, len(dib_header), off_bmi + len(dib_header), len(bits))
        return self.add(kind, before + offsets + after + dib_header + bits)

    def stretch_dibits(self, x, y, w, h, dib_header, bits, sw, sh, rop=0x00CC0020, src=(0, 0)):
        before = self.rect(0, 0, 0, 0) + struct.pack("<4i2i", x, y, *src, sw, sh)
        return self.dib_record(81, before, struct.pack("<II2i", 0, rop, w, h), dib_header, bits)

    def set_dibits(self, x, y, w, h, src, start, scans, dib_header, bits):
        before = self.rect(0, 0, 0, 0) + struct.pack("<6i", x, y, *src, w, h)
        return self.dib_record(80, before, struct.pack("<3I", 0, start, scans), dib_header, bits)

    def blt(self, kind, x, y, w, h, src, dib_header=b"", bits=b"", src_size=None, rop=0x00CC0020):
        """BITBLT (76; without a DIB a pattern fill), STRETCHBLT (77) or ALPHABLEND (114, whose rop is the
        blend function's four bytes); the last two with src_size."""
        before = self.rect(0, 0, 0, 0) + struct.pack("<4iI2i6f2I", x, y, w, h, rop, *src, 1, 0, 0, 1, 0, 0, 0, 0)
        after = struct.pack("<2i", *src_size) if src_size else b""
        return self.dib_record(kind, before, after, dib_header, bits)

    def save_dc(self):
        return self.add(33)

    def restore_dc(self, level):
        return self.add(34, struct.pack("<i", level))

    def region(self, kind, fields, rects):
        """A record of region data (FILLRGN 71, FRAMERGN 72, INVERTRGN 73, PAINTRGN 74 with their bounds
        first; EXTSELECTCLIPRGN 75 without): fields come between its size and the data."""
        data = struct.pack("<4I4i", 32, 1, len(rects), 16 * len(rects), 0, 0, 0, 0)
        data += b"".join(struct.pack("<4i", *r) for r in rects)
        head = b"" if kind == 75 else self.rect(0, 0, 0, 0)
        return self.add(kind, head + struct.pack("<I", len(data)) + fields + data)

    def font(self, index, height, width=0, escapement=0, orientation=0, weight=400, face="Arial"):
        name = face.encode("utf-16-le")[:62]
        return self.add(82, struct.pack("<I5i", index, height, width, escapement, orientation, weight)
                        + bytes(8) + name + bytes(64 - len(name)))

    def ext_textout(self, x, y, text, options=0, rect=(0, 0, 0, 0), dx=None):
        """EXTTEXTOUTW; dx: one value per character, or two with ETO_PDY (0x2000)."""
        s = text.encode("utf-16-le")
        s += b"\0" * (-len(s) % 4)
        off_dx = 76 + len(s) if dx else 0
        data = self.rect(0, 0, 0, 0) + struct.pack("<Iff2iIII4iI", 1, 1, 1, x, y, len(text), 76, options, *rect,
                                                     off_dx)
        return self.add(84, data + s + (struct.pack("<%di" % len(dx), *dx) if dx else b""))

    def bytes(self, eof=True, records_claimed=None):
        body = b""
        count = 1
        for kind, data in self.records + ([(14, struct.pack("<III", 0, 16, 20))] if eof else []):
            if kind is None:
                body += data
                continue
            data += b"\0" * (-len(data) % 4)
            body += struct.pack("<II", kind, 8 + len(data)) + data
            count += 1
        head_size = 108
        total = head_size + len(body)
        head = struct.pack("<II", 1, head_size) + struct.pack("<4i", *self.bounds) + struct.pack("<4i", *self.frame)
        head += struct.pack("<IIIIHHIIIii", 0x464D4520, 0x10000, total,
                            count if records_claimed is None else records_claimed, self.handles, 0, 0, 0, 0,
                            *self.device)
        head += struct.pack("<ii", *self.mm)
        head += struct.pack("<III", 0, 0, 0)
        head += struct.pack("<ii", self.mm[0] * 1000, self.mm[1] * 1000)
        assert len(head) == head_size
        return head + body

    def write(self, path, **kw):
        Path(path).write_bytes(self.bytes(**kw))


# --- DIBs ---------------------------------------------------------------------------------------------

def dib(width, height, bpp, rows, colors=()):
    """A packed DIB: rows top row first, each a bytes object of the row's pixels (unpadded)."""
    stride = (width * bpp + 31) // 32 * 4
    table = b"".join(struct.pack("<4B", b, g, r, 0) for r, g, b in colors)
    data = b"".join(row + b"\0" * (stride - len(row)) for row in reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(data), 0, 0, len(colors), 0)
    return header + table, data


# --- fixtures -----------------------------------------------------------------------------------------

WHITE, RED, GREEN, BLUE, BLACK = (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)
NULL_PEN = 0x80000008  # the stock object's index in an EMF


def red_brush():
    """A 200 x 100 frame with a null pen and a red brush selected (slots 0 and 1)."""
    return Wmf((0, 0, 200, 100)).window(0, 0, 200, 100).pen(5, 0, BLACK).select(0).brush(0, RED).select(1)


def red_rectangle():
    """A red rectangle (50, 25)-(150, 75) in a 200 x 100 frame, drawn with a null pen."""
    return red_brush().rectangle(50, 25, 150, 75)


def red_brush_emf():
    """The EMF twin of red_brush: 200 x 100 pixels, the stock null pen and a red brush at index 1."""
    return Emf((0, 0, 199, 99), (0, 0, 5292, 2646)).select(NULL_PEN).brush(1, 0, RED).select(1)


def shapes_wmf():
    """Rectangles, polygons and polylines over a white frame-sized rectangle."""
    w = Wmf((0, 0, 240, 160)).window(0, 0, 240, 160)
    w.pen(5, 0, BLACK).select(0).brush(0, WHITE).select(1).rectangle(0, 0, 240, 160)
    w.pen(0, 1, BLUE).select(2).brush(0, RED).select(3).rectangle(10, 10, 70, 50)
    w.pen(0, 1, BLACK).select(4).brush(0, GREEN).select(5).rectangle(90, 20, 150, 70)
    w.polygon([(170, 20), (230, 40), (190, 80)])
    w.brush(0, BLUE).select(6).polygon([(20, 90), (60, 150), (100, 100), (60, 120)])
    w.pen(0, 1, RED).select(7).polyline([(120, 100), (160, 150), (200, 100), (230, 150)])
    w.polyline([(110, 90), (110, 150)])
    return w


def shapes_emf():
    """The same kind of picture as an EMF of 200 x 100 pixels at 96 DPI."""
    e = Emf((0, 0, 199, 99), (0, 0, 5292, 2646))
    e.pen(1, 5, 0, BLACK).select(1).brush(2, 0, WHITE).select(2).rectangle(0, 0, 200, 100)
    e.pen(3, 0, 1, BLUE).select(3).brush(4, 0, RED).select(4).rectangle(10, 10, 70, 50)
    e.brush(5, 0, GREEN).select(5).polygon([(90, 10), (150, 30), (110, 80)])
    e.brush(6, 0, BLUE).select(6).polygon16([(160, 20), (190, 20), (190, 90), (160, 90)])
    e.pen(7, 0, 1, RED).select(7).polyline([(20, 60), (60, 90), (80, 60)])
    return e


def sized(box, inch=96):
    return Wmf(box, inch).window(box[0], box[1], box[2] - box[0], box[3] - box[1])


def emf_sized(frame):
    return Emf((0, 0, 199, 99), frame, (1920, 1080), (508, 286))


def fixtures(out):
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    red_rectangle().write(out / "rect.wmf")
    shapes_wmf().write(out / "shapes.wmf")
    shapes_emf().write(out / "shapes.emf")
    sized((0, 0, 1000, 500)).rectangle(0, 0, 1000, 500).write(out / "box1000x500.wmf")
    sized((0, 0, 6000, 3000)).write(out / "box6000x3000.wmf")
    sized((0, 0, 3000, 6000)).write(out / "box3000x6000.wmf")
    sized((0, 0, 6000, 1)).write(out / "box6000x1.wmf")
    sized((0, 0, 1, 1)).rectangle(0, 0, 1, 1).write(out / "box1x1.wmf")
    sized((0, 0, 0, 0)).write(out / "box0x0.wmf")
    sized((10, 10, 0, 0)).write(out / "boxnegative.wmf")
    sized((0, 0, 200, 100), inch=0).write(out / "inch0.wmf")
    emf_sized((0, 0, 5291, 2645)).write(out / "size.emf")
    # Without the placeable header: the plain 18-byte header and an end record.
    Path(out / "plain.wmf").write_bytes(red_rectangle().bytes()[22:])
    Path(out / "notmeta.wmf").write_bytes(b"this is not a metafile at all, just text\n" * 4)
    hostile(out)
    extremes(out)
    models(out)


def hostile(out):
    base = red_rectangle()
    cases = {
        "size0.wmf": lambda w: w.raw(struct.pack("<IH", 0, 0x041B)),
        "size1.wmf": lambda w: w.raw(struct.pack("<IH", 1, 0x041B)),
        "sizepastend.wmf": lambda w: w.raw(struct.pack("<IH4h", 1000, 0x041B, 0, 0, 10, 10)),
        "countpastrecord.wmf": lambda w: w.add(0x0324, uwords(5000) + words(0, 0, 10, 10)),
        "dibclaims.wmf": lambda w: w.add(0x0F43, struct.pack("<I", 0xCC0020) + uwords(0)
                                         + words(10, 10, 0, 0, 10, 10, 0, 0)
                                         + struct.pack("<IiiHHIIiiII", 40, 30000, 30000, 1, 24, 0, 0, 0, 0, 0, 0)),
        "index65535.wmf": lambda w: w.select(65535).delete(65535).add(0x0228, uwords(65535, 65535)),
        "savedc100000.wmf": lambda w: [w.save_dc() for _ in range(100000)] and w.restore_dc(-1),
    }
    for name, extend in cases.items():
        w = red_rectangle()
        extend(w)
        w.write(out / name, eof=name not in ("size0.wmf", "size1.wmf", "sizepastend.wmf"))
    e = red_brush_emf().rectangle(50, 25, 150, 75)
    e.write(out / "records2pow31.emf", records_claimed=2 ** 31)
    e.raw(struct.pack("<II", 43, 4)).write(out / "emfsize4.emf", eof=False)
    # StretchDIBits records whose source rows and heights lie near the ends of the 32-bit range.
    e3 = red_brush_emf().rectangle(50, 25, 150, 75)
    hd, bt = dib(2, 2, 24, [bytes([255, 0, 0] * 2), bytes([0, 255, 0] * 2)])
    for src, sh in (((0, -2147483646), 2), ((0, -2147483647), -2147483647), ((2147483647, 2147483647), -2147483648),
                    ((-2147483648, 0), 2)):
        e3.stretch_dibits(0, 0, 20, 20, hd, bt, 2, sh, src=src)
    e3.write(out / "dibrows2pow31.emf")
    e2 = red_brush_emf().rectangle(50, 25, 150, 75)
    e2.add(4, e2.rect(0, 0, 0, 0) + struct.pack("<I", 1 << 28) + struct.pack("<2i", 0, 0))
    e2.add(0x80000001 & 0xFFFF, b"")
    e2.write(out / "emfcount.emf")


I32MIN, I32MAX, I16MIN, I16MAX = -2 ** 31, 2 ** 31 - 1, -2 ** 15, 2 ** 15 - 1
FLOAT_MAX = 3.4028234e38


def emf_drawing(e, lo, hi):
    """Every drawing record of the EMF player with corners, sizes and counts at lo and hi; blue, black
    and green, never red."""
    box = (lo, lo, hi, hi)
    e.rectangle(*box).ellipse(*box).add(44, struct.pack("<6i", *box, lo, lo))
    for kind in (45, 46, 47, 55):  # ARC, CHORD, PIE, ARCTO
        e.add(kind, struct.pack("<8i", *box, hi, lo, lo, hi))
    e.add(41, struct.pack("<2iIff", hi, lo, 0xFFFFFFFF, FLOAT_MAX, -FLOAT_MAX))  # ANGLEARC
    e.add(15, struct.pack("<2iI", hi, hi, 0xFF00)).add(13, struct.pack("<2i", lo, lo))  # SETPIXELV, brush origin
    e.move_to(lo, lo).line_to(hi, hi).poly(2, [(lo, lo), (hi, lo), (hi, hi), (lo, hi)])
    e.polygon([(lo, lo), (hi, 0), (0, hi)]).polyline([(hi, hi), (lo, lo)])
    e.polygon16([(I16MIN, I16MIN), (I16MAX, 0), (0, I16MAX)])
    e.add(8, e.rect(0, 0, 0, 0) + struct.pack("<4I", 2, 4, 2, 2) + struct.pack("<8i", lo, lo, hi, hi, hi, lo, lo, hi))
    e.blt(76, lo, lo, hi, hi, (0, 0), rop=0x00F00021)  # PATCOPY without a bitmap
    e.blt(76, hi, hi, hi, hi, (0, 0), rop=0x00F00021)
    # Regions: filled, framed with the widest frame, inverted, painted, then the clip.
    rects = [box, (hi, hi, lo, lo), (0, 0, hi, 1)]
    e.region(71, struct.pack("<I", 2), rects).region(72, struct.pack("<I2i", 2, lo, lo), rects)
    e.region(73, b"", rects).region(74, b"", rects).region(75, struct.pack("<I", 2), rects)
    for _ in range(3):
        e.add(26, struct.pack("<2i", hi, hi))  # OFFSETCLIPRGN
    e.add(30, e.rect(*box)).add(29, e.rect(lo, lo, 0, 0)).add(75, struct.pack("<II", 0, 5))  # the start's clip
    # Pens of the widest widths; a font of the largest sizes and angles; text far away and spaced widely.
    e.add(38, struct.pack("<IIiiI", 4, 0, lo, lo, 0)).select(4).line_to(lo, hi)
    e.add(95, struct.pack("<7I", 5, 0, 0, 0, 0, 0x10000, 0xFFFFFFFF) + struct.pack("<3I", 0, 0xFF0000, 0) + struct.pack("<I", 0))
    e.select(5).line_to(hi, lo).select(3)
    e.font(6, lo, lo, lo, lo, lo).select(6).ext_textout(hi, hi, "far").ext_textout(10, 10, "wide", 2, box, [hi] * 4)
    e.font(7, -12, escapement=hi).select(7).ext_textout(10, 10, "apart", 0x2000, dx=[lo, hi] * 5)
    e.add(22, struct.pack("<I", 1)).ext_textout(lo, lo, "moving", dx=[hi] * 6).ext_textout(0, 0, "on")  # TA_UPDATECP
    e.add(22, struct.pack("<I", 0))
    # Paths: filled, and the clip.
    e.path(59).rectangle(*box).ellipse(*box).poly(5, [(lo, hi), (hi, lo), (hi, hi)]).path(60).path(62)
    e.path(59).polygon([(lo, lo), (hi, 0), (0, hi)]).path(60).path(67)
    return e


def wmf_drawing(w, lo, hi):
    """The WMF player's drawing records with coordinates and sizes at lo and hi (objects from slot 2)."""
    box = (lo, lo, hi, hi)
    w.rectangle(*box).ellipse(*box).add(0x061C, words(lo, lo, hi, hi, lo, lo))  # ROUNDRECT
    for function in (0x0817, 0x081A, 0x0830):  # ARC, PIE, CHORD
        w.add(function, words(hi, lo, lo, hi, hi, hi, lo, lo))
    w.add(0x041F, colorref(*GREEN) + words(hi, hi))  # SETPIXEL
    w.add(0x0214, words(lo, lo)).add(0x0213, words(hi, hi))  # MOVETO, LINETO
    w.polygon([(lo, lo), (hi, 0), (0, hi)]).polyline([(hi, hi), (lo, lo)])
    w.polypolygon([[(lo, lo), (hi, lo), (hi, hi)], [(lo, hi), (hi, hi), (0, lo)]])
    w.add(0x061D, struct.pack("<I", 0x00F00021) + words(hi, hi, lo, lo))  # PATBLT
    w.add(0x0940, struct.pack("<I", 0x00F00021) + words(0, hi, hi, lo, lo, 0, 0))  # DIBBITBLT without a DIB
    w.region([(lo, hi, [lo, hi]), (hi, lo, [hi, lo, 0, 1])])  # slot 4
    w.add(0x0228, uwords(4, 2)).add(0x0429, uwords(4, 2) + words(lo, lo)).add(0x012A, uwords(4))
    w.add(0x012B, uwords(4)).add(0x012C, uwords(4))
    for _ in range(3):
        w.add(0x0220, words(hi, hi))  # OFFSETCLIPRGN
    w.intersect_clip(*box).exclude_clip(lo, lo, 0, 0)
    w.pen(0, lo, BLACK).select(5).add(0x0213, words(lo, hi)).select(3)
    w.font(lo, "Arial", weight=lo, escapement=lo).select(6).textout(hi, hi, "far")
    w.font(-12, "Arial", escapement=hi).select(7).ext_textout(10, 10, "wide", 2, box, [lo, hi] * 2)
    w.text_align(1).textout(lo, lo, "moving").ext_textout(0, 0, "on", 0, dx=[hi] * 2).text_align(0)
    return w


def extremes(out):
    """Records whose coordinates, sizes and counts lie at the ends of the 32-bit (EMF) and 16-bit (WMF)
    ranges, each case between SaveDC and RestoreDC with a blue brush and a black pen, and followed by the
    red rectangle (50, 25)-(150, 75), which must still be drawn."""
    hd, bt = dib(2, 2, 24, [bytes([255, 0, 0] * 2), bytes([0, 255, 0] * 2)])  # blue over green
    lo, hi = I32MIN, I32MAX

    def emf_viewport(e):
        """Anisotropic extents and origins at the ends, the viewport's extent then scaled by 2^31 forty
        times over (past the range of doubles)."""
        e.map_mode(8).add(9, struct.pack("<2i", lo, hi)).add(11, struct.pack("<2i", hi, lo))
        e.add(10, struct.pack("<2i", lo, hi)).add(12, struct.pack("<2i", hi, lo))
        for _ in range(40):
            e.add(31, struct.pack("<4i", hi, 1, lo, 1))
        return emf_drawing(e, lo, hi)

    def emf_window(e):
        """The window's extent divided by 2^31 forty times over, down to 0."""
        e.map_mode(7)
        for _ in range(40):
            e.add(32, struct.pack("<4i", 1, lo, 1, hi))
        return emf_drawing(e, lo, hi)

    def emf_turned(e):
        """A world transform turning by 30 degrees and scaling by a million: finite, far and not upright."""
        e.world(0.866e6, 0.5e6, -0.5e6, 0.866e6, 0, 0)
        return emf_drawing(e, lo, hi)

    def emf_world(e):
        """World transforms of the largest floats, multiplied into infinities."""
        e.world(FLOAT_MAX, 0, 0, -FLOAT_MAX, FLOAT_MAX, -FLOAT_MAX)
        e.add(36, struct.pack("<6fI", FLOAT_MAX, FLOAT_MAX, FLOAT_MAX, FLOAT_MAX, 0, 0, 2))
        return emf_drawing(e, lo, hi)

    emf_cases = {
        # The fuzz target's find: a source row of -2147483646 less a first scan line of 13369376.
        "big-setdibits.emf": lambda e: e.set_dibits(0, 0, 2, 2, (0, -2147483646), 13369376, 2, hd, bt)
        .set_dibits(hi, hi, hi, lo, (lo, hi), 0xFFFFFFFF, 0xFFFFFFFF, hd, bt)
        .set_dibits(lo, lo, lo, hi, (hi, lo), 0x80000000, 2, hd, bt),
        "big-bitblt.emf": lambda e: e.blt(76, 0, 0, 20, hi, (0, lo), hd, bt)
        .blt(76, hi, hi, hi, hi, (hi, hi), hd, bt).blt(76, lo, lo, lo, lo, (lo, lo), hd, bt),
        "big-stretchblt.emf": lambda e: e.blt(77, 0, 0, 20, 20, (0, hi), hd, bt, (2, lo))
        .blt(77, 0, 0, 20, 20, (lo, lo), hd, bt, (hi, hi)).blt(77, hi, lo, lo, hi, (0, lo), hd, bt, (lo, hi)),
        "big-stretchdibits.emf": lambda e: e.stretch_dibits(hi, hi, hi, hi, hd, bt, lo, lo, src=(hi, lo))
        .stretch_dibits(lo, 0, lo, 20, hd, bt, 2, 2).stretch_dibits(0, 0, 20, 20, hd, bt, hi, hi, src=(lo, lo)),
        "big-alphablend.emf": lambda e: e.blt(114, hi, hi, hi, hi, (lo, lo), hd, bt, (hi, hi), 0x00800000)
        .blt(114, 0, 0, 20, 20, (hi, hi), hd, bt, (lo, lo), 0x00800000)
        .blt(114, lo, lo, hi, hi, (0, 0), hd, bt, (2, 2), 0x00800000),
        "big-shapes.emf": lambda e: emf_drawing(e, lo, hi),
        "big-viewport.emf": emf_viewport,
        "big-window.emf": emf_window,
        "big-turned.emf": emf_turned,
        "big-world.emf": emf_world,
    }
    for name, extend in emf_cases.items():
        e = red_brush_emf().save_dc().brush(2, 0, BLUE).select(2).pen(3, 0, 1, BLACK).select(3)
        extend(e)
        e.restore_dc(-1).rectangle(50, 25, 150, 75).write(out / name)

    # A frame of the whole 32-bit range, filled.
    e = Emf((lo, lo, hi, hi), (lo, lo, hi, hi)).select(NULL_PEN).brush(1, 0, RED).select(1)
    e.rectangle(lo, lo, hi, hi).write(out / "frame2pow31.emf")

    lo, hi = I16MIN, I16MAX
    full = hd + bt
    copy = struct.pack("<I", 0x00CC0020)

    def wmf_viewport(w):
        w.add(0x020C, words(lo, lo)).add(0x020E, words(hi, hi)).add(0x020B, words(hi, lo))
        for _ in range(40):
            w.add(0x0412, words(1, hi, 1, hi))
        return wmf_drawing(w, lo, hi)

    def wmf_window(w):
        w.map_mode(7)
        for _ in range(80):
            w.add(0x0410, words(hi, 1, hi, 1))
        return wmf_drawing(w, lo, hi)

    def wmf_offsets(w):
        for _ in range(1000):
            w.add(0x020F, words(hi, hi)).add(0x0211, words(lo, lo))
        return wmf_drawing(w, lo, hi)

    wmf_cases = {
        "big-setdibtodev.wmf": lambda w: w.add(0x0D33, uwords(0, 2, 65535) + words(lo, 0, 2, 2, 0, 0) + full)
        .add(0x0D33, uwords(0, 65535, 32768) + words(hi, lo, lo, hi, lo, hi) + full),
        "big-dibblits.wmf": lambda w: w.add(0x0940, copy + words(lo, 0, hi, 20, 0, 0) + full)
        .add(0x0940, copy + words(hi, lo, lo, lo, hi, hi) + full)
        .add(0x0B41, copy + words(lo, 2, hi, 0, 20, 20, 0, 0) + full)
        .add(0x0B41, copy + words(hi, hi, lo, lo, lo, hi, hi, lo) + full)
        .stretch_dib(hi, hi, hi, hi, full, lo, lo).stretch_dib(lo, lo, lo, lo, full, hi, hi),
        "big-shapes.wmf": lambda w: wmf_drawing(w, lo, hi),
        "big-viewport.wmf": wmf_viewport,
        "big-window.wmf": wmf_window,
        "big-offsets.wmf": wmf_offsets,
    }
    for name, extend in wmf_cases.items():
        w = red_brush().save_dc().brush(0, BLUE).select(2).pen(0, 1, BLACK).select(3)
        extend(w)
        w.restore_dc(-1).rectangle(50, 25, 150, 75).write(out / name)


def models(out):
    """Fixtures whose pixels the tests predict from the mapping model."""
    # MM_LOMETRIC: 0.1 mm units, y upwards; a 50.8 x 25.4 mm (200 x 100 pixel) frame at 96 per inch.
    w = Wmf((0, 0, 200, 100), inch=96)
    w.map_mode(2).add(0x020B, words(0, 0))
    w.pen(5, 0, BLACK).select(0).brush(0, RED).select(1)
    w.rectangle(127, -64, 254, -127)  # 12.7 to 25.4 mm across, 6.4 to 12.7 mm down
    w.write(out / "lometric.wmf")
    # A 90 degree world transform: x' = -y + 200, y' = x; a rectangle (10, 20)-(40, 60) lands at
    # x 140..180, y 10..40 on a 200 x 100 frame.
    e = Emf((0, 0, 199, 99), (0, 0, 5292, 2646))
    e.pen(1, 5, 0, BLACK).select(1).brush(2, 0, BLUE).select(2)
    e.world(0.0, 1.0, -1.0, 0.0, 200.0, 0.0).rectangle(10, 20, 40, 60)
    e.write(out / "rotated.emf")
    # Arcs with the arc direction set clockwise (SETARCDIRECTION 2) on a 200 x 200 frame, from the ray to
    # the right to the ray upwards round the circle (20, 20)-(180, 180): three quarters through the bottom
    # and the left side. ARCTO from the arc's start, then ARC inside a path that is stroked.
    for name, in_path in (("clockwise-arcto.emf", False), ("clockwise-patharc.emf", True)):
        c = Emf((0, 0, 199, 199), (0, 0, 5292, 5292))
        c.pen(1, 0, 1, BLACK).select(1).add(57, struct.pack("<I", 2))
        if in_path:
            c.path(59).add(45, struct.pack("<8i", 20, 20, 180, 180, 200, 100, 100, 0)).path(60)
            c.add(64, c.rect(0, 0, 0, 0))  # STROKEPATH
        else:
            c.move_to(180, 100).add(55, struct.pack("<8i", 20, 20, 180, 180, 200, 100, 100, 0))
        c.write(out / name)
    # Dual file: an EMF+ comment and the plain records.
    d = Emf((0, 0, 199, 99), (0, 0, 5292, 2646))
    d.comment(b"EMF+" + b"\x01\x40\x01\x00" + b"\xff" * 40)
    d.select(NULL_PEN).brush(1, 0, GREEN).select(1).rectangle(0, 0, 100, 100)
    d.write(out / "dual.emf")
    # Clipping, ROP2, SaveDC and RestoreDC with a relative level.
    c = Wmf((0, 0, 200, 100)).window(0, 0, 200, 100)
    c.pen(5, 0, BLACK).select(0).brush(0, RED).select(1)
    c.save_dc().intersect_clip(20, 20, 60, 60).save_dc().exclude_clip(30, 30, 40, 40)
    c.rectangle(0, 0, 200, 100).restore_dc(-2)
    c.brush(0, BLUE).select(2).rectangle(100, 0, 120, 20)
    c.rop2(7).brush(0, WHITE).select(3).rectangle(150, 0, 170, 20)  # R2_XORPEN with white inverts
    c.write(out / "clip.wmf")
    # Hatched and DIB pattern brushes.
    h = Wmf((0, 0, 64, 32)).window(0, 0, 64, 32)
    h.pen(5, 0, BLACK).select(0).brush(2, RED, 1).select(1).rectangle(0, 0, 32, 32)  # vertical hatch
    head, bits = dib(2, 2, 24, [bytes([0, 0, 255, 255, 0, 0]), bytes([255, 0, 0, 0, 0, 255])])
    h.dib_brush(head + bits).select(2).rectangle(32, 0, 64, 32)
    h.write(out / "brushes.wmf")
    # StretchDIB of 1-, 8- and 24-bit DIBs, each 2 x 2 stretched onto 20 x 20.
    s = Wmf((0, 0, 60, 20)).window(0, 0, 60, 20)
    one = dib(2, 2, 1, [bytes([0x80]), bytes([0x40])], [BLACK, RED])
    eight = dib(2, 2, 8, [bytes([1, 2]), bytes([2, 1])], [BLACK, GREEN, BLUE])
    full = dib(2, 2, 24, [bytes([0, 0, 255, 0, 255, 0]), bytes([255, 0, 0, 255, 255, 255])])
    for i, (hd, bt) in enumerate((one, eight, full)):
        s.stretch_dib(20 * i, 0, 20, 20, hd + bt, 2, 2)
    s.write(out / "dibs.wmf")
    # The same DIBs through an EMF's StretchDIBits, on a 60 x 20 pixel frame.
    d = Emf((0, 0, 59, 19), (0, 0, 1588, 529))
    for i, (hd, bt) in enumerate((one, eight, full)):
        d.stretch_dibits(20 * i, 0, 20, 20, hd, bt, 2, 2)
    d.write(out / "dibs.emf")
    # A path of a Bezier hump filled blue, and a rectangular path as the clip of a red fill.
    p = Emf((0, 0, 199, 99), (0, 0, 5292, 2646))
    p.select(NULL_PEN).brush(1, 0, BLUE).select(1)
    p.path(59).move_to(10, 50).poly(5, [(10, 10), (90, 10), (90, 50)]).line_to(10, 50).path(61).path(60).path(62)
    p.path(59).rectangle(100, 0, 140, 40).path(60).path(67)
    p.brush(2, 0, RED).select(2).rectangle(100, 0, 200, 100)
    p.write(out / "paths.emf")
    # ExtTextOut filling its rectangle with the background colour.
    o = Wmf((0, 0, 100, 60)).window(0, 0, 100, 60)
    o.font(-16, "Arial").select(0).bk_color((255, 255, 0)).ext_textout(20, 20, "Hi", 2, (10, 10, 90, 50))
    o.write(out / "opaque.wmf")
    # Text in a known box.
    t = Wmf((0, 0, 200, 100)).window(0, 0, 200, 100)
    t.font(-20, "Arial").select(0).bk_mode(1).text_color(BLACK).textout(20, 30, "Hello")
    t.text_align(24 | 2).textout(180, 80, "Right")
    t.write(out / "text.wmf")
    # Ellipses, arcs, pies and chords.
    a = Wmf((0, 0, 100, 100)).window(0, 0, 100, 100)
    a.pen(0, 1, BLACK).select(0).brush(0, RED).select(1).ellipse(10, 10, 50, 40)
    a.add(0x081A, words(60, 90, 60, 90, 95, 95, 55, 55))  # pie: from (90, 60)... a full pie
    a.add(0x0830, words(10, 60, 10, 90, 90, 50, 50, 10))  # chord from (90, 10) to (60, 10)
    a.add(0x0817, words(80, 10, 80, 40, 95, 45, 55, 5))
    a.write(out / "arcs.wmf")


def random_records(out, files=6, records=40):
    """Starting points for the fuzz targets: the red rectangle's header and objects, then records of the
    types the players read with random fields, most of them at or near the ends of their ranges, some
    carrying a valid DIB. The seed is fixed, so every run writes the same files."""
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    rnd = random.Random(31)

    def value(bits):
        top = 1 << (bits - 1)
        return rnd.choice([0, 1, -1, 2, 20, top - 1, -top, top - 2, -top + 1, rnd.randrange(-top, top)])

    def fields(bits, n):
        return struct.pack("<%d%s" % (n, "i" if bits == 32 else "h"), *(value(bits) for _ in range(n)))

    hd, bt = dib(2, 2, 24, [bytes([255, 0, 0] * 2), bytes([0, 255, 0] * 2)])
    emf_types = list(range(2, 14)) + [15] + list(range(17, 23)) + list(range(24, 48)) + [49, 52, 54, 55, 57] + \
        list(range(59, 65)) + [67, 68] + list(range(71, 78)) + list(range(80, 92)) + [93, 94, 95, 114]
    for i in range(files):
        e = red_brush_emf()
        for _ in range(records):
            kind = rnd.choice(emf_types + [76, 77, 80, 81, 114] * 3)
            if kind in (76, 77, 114):
                e.blt(kind, *(value(32) for _ in range(4)), (value(32), value(32)), hd, bt,
                      (value(32), value(32)) if kind != 76 else None, 0x00800000 if kind == 114 else 0x00CC0020)
            elif kind == 80:
                e.set_dibits(*(value(32) for _ in range(4)), (value(32), value(32)), value(32) & 0xFFFFFFFF,
                             value(32) & 0xFFFFFFFF, hd, bt)
            elif kind == 81:
                e.stretch_dibits(*(value(32) for _ in range(4)), hd, bt, value(32), value(32),
                                 src=(value(32), value(32)))
            else:
                e.add(kind, fields(32, rnd.randrange(0, 20)))
        e.rectangle(50, 25, 150, 75).write(out / ("random%d.emf" % i))
    wmf_functions = [0x001E, 0x0127, 0x0201, 0x0209, 0x0102, 0x0103, 0x0104, 0x0106, 0x0107, 0x012E, 0x020B,
                     0x020C, 0x020D, 0x020E, 0x020F, 0x0211, 0x0410, 0x0412, 0x0213, 0x0214, 0x0415, 0x0416,
                     0x0220, 0x0817, 0x081A, 0x0830, 0x0418, 0x041B, 0x061C, 0x061D, 0x041F, 0x0324, 0x0325,
                     0x0538, 0x0521, 0x0A32, 0x0228, 0x0429, 0x012A, 0x012B, 0x012C, 0x012D, 0x0234, 0x0035,
                     0x01F0, 0x02FA, 0x02FB, 0x02FC, 0x0142, 0x01F9, 0x00F7, 0x06FF, 0x0940, 0x0B41, 0x0F43,
                     0x0D33]
    dib_at = {0x0940: 8, 0x0B41: 10, 0x0F43: 11, 0x0D33: 9}  # words of parameters before the DIB
    for i in range(files):
        w = red_brush()
        for _ in range(records):
            function = rnd.choice(wmf_functions + list(dib_at) * 3)
            if function in dib_at:
                w.add(function, fields(16, dib_at[function]) + hd + bt)
            else:
                w.add(function, fields(16, rnd.randrange(0, 20)))
        w.rectangle(50, 25, 150, 75).write(out / ("random%d.wmf" % i))


def triangles(n, side, path):
    rnd = random.Random(18)
    w = Wmf((0, 0, side, side)).window(0, 0, side, side)
    w.pen(5, 0, BLACK).select(0)
    for i in range(n):
        # Each new brush takes the slot its predecessor does not hold, which is freed once it is replaced.
        slot, previous = 1 + (i % 2), 2 - (i % 2)
        w.brush(0, (rnd.randrange(256), rnd.randrange(256), rnd.randrange(256))).select(slot)
        if i:
            w.delete(previous)
        x, y = rnd.randrange(side), rnd.randrange(side)
        pts = [(min(side, max(0, x + rnd.randrange(-60, 61))), min(side, max(0, y + rnd.randrange(-60, 61))))
               for _ in range(3)]
        w.polygon(pts)
    w.write(path)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "triangles":
        triangles(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    elif len(sys.argv) == 3 and sys.argv[1] == "random":
        random_records(sys.argv[2])
    elif len(sys.argv) == 2:
        fixtures(sys.argv[1])
    else:
        sys.exit(__doc__)
