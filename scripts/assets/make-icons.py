#!/usr/bin/env python3
"""Draws the desktop icon (a dial arc on a dark tile) as PNGs in the hicolor sizes.

Pure Python so it runs anywhere: signed-distance shapes, 4x4 supersampling.
Usage: scripts/assets/make-icons.py [OUTPUT_DIR]   (default resources/linux/icons)
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 32, 48, 64, 128, 256)
ORANGE = (0xff, 0xa5, 0x3a)
PINK = (0xff, 0x4f, 0x7a)
TILE = (0x17, 0x18, 0x1f)
RING = (0x2c, 0x2e, 0x3a)
ARC_START, ARC_END, ARC_VALUE = -2.3561945, 2.3561945, 0.9


def rounded_box(px, py, half, radius):
    qx, qy = abs(px) - half + radius, abs(py) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def angle_of(px, py):
    return math.atan2(px, -py)  # 0 at twelve o'clock, clockwise positive


def shade(u, v):
    """Colour and coverage at design point (u, v) in [-1, 1]^2."""
    if rounded_box(u, v, 0.94, 0.3) > 0:
        return None
    r = math.hypot(u, v)
    a = angle_of(u, v)
    on_scale = ARC_START <= a <= ARC_END
    if on_scale and 0.56 <= r <= 0.72:
        if a <= ARC_VALUE:
            t = (a - ARC_START) / (ARC_END - ARC_START)
            return tuple(round(o + (p - o) * t) for o, p in zip(ORANGE, PINK))
        return RING
    if r <= 0.4:
        # pointer line from the centre towards the value angle
        dx, dy = math.sin(ARC_VALUE), -math.cos(ARC_VALUE)
        along = u * dx + v * dy
        across = abs(u * dy - v * dx)
        if 0.05 <= along <= 0.34 and across <= 0.06:
            return (0xf4, 0xf1, 0xec)
        return (0x24, 0x26, 0x30)
    return TILE


def render(size):
    ss = 4
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    u = ((x + (sx + 0.5) / ss) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / ss) / size) * 2 - 1
                    c = shade(u, v)
                    if c is not None:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = acc[3]
            if n == 0:
                row += bytes(4)
            else:
                row += bytes((acc[0] // n, acc[1] // n, acc[2] // n, round(255 * n / (ss * ss))))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources", "linux", "icons")
    for size in SIZES:
        folder = os.path.join(out, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, "zem-sorn.png"), size, render(size))


if __name__ == "__main__":
    main()
