#!/usr/bin/env python3
"""Writes grass data files from the file layout alone (little-endian, struct), for the reader's tests and the fuzz
seeds: a single-tier file of 4 x 4 blocks, a multi-tier file of one block, and corrupt variants of the first.

Usage: write_foliage_data.py OUTDIR [world]
With "world", only foliagedata_world.bytes: a component's file at its own block size (resolution 256 in blocks of
128 cells, heightmap 257), for the walk across patch and block borders:
  height(x, z) = (x * 3 + z * 5) % 200, lightmap = 0x60000000 | x, shadow = 0x30000000 | z;
  cell (gx, gz) holds layer (gx // 16 + gz // 16) % 2 with count (gx * 7 + gz * 3) % 5 (no layer for 0), scale 32768.
The values follow formulas the tests recompute:
  height(x, z) = (x * 7 + z * 13) % 300 - 100, lightmap(x, z) = 0xA0000000 | x << 8 | z,
  shadow(x, z) = 0x50000000 | x << 8 | z;
  cell (gx, gz) holds layers {gx % 3} plus {5} on odd rows, count of its k-th layer = gx + gz + 1 + k,
  scale word = gx * 1000 + gz * 10 + k.
"""
import os
import struct
import sys

HEADER = 20
ENTRY = 12


def height(x, z):
    return (x * 7 + z * 13) % 300 - 100


def pack_file(n_blocks, basics, details, max_offset=None):
    """basics[i] = (tier words or None, heights, lightmaps, shadows); details[i] = (bits, offsets, counts, scales)."""
    count = n_blocks * n_blocks
    basics_index = HEADER
    detail_index = basics_index + ENTRY * count
    payload_at = detail_index + ENTRY * count
    payloads = b""
    basics_entries = []
    for tiers, heights, lightmaps, shadows in basics:
        blob = b""
        if tiers is not None:
            blob += struct.pack("<%dI" % len(tiers), *tiers)
        blob += struct.pack("<%dh" % len(heights), *heights)
        blob += struct.pack("<%dI" % len(lightmaps), *lightmaps)
        blob += struct.pack("<%dI" % len(shadows), *shadows)
        basics_entries.append((payload_at + len(payloads), len(tiers) if tiers else 0, len(heights)))
        payloads += blob
    detail_entries = []
    for bits, offsets, counts, scales in details:
        blob = struct.pack("<%dI" % len(bits), *bits) + struct.pack("<%dI" % len(offsets), *offsets)
        blob += bytes(counts) + struct.pack("<%dH" % len(scales), *scales)
        detail_entries.append((payload_at + len(payloads), len(counts), len(scales)))
        payloads += blob
    if max_offset is None:
        max_offset = max(e[1] for e in basics_entries)
    max_height = max(e[2] for e in basics_entries)
    max_view = max(max(e[1], e[2]) for e in detail_entries)
    out = struct.pack("<5i", basics_index, detail_index, max_offset, max_height, max_view)
    for entry in basics_entries + detail_entries:
        out += struct.pack("<3i", *entry)
    return out + payloads, basics_entries, detail_entries


def basics_block(bx, bz, HG, HR, height_of, lightmap_of, shadow_of):
    """A single-tier basics block (bx, bz) of HG x HG samples; samples past the heightmap's HR hold 0."""
    heights, lightmaps, shadows = [], [], []
    for lz in range(HG):
        for lx in range(HG):
            x, z = bx * HG + lx, bz * HG + lz
            used = x < HR and z < HR
            heights.append(height_of(x, z) if used else 0)
            lightmaps.append(lightmap_of(x, z) if used else 0)
            shadows.append(shadow_of(x, z) if used else 0)
    return (None, heights, lightmaps, shadows)


