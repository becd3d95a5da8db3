#!/usr/bin/env bash
# Makes the seed folder of the ScanTransfer fuzz target under OUT (default build-fuzz/corpus): scripted
# sources in the target's input layout (flags, pages, image description(s), preferred buffer, then strips
# or a native DIB) for a colour page in strips, a 1-bit page, a page of unknown length, three pages, a
# picture claiming 10^6 x 10^6 pixels and a native colour picture.
set -euo pipefail
out=${1:-build-fuzz/corpus}/ScanTransfer
mkdir -p "$out"
python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]

def info(w, l, kind, wide=False):
    dims = struct.pack('<ii', w, l) if wide else struct.pack('<bb', w, l)
    return dims + bytes([kind]) + struct.pack('<H', 100)

def strip(cols, rows, x, y, bpr, written, rc, data):
    return struct.pack('<HHHIHIBH', cols, rows, x, y, bpr, written, rc, len(data)) + data

def seed(name, flags, pages, infos, preferred, body):
    wide = bool(flags & 4)
    data = bytes([flags, pages - 1]) + b''.join(info(*i, wide=wide) for i in infos)
    open(f'{out}/{name}', 'wb').write(data + struct.pack('<H', preferred) + body)

colour = b''.join(strip(8, 2, 0, 2 * i, 24, 48, 0, bytes(range(48))) for i in range(3))
seed('colour', 1, 1, [(8, 6, 2)], 48, colour + strip(8, 0, 0, 6, 24, 0, 3, b''))
seed('onebit', 1, 1, [(16, 4, 0)], 8, strip(16, 4, 0, 0, 2, 8, 3, b'\xaa\x55' * 4))
seed('unknown', 1 | 16, 1, [(8, -1, 2), (8, 4, 2)], 96, strip(8, 4, 0, 0, 24, 96, 3, bytes(96)))
seed('pages', 1 | 2, 3, [(4, 2, 1)], 8, strip(4, 2, 0, 0, 4, 8, 3, bytes(8)) * 3)
seed('huge', 1 | 4, 1, [(1000000, 1000000, 2)], 64, strip(4, 1, 0, 0, 12, 12, 3, bytes(12)))
dib = struct.pack('<IiiHHIIiiII', 40, 4, 2, 1, 24, 0, 0, 0, 0, 0, 0) + bytes(range(24))
seed('native', 8, 1, [(4, 2, 2)], 0, bytes([3]) + dib)
PY
