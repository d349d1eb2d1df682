#!/usr/bin/env python3
"""Compares a recording that starts late by an unknown number of samples with
renders of the same input, with Python's standard library only (32-bit float WAV).

  wav-align.py [--quantum=Q] REC.wav BEFORE.wav [AFTER.wav SETTLE] TOLERANCE

A file may be named PATH:CHANNEL to take one channel (from 0) of it.
Finds where the render begins in the recording (onsets, then cross-correlation
a few quanta later) and prints the offset. Without AFTER the whole render must match
the recording within TOLERANCE. With AFTER, a setting changed while recording:
the recording must match BEFORE up to a change and AFTER from SETTLE samples
past it on. Exit 1 on a mismatch, 2 when the recording stops following the
render part-way: it ends early, it holds a silent quantum where the render
has sound (Q samples, default 1024: a node came late), or it goes on with
the render moved by whole quanta (a dropped or repeated quantum);
3 when no alignment is found.
"""
import importlib
import os
import sys


# The shared WAV reader; the hyphen in its file name rules out a plain import.
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
wav_tool = importlib.import_module("wav-tool")


def read_mono(spec):
    # PATH or PATH:CHANNEL (from 0) of a multichannel file.
    path, channel = spec, 0
    if ":" in spec and spec.rsplit(":", 1)[1].isdigit():
        path, channel = spec.rsplit(":", 1)[0], int(spec.rsplit(":", 1)[1])
    channels, _, rows = wav_tool.read(path)
    if channel >= channels:
        sys.exit(f"{path}: no channel {channel} ({channels} channels)")
    return rows[channel]


def onset(x, level=1e-3):
    return next((i for i, v in enumerate(x) if abs(v) > level), None)


def align(rec, ref, quantum):
    # The onsets give a first guess; a stretch some quanta later settles it, so
    # that a quantum lost right at the onset does not pull the guess aside.
    a, b = onset(ref), onset(rec)
    if a is None or b is None:
        sys.exit(3)
    coarse, window = b - a, 1024
    anchor = min(a + 8 * quantum, max(a, len(ref) - window))
    seg = ref[anchor:anchor + window]
    energy = sum(q * q for q in seg)
    best, lag = None, None
    for candidate in range(coarse - 2 * quantum, coarse + 2 * quantum + 1):
        if anchor + candidate < 0 or anchor + candidate + len(seg) > len(rec):
            continue
        part = rec[anchor + candidate:anchor + candidate + len(seg)]
        den = (sum(p * p for p in part) * energy) ** 0.5
        score = sum(p * q for p, q in zip(part, seg)) / den if den > 0 else 0.0
        if best is None or score > best:
            best, lag = score, candidate
    if lag is None:
        sys.exit(3)
    return lag, best


def first_departure(rec, ref, offset, start, end, tolerance):
    for i in range(start, end):
        if abs(rec[offset + i] - ref[i]) > tolerance:
            return i
    return None


def moved_by_quanta(rec, ref, offset, at, quantum, tolerance):
    # The recording goes on with the render some whole quanta earlier or later.
    start = at + quantum
    end = min(start + 2 * quantum, len(ref))
    for k in (1, -1, 2, -2, 3, -3, 4, -4):
        shift = k * quantum
        if start >= end or offset + shift + start < 0 or offset + shift + end > len(rec):
            continue
        if all(abs(rec[offset + shift + i] - ref[i]) <= tolerance for i in range(start, end)):
            return shift
    return None


def report_drop(rec, ref, offset, at, quantum, tolerance):
    first = offset + at - (offset + at) % quantum
    if all(v == 0.0 for v in rec[first:first + quantum]) and any(abs(v) > 0 for v in ref[at:at + quantum]):
        print(f"at sample {at} the recording holds a silent quantum of {quantum}: a node came late and the graph went on without it")
        sys.exit(2)
    shift = moved_by_quanta(rec, ref, offset, at, quantum, tolerance)
    if shift is None:
        return
    kind = "repeated" if shift > 0 else "lost"
    print(f"at sample {at} the recording {kind} {abs(shift) // quantum} quantum(s) of {quantum}: the graph stalled")
    sys.exit(2)


def largest(rec, ref, offset, start, end):
    return max((abs(rec[offset + i] - ref[i]) for i in range(start, end)), default=0.0)


def main():
    args = sys.argv[1:]
    quantum = 1024
    if args and args[0].startswith("--quantum="):
        quantum = int(args.pop(0).split("=", 1)[1])
    if len(args) not in (3, 5):
        sys.exit(__doc__)
    rec, before = read_mono(args[0]), read_mono(args[1])
    tolerance = float(args[-1])
    offset, score = align(rec, before, quantum)
    n = len(before)
    print(f"offset {offset} samples, correlation {score:.6f}")
    if offset + n > len(rec):
        print(f"the recording ends {offset + n - len(rec)} samples before the render")
        sys.exit(2)
    if len(args) == 3:
        bad = first_departure(rec, before, offset, 0, n, tolerance)
        print(f"largest difference {largest(rec, before, offset, 0, n):.3g} over {n} samples")
        if bad is not None:
            print(f"the recording departs from the render at sample {bad}")
            report_drop(rec, before, offset, bad, quantum, tolerance)
            sys.exit(1)
        return
    after, settle = read_mono(args[2]), int(args[3])
    change = first_departure(rec, before, offset, 0, n, tolerance)
    if change is None:
        print("the recording never departs from the first render: the change did not take")
        sys.exit(1)
    report_drop(rec, before, offset, change, quantum, tolerance)
    print(f"change at sample {change} of the render ({change + offset} into the recording); "
          f"before it the largest difference is {largest(rec, before, offset, 0, change):.3g}")
    if change + settle >= n:
        print("the change came too late to compare what follows it")
        sys.exit(1)
    diff = largest(rec, after, offset, change + settle, n)
    print(f"from {settle} samples after the change on, against the second render: largest difference {diff:.3g} "
          f"over {n - change - settle} samples")
    if diff > tolerance:
        bad = first_departure(rec, after, offset, change + settle, n, tolerance)
        print(f"the recording departs from the second render at sample {bad}")
        report_drop(rec, after, offset, bad, quantum, tolerance)
        sys.exit(1)


main()
