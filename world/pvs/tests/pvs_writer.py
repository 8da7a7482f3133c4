#!/usr/bin/env python3
"""Writes PVS cell files from a JSON description with Python's struct module alone, apart from the C++ writer.

Usage:
  pvs_writer.py DESCRIPTION.json OUTDIR            write every file the description names
  pvs_writer.py --check WRITER DESCRIPTION... --work DIR
                                                   write each description with this script and with WRITER
                                                   (the C++ writer: WRITER DESCRIPTION OUTDIR) and compare the
                                                   files byte for byte (cmp)

Description: {"files": [ {"name": ..., "kind": "grid" | "streaming" | "block" | "server-block" | "md5", ...} ]}
  grid:       xCount, zCount, cellSize, startX, startZ, manifestIds, columns (z-major list of cell lists), server
  streaming:  xCount, zCount, xBlockCount, zBlockCount, blockCellSize, blockSize, cellSize, startX, startZ,
              manifestIds
  block:      cells, or generate {count, words, columns, cellSize}: cell i in column i % columns (x-major rows
              of `columns`), level i // columns, word j = (i * 0x9E3779B97F4A7C15 + j) mod 2^64
  md5:        md5 (a string)
  manifestIds may be {"count": N, "block": B}: ids (B << 32) | i for i < N.
  A cell: {"center": [x, y, z], "sizeY": s, "words": [...], "visibilityId": v (server records)}.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

GOLDEN = 0x9E3779B97F4A7C15
MASK = (1 << 64) - 1


def manifest_ids(spec):
    if isinstance(spec, dict):
        return [(spec.get("block", 0) << 32) | i for i in range(spec["count"])]
    return spec


def cell(c, server=False):
    out = b""
    if server:
        out += struct.pack("<i", c.get("visibilityId", -1))
    x, y, z = c["center"]
    words = c.get("words", [])
    out += struct.pack("<ffffi", c["sizeY"], x, y, z, len(words))
    out += struct.pack("<%dQ" % len(words), *words)
    return out


def ids_block(ids):
    return struct.pack("<i", len(ids)) + struct.pack("<%dq" % len(ids), *ids)


def generated_cells(g):
    cells = []
    cols, size = g["columns"], g["cellSize"]
    for i in range(g["count"]):
        col, level = i % cols, i // cols
        words = [(i * GOLDEN + j) & MASK for j in range(g["words"])]
        cells.append({"center": [col * size + size / 2, 5 + 10 * level, size / 2], "sizeY": 10, "words": words})
    return cells


def encode(f):
    kind = f["kind"]
    if kind == "grid":
        ids = manifest_ids(f["manifestIds"])
        head = struct.pack("<iifff", f["xCount"], f["zCount"], f["cellSize"], f["startX"], f["startZ"])
        head += ids_block(ids)
        columns = f["columns"]
        assert len(columns) == f["xCount"] * f["zCount"]
        at = len(head) + 8 * len(columns)
        table, groups = b"", b""
        for group in columns:
            table += struct.pack("<q", at + len(groups))
            groups += struct.pack("<B", len(group)) + b"".join(cell(c, f.get("server", False)) for c in group)
        return head + table + groups
    if kind == "streaming":
        ids = manifest_ids(f["manifestIds"])
        return struct.pack("<iiiiiffff", f["xCount"], f["zCount"], f["xBlockCount"], f["zBlockCount"],
                           f["blockCellSize"], f["blockSize"], f["cellSize"], f["startX"], f["startZ"]) + ids_block(ids)
    if kind == "block":
        cells = generated_cells(f["generate"]) if "generate" in f else f["cells"]
        return struct.pack("<i", len(cells)) + b"".join(cell(c) for c in cells)
    if kind == "md5":
        data = f["md5"].encode("utf-8")
        n, prefix = len(data), b""
        while n >= 0x80:
            prefix += struct.pack("<B", (n & 0x7F) | 0x80)
            n >>= 7
        return prefix + struct.pack("<B", n) + data
    raise ValueError("unknown kind " + kind)


def write(description, outdir):
    with open(description) as f:
        desc = json.load(f)
    os.makedirs(outdir, exist_ok=True)
    names = []
    for entry in desc["files"]:
        with open(os.path.join(outdir, entry["name"]), "wb") as out:
            out.write(encode(entry))
        names.append(entry["name"])
    return names


def check(writer, descriptions, work):
    failures = 0
    for d in descriptions:
        base = os.path.splitext(os.path.basename(d))[0]
        py_dir, cpp_dir = os.path.join(work, base, "py"), os.path.join(work, base, "cpp")
        names = write(d, py_dir)
        subprocess.run([writer, d, cpp_dir], check=True)
        for name in names:
            r = subprocess.run(["cmp", os.path.join(py_dir, name), os.path.join(cpp_dir, name)])
            if r.returncode != 0:
                failures += 1
        print("%s: %d files compared" % (base, len(names)))
    return 1 if failures else 0


def main(argv):
    if len(argv) >= 2 and argv[0] == "--check":
        writer, rest = argv[1], argv[2:]
        work = None
        if "--work" in rest:
            i = rest.index("--work")
            work = rest[i + 1]
            rest = rest[:i] + rest[i + 2:]
        if work is None:
            with tempfile.TemporaryDirectory() as tmp:
                return check(writer, rest, tmp)
        return check(writer, rest, work)
    if len(argv) != 2:
        print(__doc__)
        return 2
    write(argv[0], argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
