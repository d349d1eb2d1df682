#!/usr/bin/env python3
"""WAV files for the host checks, with Python's standard library only.

  wav-tool.py signal OUT.wav CHANNELS SECONDS   a vocal-like test signal, 48 kHz float
  wav-tool.py compare A.wav B.wav TOLERANCE      fails unless equal within TOLERANCE
  wav-tool.py differ A.wav B.wav MINIMUM         fails unless they differ by MINIMUM or more

The other WAV scripts here load read() from this file.
"""
import math
import struct
import sys


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    width = bits // 8
    count = len(samples) // width
    if tag == 3 and bits == 32:
        values = struct.unpack(f"<{count}f", samples[:count * 4])
    elif tag == 3 and bits == 64:
        values = struct.unpack(f"<{count}d", samples[:count * 8])
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack(f"<{count}h", samples[:count * 2])]
    elif tag == 1 and bits == 32:
        values = [v / 2147483648.0 for v in struct.unpack(f"<{count}i", samples[:count * 4])]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(samples[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, count * 3, 3)]
    else:
        sys.exit(f"{path}: format {tag} with {bits} bits is not read here")
    frames = len(values) // channels
    return channels, rate, [values[c::channels][:frames] for c in range(channels)]


def write_float(path, rate, channels):
    frames = len(channels[0])
    interleaved = [channels[c][i] for i in range(frames) for c in range(len(channels))]
    payload = struct.pack(f"<{len(interleaved)}f", *interleaved)
    n = len(channels)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(payload), b"WAVE", b"fmt ", 16, 3, n, rate,
                         rate * n * 4, n * 4, 32, b"data", len(payload))
    with open(path, "wb") as f:
        f.write(header + payload)


def signal(path, channels, seconds):
    rate = 48000
    frames = int(rate * seconds)
    out = []
    for c in range(channels):
        row = []
        for i in range(frames):
            t = i / rate
            # Syllables: a voiced tone with harmonics whose loudness jumps every 0.2 s.
            level = (0.7, 0.08, 0.35, 0.02, 0.9)[int(t / 0.2) % 5]
            f0 = 180.0 + 40.0 * c
            x = sum(math.sin(2 * math.pi * f0 * k * t + c) / k for k in range(1, 6))
            row.append(level * 0.5 * x + 0.05 * math.sin(2 * math.pi * 40.0 * t))
        out.append(row)
    write_float(path, rate, out)


def largest_difference(a_path, b_path):
    ca, ra, a = read(a_path)
    cb, rb, b = read(b_path)
    if (ca, ra) != (cb, rb):
        sys.exit(f"{a_path}: {ca} channels at {ra} Hz, {b_path}: {cb} at {rb} Hz")
    if len(a[0]) != len(b[0]):
        sys.exit(f"{a_path} has {len(a[0])} frames, {b_path} {len(b[0])}")
    return max(max(abs(x - y) for x, y in zip(a[c], b[c])) for c in range(ca)), len(a[0])


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "signal":
        signal(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]))
    elif len(sys.argv) == 5 and sys.argv[1] in ("compare", "differ"):
        diff, frames = largest_difference(sys.argv[2], sys.argv[3])
        print(f"largest difference {diff:.3g} over {frames} frames")
        limit = float(sys.argv[4])
        if sys.argv[1] == "compare" and diff > limit:
            sys.exit(f"{sys.argv[2]} and {sys.argv[3]} differ by {diff:.3g}, more than {limit:g}")
        if sys.argv[1] == "differ" and diff < limit:
            sys.exit(f"{sys.argv[2]} and {sys.argv[3]} differ by only {diff:.3g}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
