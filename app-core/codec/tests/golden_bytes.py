#!/usr/bin/python3
# Golden bytes of the codec's forms, written by tools independent of it: struct for the fixed-width values and
# the protobuf encoder for the zigzag varints (the same wire form). One line per case: name, then hex bytes.
import struct
import sys

from google.protobuf.internal import encoder, wire_format

ORDERS = {"BIG": ">", "SMALL": "<"}


def varint(n):
    return encoder._VarintBytes(wire_format.ZigZagEncode(n))


def short_str(order, text):
    if text is None:
        return struct.pack(order + "h", -1)
    data = text.encode("utf-8")
    return struct.pack(order + "h", len(data)) + data


def long_str(order, text):
    data = text.encode("utf-8")
    return struct.pack(order + "i", len(data)) + data


def mixed(order, varints):
    # byte, bool, int16, int32, int64, float, varint, short string, null string, long string, byte run
    out = bytes([0xC8]) + bytes([1])
    out += struct.pack(order + "h", -12345)
    out += varint(-70000) if varints else struct.pack(order + "i", -70000)
    out += struct.pack(order + "q", 0x0102030405060708)
    out += struct.pack(order + "f", -0.15625)
    out += varint(300)
    out += short_str(order, "h\u00e9llo \u4e16\u754c")
    out += short_str(order, None)
    out += long_str(order, "abc")
    out += bytes(range(1, 11))
    return out


def main():
    lines = []
    for name, order in ORDERS.items():
        for v in (0, 1, -2, 0x1234, -32768, 32767):
            lines.append(("int16_%s_%d" % (name, v), struct.pack(order + "h", v)))
        for v in (0, 0x01020304, -1, -2147483648, 2147483647):
            lines.append(("int32_%s_%d" % (name, v), struct.pack(order + "i", v)))
        for v in (0x0102030405060708, -2, -9223372036854775808):
            lines.append(("int64_%s_%d" % (name, v), struct.pack(order + "q", v)))
        for v in ("1.0", "-0.15625", "3.4e38", "1e-45"):
            lines.append(("float_%s_%s" % (name, v), struct.pack(order + "f", float(v))))
        lines.append(("mixed_%s_fixed" % name, mixed(order, False)))
        lines.append(("mixed_%s_varint" % name, mixed(order, True)))
    for v in (0, -1, 1, 63, 64, -65, 300, 1 << 14, 2147483647, -2147483648, 1 << 20, -(1 << 27)):
        lines.append(("varint_%d" % v, varint(v)))
    for name, data in lines:
        sys.stdout.write("%s %s\n" % (name, data.hex()))


main()
