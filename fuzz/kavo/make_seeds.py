#!/usr/bin/env python3
"""Writes the hostile raw DEFLATE inputs into seeds/: the fixtures of the serializer's bad-input tests and the
first corpus of DeflateStreamFuzz. Made with Python's zlib (window bits -15), the tests' independent peer, from
fixed payloads and seeds, so running it again writes the same bytes.

Usage: fuzz/kavo/make_seeds.py
"""
import os
import random
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def raw_deflate(data, level=6, zdict=None):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, zdict=zdict) if zdict else zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def flip(data, bit):
    out = bytearray(data)
    out[bit // 8] ^= 1 << (bit % 8)
    return bytes(out)


def main():
    os.makedirs(HERE, exist_ok=True)
    text = b"".join(b"record %05d: the quick brown fox jumps over the lazy dog\n" % i for i in range(60))
    valid = raw_deflate(text)
    dictionary = b"the quick brown fox jumps over the lazy dog " * 4
    seeds = {
        "valid-text.deflate": valid,
        "valid-trailing-garbage.deflate": valid + b"\xde\xad\xbe\xef" * 4,
        "valid-empty.deflate": raw_deflate(b""),
        "bomb-zeros.deflate": raw_deflate(b"\0" * (1 << 20), 9),
        "truncated-first-byte.deflate": valid[:1],
        "truncated-half.deflate": valid[: len(valid) // 2],
        "truncated-last-byte.deflate": valid[:-1],
        "truncated-stored.deflate": b"\x01\x10\x00\xef\xffabc",
        "reserved-block-type.deflate": bytes([valid[0] | 0x06]) + valid[1:],
        "stored-bad-length.deflate": b"\x01\x05\x00\x00\x00hello",
        "distance-too-far.deflate": raw_deflate(dictionary[:40] + b"!", 6, dictionary),
        "bitflip-header.deflate": flip(valid, 9),
        "bitflip-codes.deflate": flip(valid, 40),
        "noise-1.deflate": random.Random(1).randbytes(64),
        "noise-2.deflate": random.Random(2).randbytes(512),
        "noise-3.deflate": random.Random(3).randbytes(4096),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
