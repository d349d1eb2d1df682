#!/usr/bin/env python3
"""Draws the maker's logo (500 x 200, RGBA) into resources/logo.png.

The artwork is built from simple strokes (capsules and ring arcs) rendered with
signed distances, so the script needs nothing beyond the Python standard library.
The header draws it as it is in the dark theme and a darker, more saturated copy
in the light theme, so it uses bright accent colours and near-white strokes.
"""
import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 500, 200
ORANGE = (0xFF, 0xA5, 0x3A)
PINK = (0xFF, 0x4F, 0x7A)
WHITE = (0xF2, 0xF4, 0xF8)


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


class Capsule:
    def __init__(self, a, b, width):
        self.a, self.b, self.r = a, b, width / 2.0

    def bounds(self):
        (ax, ay), (bx, by), r = self.a, self.b, self.r
        return min(ax, bx) - r - 1, min(ay, by) - r - 1, max(ax, bx) + r + 1, max(ay, by) + r + 1

    def distance(self, x, y):
        (ax, ay), (bx, by) = self.a, self.b
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) - self.r


class Arc:
    """Ring arc around (cx, cy); angles in degrees, 0 at twelve o'clock, clockwise."""

    def __init__(self, centre, radius, start, end, width):
        self.c, self.radius, self.r = centre, radius, width / 2.0
        self.start, self.end = math.radians(start), math.radians(end)
        self.caps = [self.point(self.start), self.point(self.end)]

    def point(self, a):
        return self.c[0] + self.radius * math.sin(a), self.c[1] - self.radius * math.cos(a)

    def bounds(self):
        cx, cy = self.c
        e = self.radius + self.r + 1
        return cx - e, cy - e, cx + e, cy + e

    def distance(self, x, y):
        cx, cy = self.c
        a = math.atan2(x - cx, -(y - cy))
        while a < self.start:
            a += 2 * math.pi
        if a <= self.end:
            return abs(math.hypot(x - cx, y - cy) - self.radius) - self.r
        return min(math.hypot(x - px, y - py) for px, py in self.caps) - self.r


class Disc:
    def __init__(self, centre, radius):
        self.c, self.radius = centre, radius

    def bounds(self):
        cx, cy = self.c
        e = self.radius + 1
        return cx - e, cy - e, cx + e, cy + e

    def distance(self, x, y):
        return math.hypot(x - self.c[0], y - self.c[1]) - self.radius


# Letters in a box one unit high (y down); each returns its strokes and advance width.
def glyph(ch, x0, y0, h, w):
    def p(x, y):
        return (x0 + x * h, y0 + y * h)

    def line(a, b):
        return Capsule(p(*a), p(*b), w)

    if ch == "K":
        return [line((0, 0), (0, 1)), line((0.58, 0), (0.04, 0.56)), line((0.2, 0.4), (0.6, 1))], 0.6
    if ch == "A":
        return [line((0, 1), (0.36, 0)), line((0.36, 0), (0.72, 1)), line((0.15, 0.66), (0.57, 0.66))], 0.72
    if ch == "R":
        return [line((0, 0), (0, 1)), line((0, 0), (0.3, 0)), line((0, 0.56), (0.3, 0.56)),
                Arc(p(0.3, 0.28), 0.28 * h, 0, 180, w), line((0.3, 0.56), (0.6, 1))], 0.6
    if ch == "N":
        return [line((0, 1), (0, 0)), line((0, 0), (0.64, 1)), line((0.64, 1), (0.64, 0))], 0.64
    if ch == "W":
        return [line((0, 0), (0.22, 1)), line((0.22, 1), (0.45, 0.3)), line((0.45, 0.3), (0.68, 1)),
                line((0.68, 1), (0.9, 0))], 0.9
    if ch == "O":
        return [Arc(p(0.5, 0.5), 0.5 * h, 0, 360, w)], 1.0
    if ch == "S":
        return [Arc(p(0.3, 0.26), 0.26 * h, 180, 420, w), Arc(p(0.3, 0.74), 0.26 * h, 0, 240, w)], 0.6
    raise ValueError(ch)


def word(text, x, y, h, stroke, gap):
    shapes = []
    for ch in text:
        strokes, advance = glyph(ch, x, y, h, stroke)
        shapes += strokes
        x += (advance + gap) * h
    return shapes, x


def build():
    layers = []  # (shapes, colour function of x, y)

    # The mark: an optical lens ring with a soft-knee transfer curve inside.
    ring = [Arc((100, 100), 80, 0, 360, 16)]
    layers.append((ring, lambda x, y: mix(ORANGE, PINK, (x - 20 + (y - 20) * 0.6) / 256.0)))
    curve = []
    points = []
    for i in range(41):
        u = i / 40.0
        px = 52 + 96 * u
        # Rises at 45 degrees, then bends over a soft knee towards a flat ratio.
        inp = u * 2.0
        out = inp if inp < 0.8 else (0.8 + (inp - 0.8) * 0.25 + 0.15 * (1 - math.exp(-(inp - 0.8) * 4)) * 0.6)
        points.append((px, 148 - out * 48))
    for a, b in zip(points, points[1:]):
        curve.append(Capsule(a, b, 10))
    layers.append((curve, lambda x, y: WHITE))
    layers.append(([Disc(points[16], 9)], lambda x, y: PINK))

    karn, _ = word("KARN", 226, 30, 80, 12, 0.2)
    layers.append((karn, lambda x, y: WHITE))
    works, _ = word("WORKS", 228, 136, 40, 6.5, 0.42)
    layers.append((works, lambda x, y: mix(ORANGE, PINK, (x - 228) / 230.0)))
    return layers


def render(layers):
    # Premultiplied RGBA accumulation, painter's order.
    acc = [[0.0, 0.0, 0.0, 0.0] for _ in range(WIDTH * HEIGHT)]
    for shapes, colour in layers:
        for shape in shapes:
            x0, y0, x1, y1 = shape.bounds()
            coverage = {}
            for py in range(max(0, int(y0)), min(HEIGHT, int(math.ceil(y1)) + 1)):
                for px in range(max(0, int(x0)), min(WIDTH, int(math.ceil(x1)) + 1)):
                    d = shape.distance(px + 0.5, py + 0.5)
                    c = min(1.0, max(0.0, 0.5 - d))
                    if c > 0.0:
                        coverage[(px, py)] = c
            for (px, py), c in coverage.items():
                r, g, b = colour(px + 0.5, py + 0.5)
                cell = acc[py * WIDTH + px]
                # Union within a layer, over between layers: keep the stronger coverage of this shape.
                keep = 1.0 - c
                cell[0] = r / 255.0 * c + cell[0] * keep
                cell[1] = g / 255.0 * c + cell[1] * keep
                cell[2] = b / 255.0 * c + cell[2] * keep
                cell[3] = c + cell[3] * keep
    return acc


def write_png(path, acc):
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)
        for x in range(WIDTH):
            r, g, b, a = acc[y * WIDTH + x]
            if a <= 0.0:
                rows += b"\x00\x00\x00\x00"
                continue
            rows += bytes((round(min(1.0, r / a) * 255), round(min(1.0, g / a) * 255),
                           round(min(1.0, b / a) * 255), round(min(1.0, a) * 255)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "logo.png")
    write_png(out, render(build()))
    print(out)


if __name__ == "__main__":
    main()
