#!/usr/bin/env python3
"""Prints how far two WAV files of 32-bit float samples (as Ardour exports
them) lie apart: the largest sample difference and the peak of the first, in
dBFS. With --same LIMIT_DB it fails when the difference reaches LIMIT_DB; with
--differ LIMIT_DB it fails when the difference stays below it."""
import importlib
import math
import os
import sys


# The shared WAV reader; the hyphen in its file name rules out a plain import.
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
wav_tool = importlib.import_module("wav-tool")


def samples(path):
    # Interleaved, as the comparison below does not care which channel a sample is in.
    channels, _, rows = wav_tool.read(path)
    return channels, [v for frame in zip(*rows) for v in frame]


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
