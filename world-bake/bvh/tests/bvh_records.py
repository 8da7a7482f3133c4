#!/usr/bin/env python3
"""Reads the hierarchy's dumped GPU buffers through numpy structured dtypes, an independent statement of the record
layouts, and compares every field with the values the test wrote as JSON. Exits 1 on the first difference.

Usage: bvh_records.py FOLDER   (FOLDER holds <name>.bin and expected.json)
"""
import json
import sys
from pathlib import Path

import numpy as np

F3 = ("<f4", (3,))
AABB = [("Min", F3), ("Max", F3)]
DTYPES = {
    "top": np.dtype(AABB + [("NodeLeft", "<i4"), ("NodeRight", "<i4"), ("InstanceStart", "<i4"),
                            ("InstanceCount", "<i4")]),
    "bottom": np.dtype(AABB + [("NodeLeft", "<i4"), ("NodeRight", "<i4"), ("TriStart", "<i4"), ("TriCount", "<i4")]),
    "instances": np.dtype(AABB + [("LocalToWorldMatrix", "<f4", (16,)), ("WorldToLocalMatrix", "<f4", (16,)),
                                  ("SubGeomStart", "<i4"), ("SubGeomCount", "<i4")]),
    "geometries": np.dtype([("NodeStart", "<i4"), ("NodeCount", "<i4")]),
    "triangles": np.dtype([("Index", "<i4", (3,))]),
    "vertices": np.dtype([("Position", "<f4", (3,))]),
    "rays": np.dtype([("Origin", "<f4", (3,)), ("TMin", "<f4"), ("Direction", "<f4", (3,)), ("TMax", "<f4")]),
    "bounds": np.dtype(AABB),
}
SIZES = {"top": 40, "bottom": 40, "instances": 160, "geometries": 8, "triangles": 12, "vertices": 12, "rays": 32,
         "bounds": 24}


def main():
    folder = Path(sys.argv[1])
    expected = json.loads((folder / "expected.json").read_text())
    for name, dtype in DTYPES.items():
        if dtype.itemsize != SIZES[name]:
            sys.exit(f"{name}: dtype of {dtype.itemsize} bytes, expected {SIZES[name]}")
        if name not in expected:
            continue
        data = np.fromfile(folder / f"{name}.bin", dtype=dtype)
        rows = expected[name]
        if len(data) != len(rows):
            sys.exit(f"{name}: {len(data)} records, expected {len(rows)}")
        for i, row in enumerate(rows):
            for field, value in row.items():
                got = np.asarray(data[i][field])
                # The JSON numbers carry 9 significant digits: exactly the float32 they were printed from.
                if not np.array_equal(got, np.asarray(value, dtype=got.dtype)):
                    sys.exit(f"{name}[{i}].{field}: {got.tolist()} != {value}")
    print("bvh records: every field as written")


if __name__ == "__main__":
    main()