def single_tier():
    """Resolution 16 in blocks of 4 (B = 4, D = 4), heightmap 17 (HG = 5)."""
    B, D, HG, HR = 4, 4, 5, 17
    basics, details = [], []
    for index in range(B * B):
        bx, bz = index % B, index // B
        basics.append(basics_block(bx, bz, HG, HR, height, lambda x, z: 0xA0000000 | x << 8 | z,
                                   lambda x, z: 0x50000000 | x << 8 | z))
        bits, offsets, counts, scales = [], [], [], []
        for lz in range(D):
            for lx in range(D):
                gx, gz = bx * D + lx, bz * D + lz
                layers = sorted({gx % 3} | ({5} if gz % 2 else set()))
                bits.append(sum(1 << m for m in layers))
                offsets.append(len(counts))
                for k, _ in enumerate(layers):
                    counts.append(gx + gz + 1 + k)
                    scales.append(gx * 1000 + gz * 10 + k)
        details.append((bits, offsets, counts, scales))
    return pack_file(B, basics, details, max_offset=0)


def multi_tier():
    """One block: resolution 4 (D = 4), heightmap 5 (HG = 5); point 0 has tiers 0 and 2 at base 40."""
    tiers = [0] * 25
    tiers[0] = 0b000101 | 40 << 6
    tiers[1] = 0b000010 | 42 << 6
    heights = [0] * 43
    heights[40], heights[41], heights[42] = 1000, -2000, 32766
    lightmaps = [0] * 43
    lightmaps[40], lightmaps[41] = 0x11111111, 0x03000000
    shadows = [0x22222222] * 43
    bits = [0] * 16
    offsets = [9] * 16
    bits[0], offsets[0] = 0b1010, 7
    counts = [0] * 7 + [11, 22]
    scales = [0] * 7 + [65535, 32768]
    data, _, _ = pack_file(1, [(tiers, heights, lightmaps, shadows)], [(bits, offsets, counts, scales)])
    return data


def world():
    B, D, HG, HR = 2, 128, 129, 257
    basics, details = [], []
    for index in range(B * B):
        bx, bz = index % B, index // B
        basics.append(basics_block(bx, bz, HG, HR, lambda x, z: (x * 3 + z * 5) % 200, lambda x, z: 0x60000000 | x,
                                   lambda x, z: 0x30000000 | z))
        bits, offsets, counts, scales = [], [], [], []
        for lz in range(D):
            for lx in range(D):
                gx, gz = bx * D + lx, bz * D + lz
                count = (gx * 7 + gz * 3) % 5
                layer = (gx // 16 + gz // 16) % 2
                bits.append(1 << layer if count else 0)
                offsets.append(len(counts))
                if count:
                    counts.append(count)
                    scales.append(32768)
        details.append((bits, offsets, counts, scales))
    data, _, _ = pack_file(B, basics, details, max_offset=0)
    return data


def put(data, at, fmt, *values):
    return data[:at] + struct.pack(fmt, *values) + data[at + struct.calcsize(fmt):]


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    single, basics_entries, detail_entries = single_tier()
    files = {"single": single, "multi": multi_tier()}
    max_view = struct.unpack_from("<i", single, 16)[0]
    blocks = len(detail_entries)
    detail_entry_1 = HEADER + ENTRY * blocks + ENTRY * 1
    basics_entry_1 = HEADER + ENTRY * 1
    files["counts_above_max"] = put(single, detail_entry_1 + 4, "<i", max_view + 1)
    files["offset_past_payload"] = put(single, basics_entry_1, "<i", len(single) - 4)
    # Cell 2 of block 1's detail starts below cell 1: a negative count.
    pos = detail_entries[1][0]
    files["falling_offsets"] = put(single, pos + 16 * 4 + 8, "<I", 0)
    last = max(detail_entries[-1][0], basics_entries[-1][0])
    files["truncated"] = single[: last + 10]
    files["bad_header"] = put(single, 4, "<i", -5)
    for name, data in files.items():
        with open(os.path.join(outdir, "foliagedata_" + name + ".bytes"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[2] == "world":
        os.makedirs(sys.argv[1], exist_ok=True)
        with open(os.path.join(sys.argv[1], "foliagedata_world.bytes"), "wb") as f:
            f.write(world())
    else:
        main(sys.argv[1])
