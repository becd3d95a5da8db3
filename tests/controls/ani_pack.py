#!/usr/bin/env python3
"""Packs icon files into a RIFF "ACON" animated cursor file.

ani_pack.py OUT [--rate R] [--frames N] [--steps N] [--flags F] [--no-anih] [--rates A,B,..]
            [--seq A,B,..] [--title T] [--author A] [--cursor X,Y] ICO...

--cursor turns every icon into a cursor resource: the type becomes 2 and the hot spot is written into
each directory entry. --title/--author may be given as "@N" for N bytes of "T". Every chunk is padded to an
even length.
"""
import struct
import sys


def chunk(cid, data):
    out = cid + struct.pack("<I", len(data)) + data
    return out + (b"\0" if len(data) % 2 else b"")


def as_cursor(ico, hot):
    data = bytearray(ico)
    data[2:4] = struct.pack("<H", 2)
    count = struct.unpack_from("<H", data, 4)[0]
    for i in range(count):
        struct.pack_into("<HH", data, 6 + 16 * i + 4, hot[0], hot[1])
    return bytes(data)


def text(value):
    return b"T" * int(value[1:]) if value.startswith("@") else value.encode()


def main(argv):
    out, args = argv[0], argv[1:]
    opts = {"rate": 10, "flags": 1}
    icons = []
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--no-anih":
            opts["no-anih"] = True
            i += 1
        elif a.startswith("--"):
            opts[a[2:]] = args[i + 1]
            i += 2
        else:
            icons.append(open(a, "rb").read())
            i += 1
    if "cursor" in opts:
        hot = [int(v) for v in opts["cursor"].split(",")]
        icons = [as_cursor(ico, hot) for ico in icons]
    body = b""
    if "no-anih" not in opts:
        frames = int(opts.get("frames", len(icons)))
        steps = int(opts.get("steps", frames))
        body += chunk(b"anih", struct.pack("<9I", 36, frames, steps, 0, 0, 0, 0, int(opts["rate"]),
                                           int(opts["flags"])))
    for key, cid in (("rates", b"rate"), ("seq", b"seq ")):
        if key in opts:
            values = [int(v) for v in opts[key].split(",")]
            body += chunk(cid, struct.pack("<%dI" % len(values), *values))
    info = b""
    if "title" in opts:
        info += chunk(b"INAM", text(opts["title"]))
    if "author" in opts:
        info += chunk(b"IART", text(opts["author"]))
    if info:
        body += chunk(b"LIST", b"INFO" + info)
    body += chunk(b"LIST", b"fram" + b"".join(chunk(b"icon", ico) for ico in icons))
    open(out, "wb").write(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"ACON" + body)


if __name__ == "__main__":
    main(sys.argv[1:])
