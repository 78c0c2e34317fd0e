#!/usr/bin/env python3
"""Draws the small RGBA textures of the game's particle effects into
bundle/Art/Pairlink/Particle/ (run from anywhere; the PNGs are committed).

spark.png    16 x 16  soft round glow
star.png     16 x 16  five-pointed star with a soft edge
flare.png    32 x 16  4 x 2 tiles of a glow that shrinks tile by tile (flipbook)
snow.png     16 x 16  six-armed flake
ring.png     16 x 16  thin ring
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bundle", "Art", "Pairlink", "Particle")


def png(path, w, h, pixel):
    rows = b""
    for y in range(h):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def clamp(v):
    return max(0, min(255, int(round(v))))


def glow(x, y, cx, cy, radius):
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
    return max(0.0, 1.0 - d) ** 1.5


def spark(x, y):
    a = glow(x, y, 8, 8, 8)
    return (255, 255, 255, clamp(255 * a))


def star(x, y):
    dx, dy = x + 0.5 - 8, y + 0.5 - 8
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    # Radius of the star's outline at this angle: 7 at the points, 3 between.
    k = (math.cos(5 * (angle + math.pi / 2)) + 1) / 2
    edge = 3 + 4 * k
    a = max(0.0, min(1.0, edge - r + 0.5))
    return (255, 240, 160, clamp(255 * a))


def flare(x, y):
    tile = (y // 8) * 4 + (x // 8)
    radius = 4.5 - tile * 0.45
    a = glow(x % 8, y % 8, 4, 4, radius)
    return (255, 220, 180, clamp(255 * a))


def snow(x, y):
    dx, dy = x + 0.5 - 8, y + 0.5 - 8
    r = math.hypot(dx, dy)
    if r > 7.5:
        return (255, 255, 255, 0)
    angle = math.atan2(dy, dx)
    arm = abs(math.sin(3 * angle)) * r
    a = max(0.0, 1.0 - arm / 1.2) if r > 1.5 else 1.0
    return (230, 240, 255, clamp(255 * a))


def ring(x, y):
    r = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
    a = max(0.0, 1.0 - abs(r - 6) / 1.5)
    return (255, 255, 255, clamp(255 * a))


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "spark.png"), 16, 16, spark)
    png(os.path.join(OUT, "star.png"), 16, 16, star)
    png(os.path.join(OUT, "flare.png"), 32, 16, flare)
    png(os.path.join(OUT, "snow.png"), 16, 16, snow)
    png(os.path.join(OUT, "ring.png"), 16, 16, ring)


if __name__ == "__main__":
    main()
