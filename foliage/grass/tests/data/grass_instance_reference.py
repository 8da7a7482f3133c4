#!/usr/bin/env python3
"""Reference for grass placement, written from the record layout: xorshift128 seeding and draws, GetValue, and
the four packed words. Prints, per line, the words the C++ side must produce (hex, space-separated).

Usage: grass_instance_reference.py
Lines: "random SEED" then 6 draws of Get and 6 GetValue bit patterns; "pack" cases then four words each.
"""
import math
import struct

M32 = 0xFFFFFFFF


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


class Random:
    def __init__(self, seed):
        self.x = seed & M32
        self.y = (self.x * 1812433253 + 1) & M32
        self.z = (self.y * 1812433253 + 1) & M32
        self.w = (self.z * 1812433253 + 1) & M32

    def get(self):
        t = (self.x ^ (self.x << 11)) & M32
        self.x, self.y, self.z = self.y, self.z, self.w
        self.w = (self.w ^ (self.w >> 19) ^ t ^ (t >> 8)) & M32
        return self.w

    def value(self):
        c = struct.unpack("<f", struct.pack("<I", 0x34000001))[0]
        return f32((self.get() & 0x7FFFFF) * c)


def trunc32(x):
    return int(math.trunc(x))


def pack(u, v, height, size_y, size, rotation, wx, wz, L, M):
    xq = trunc32(f32(f32(u) * 4095.0)) & 0xFFF
    zq = trunc32(f32(f32(v) * 4095.0)) & 0xFFF
    hq = int(math.floor(f32(f32(f32(f32(height) * 32766.0) / f32(size_y)) + 0.5))) & 0xFFFF
    s = trunc32(f32(f32(size) * 15.0)) & 0x7F
    rot = trunc32(f32(f32(rotation) * 511.0)) & 0x1FF
    wx &= 0x3F
    wz &= 0x3F
    X0 = xq | zq << 12 | ((hq >> 8) & 0xFF) << 24
    Y0 = (hq & 0xFF) | s << 8 | rot << 15 | wx << 24
    x = (X0 & 0xFCFFFFFF) | 0x02000000
    y = (Y0 & 0xFCFFFFFF) | ((wz << 26) & 0xC0000000) | 0x02000000
    z = (L & 0xFCFFFFF0) | (wz & 0xF) | 0x02000000
    shadow = trunc32(f32(f32(f32(M & 0xFF) / 255.0) * 63.0)) & 0x3F
    w = (L & 0xF) | shadow << 4 | ((M >> 8) & 0xFF) << 10 | 0x02000000 | ((L >> 24) & 3) << 26 | \
        ((Y0 >> 24) & 3) << 28 | ((X0 >> 24) & 3) << 30
    return [x & M32, y & M32, z & M32, w & M32]


# u, v, height, sizeY, size, rotation, WX, WZ, L, M: edge values of every field.
PACK_CASES = [
    (0.0, 0.0, 0.0, 600.0, 0.0, 0.0, 0, 0, 0x00000000, 0x00000000),
    (1.0, 1.0, 600.0, 600.0, 8.4, 1.0, 63, 63, 0xFFFFFFFF, 0xFFFFFFFF),
    (0.25, 0.75, -12.5, 600.0, 1.5, 0.5, 5, 17, 0x03ABCDEF, 0x0000FF80),
    (0.5, 0.125, 123.456, 50.0, 2.0, 0.999, 33, 42, 0x0A123456, 0x12345601),
]
SEEDS = [0, 1, 1013, 0xFFFFFFFF, 123456789]


def main():
    for seed in SEEDS:
        r = Random(seed)
        gets = [r.get() for _ in range(6)]
        values = [f32_bits(r.value()) for _ in range(6)]
        print("random %d %s" % (seed, " ".join("%08x" % g for g in gets + values)))
    for case in PACK_CASES:
        print("pack %s" % " ".join("%08x" % w for w in pack(*case)))


if __name__ == "__main__":
    main()
