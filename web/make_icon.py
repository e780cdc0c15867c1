#!/usr/bin/python3
"""Draws the home-screen icon (a lit sphere on the night sky) as PNG files, at build time. A
"maskable-SIZE" icon is the same with the sphere kept inside the middle 80 % circle that a phone's
mask always leaves, the sky filling the rest.

usage: make_icon.py OUT_DIR SIZE|maskable-SIZE...
"""
import math
import struct
import sys
import zlib


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(size, share=0.34):
    rows = []
    radius = size * share
    cx = cy = size / 2
    light = (-0.45, -0.5, 0.74)
    for y in range(size):
        row = []
        for x in range(size):
            t = y / size
            sky = (int(18 + 20 * t), int(22 + 30 * t), int(58 + 50 * t))   # dark blue, lighter below
            dx, dy = (x + 0.5 - cx) / radius, (y + 0.5 - cy) / radius
            d2 = dx * dx + dy * dy
            if d2 <= 1:
                dz = math.sqrt(1 - d2)
                lit = max(0.0, dx * light[0] + dy * light[1] + dz * light[2])
                edge = min(1.0, (1 - d2) * radius / 1.5)                 # a soft rim, no jagged edge
                c = (255 * (0.25 + 0.75 * lit), 176 * (0.25 + 0.75 * lit) + 40 * lit ** 8, 60 + 195 * lit ** 12)
                row += [int(s + (min(255, v) - s) * edge) for s, v in zip(sky, c)]
            else:
                row += list(sky)
        rows.append(row)
    return png(size, size, rows)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    for name in sys.argv[2:]:
        maskable = name.startswith("maskable-")
        size = int(name.removeprefix("maskable-"))
        with open(f"{sys.argv[1]}/icon-{name}.png", "wb") as out:
            out.write(icon(size, 0.28 if maskable else 0.34))


if __name__ == "__main__":
    main()
