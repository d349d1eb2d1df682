#!/usr/bin/env python3
"""Prints how far two WAV files of 32-bit float samples (as Ardour exports
them) lie apart: the largest sample difference and the peak of the first, in
dBFS. With --same LIMIT_DB it fails when the difference reaches LIMIT_DB; with
--differ LIMIT_DB it fails when the difference stays below it."""
import array
import math
import struct
import sys


def samples(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if tag == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", data, pos + 8)
        elif tag == b"data":
            body = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    if fmt is None or body is None or fmt[0] not in (3, 0xFFFE) or fmt[5] != 32:
        sys.exit(f"{path}: not 32-bit float samples")
    values = array.array("f")
    values.frombytes(body[:len(body) // 4 * 4])
    return fmt[1], values


def db(x):
    return 20.0 * math.log10(x) if x > 0.0 else -999.0


def main():
    args = sys.argv[1:]
    mode, limit = None, None
    if len(args) == 4 and args[2] in ("--same", "--differ"):
        mode, limit = args[2], float(args[3])
    elif len(args) != 2:
        sys.exit("usage: wav-diff.py A.wav B.wav [--same|--differ LIMIT_DB]")
    channels_a, a = samples(args[0])
    channels_b, b = samples(args[1])
    if channels_a != channels_b or len(a) != len(b):
        print(f"{args[0]} and {args[1]} differ in length or channels")
        sys.exit(1)
    peak = max((abs(x) for x in a), default=0.0)
    diff = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
    print(f"peak {db(peak):.1f} dBFS, largest difference {db(diff):.1f} dBFS")
    if peak < 1.0e-3:
        sys.exit(f"{args[0]} is silent")
    if mode == "--same" and db(diff) >= limit:
        sys.exit(1)
    if mode == "--differ" and db(diff) < limit:
        sys.exit(1)


main()
