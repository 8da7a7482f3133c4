#!/usr/bin/env python3
"""An independent transcription of the placement graph's noise source (the seeded LCG table, value, gradient and
simplex noise, the legacy fractal) and of the blend node's table, compared with what the C++ code prints.

Usage: noise_table.py <vorex-foliage-noise-table>
Every value must agree within 1e-4 (the C++ side computes in single precision); the permutation exactly.
"""
import math
import subprocess
import sys

TOLERANCE = 1e-4
GRAD_X = [1, -1, 1, -1, 1, -1, 0, 0]
GRAD_Z = [0, 0, 1, 1, -1, -1, 1, -1]


def permutation(seed, count):
    table = []
    state = seed & 0xFFFFFFFF
    for _ in range(count):
        state = (state * 214013 + 2531011) & 0xFFFFFFFF
        r = (state >> 16) & 0x7FFF
        table.append(int(r * 2.0 ** -15 * count))
    return table + table


def cell(c):
    i = int(c)  # truncation toward zero
    if c <= 0:
        i -= 1
    return i, c - i


def smooth(f):
    return 3 * f * f - 2 * f * f * f


class Noise:
    def __init__(self, seed, count=16384):
        self.p = permutation(seed, count)
        self.n = count
        self.m = count - 1

    def hashes(self, x, z):
        p, m = self.p, self.m
        i, fx = cell(x)
        j, fz = cell(z)
        h00 = p[(j & m) + p[i & m]]
        h01 = p[(j & m) + p[i & m] + 1]
        h10 = p[(j & m) + p[(i & m) + 1]]
        h11 = p[(j & m) + p[(i & m) + 1] + 1]
        return fx, fz, h00, h01, h10, h11

    def linear(self, x, z):
        fx, fz, h00, h01, h10, h11 = self.hashes(x, z)
        sx, sz = smooth(fx), smooth(fz)
        return ((1 - sz) * ((1 - sx) * h00 + sx * h10) + sz * ((1 - sx) * h01 + sx * h11)) / self.n

    def perlin(self, x, z):
        fx, fz, h00, h01, h10, h11 = self.hashes(x, z)
        g00, g01, g10, g11 = h00 & 7, h01 & 7, h10 & 7, h11 & 7
        d00 = fx * GRAD_X[g00] + fz * GRAD_Z[g00]
        d10 = (fx - 1) * GRAD_X[g10] + fz * GRAD_Z[g10]
        d01 = fx * GRAD_X[g01] + (fz - 1) * GRAD_Z[g01]
        d11 = (fx - 1) * GRAD_X[g11] + (fz - 1) * GRAD_Z[g11]
        sx, sz = smooth(fx), smooth(fz)
        w = (1 - sz) * ((1 - sx) * d00 + sx * d10) + sz * ((1 - sx) * d01 + sx * d11)
        return (w + 1) * 0.5

    def simplex(self, x, z):
        p, m = self.p, self.m
        skew = (x + z) * 0.36602540
        i, _ = cell(x + skew)
        j, _ = cell(z + skew)
        t = (i + j) * 0.21132487
        x0, z0 = x - (i - t), z - (j - t)
        i1, j1 = (1, 0) if x0 > z0 else (0, 1)
        x1, z1 = x0 - i1 + 0.21132487, z0 - j1 + 0.21132487
        x2, z2 = x0 - 1 + 0.42264974, z0 - 1 + 0.42264974
        h0 = p[(i & m) + p[j & m]]
        h1 = p[(i & m) + i1 + p[(j & m) + j1]]
        h2 = p[(i & m) + 1 + p[(j & m) + 1]]
        total = 0.0
        for h, cx, cz in ((h0, x0, z0), (h1, x1, z1), (h2, x2, z2)):
            tk = 0.5 - cx * cx - cz * cz
            if tk >= 0:
                g = h % 8
                total += tk ** 4 * (GRAD_X[g] * cx + GRAD_Z[g] * cz)
        return (total * 70 + 1) * 0.5

    def legacy_fractal(self, x, z, size, iterations, detail, turbulence, kind):
        if iterations < 0:
            iterations = int(math.log2(size)) + 1
        result, amplitude, a = 0.0, 1.0, abs(turbulence)
        for _ in range(iterations):
            u, v = x / (size + 1), z / (size + 1)
            value = {1: self.linear, 2: self.perlin, 3: self.simplex}[kind](u, v)
            if a > 0.001:
                w = abs(2 * value - 1)
                if turbulence > 0:
                    w = 1 - w
                value = (1 - a) * value + a * w
            result += amplitude * value
            amplitude *= detail
            size = size / 2
        return (1 - detail) * result


def blend_function(algorithm, a, b):
    table = {
        0: lambda: b,
        1: lambda: a + b,
        2: lambda: a - b,
        3: lambda: a * b,
        4: lambda: a / b if b != 0 else (math.nan if a == 0 else math.copysign(math.inf, a)),
        5: lambda: abs(a - b),
        6: lambda: min(a, b),
        7: lambda: max(a, b),
        8: lambda: 1 - 2 * (1 - a) * (1 - b) if a > 0.5 else 2 * a * b,
        9: lambda: 1 - 2 * (1 - a) * (1 - b) if b > 0.5 else 2 * a * b,
        10: lambda: 2 * a * b + (1 - 2 * b) * a * a,
    }
    return table.get(algorithm, table[0])()


def blend(algorithm, opacity, a, b):
    r = blend_function(algorithm, a, b)
    with_opacity = (1 - opacity) * a + opacity * r if not math.isinf(r) or opacity != 0 else math.nan
    if math.isnan(with_opacity):
        return 0.0  # the blend clamp counts not-a-number as 0
    return min(max(with_opacity, 0.0), 1.0)


def main():
    table = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout.splitlines()
    noises = {}
    failures = 0
    rows = 0
    for line in table:
        left, value = line.split(" = ")
        name, *args = left.split()
        got = float(value)
        if name == "blend":
            algorithm, opacity, a, b = int(args[0]), *map(float, args[1:])
            want = blend(algorithm, opacity, a, b)
        else:
            seed = int(args[0])
            noise = noises.setdefault(seed, Noise(seed))
            if name == "perm":
                want = noise.p[int(args[1])]
            elif name == "fractal":
                x, z, kind = int(args[1]), int(args[2]), int(args[3])
                want = noise.legacy_fractal(x, z, 200.0, 8, 0.5, float(args[4]), kind)
            else:
                x, z = float(args[1]), float(args[2])
                want = getattr(noise, name)(x, z)
        rows += 1
        exact = name == "perm"
        if (got != want) if exact else not abs(got - want) <= TOLERANCE:
            failures += 1
            print(f"MISMATCH {line}: transcription gives {want}")
    if Noise(0).p[0] != 19:
        failures += 1
        print("MISMATCH seed 0, count 16384 does not start with 19")
    if rows < 500:
        failures += 1
        print(f"only {rows} rows printed")
    print(f"{rows} rows compared, {failures} mismatches (tolerance {TOLERANCE})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
