#!/usr/bin/env python3
"""Prints the processor's XML from an LV2 state file (state.ttl) of ZEM-SORN.

The plug-in stores its state block as JUCE's MemoryBlock text ("SIZE.DATA",
six bits a character, least significant bit first) under the StateString key.
Usage: juce-state.py STATE.ttl
"""
import re
import sys

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size, _, data = text.partition(".")
    out = bytearray(int(size))
    bit = 0
    for ch in data:
        value = ALPHABET.index(ch)
        for b in range(6):
            if value >> b & 1 and (bit + b) // 8 < len(out):
                out[(bit + b) // 8] |= 1 << ((bit + b) % 8)
        bit += 6
    return bytes(out)


text = open(sys.argv[1], encoding="utf-8").read()
match = re.search(r'StateString>\s*"([^"]*)"', text)
if not match:
    sys.exit(f"{sys.argv[1]}: no StateString")
block = decode(match.group(1))
xml = re.search(rb"<ZEMSORN.*</ZEMSORN>|<ZEMSORN[^>]*/>", block, re.S)
if not xml:
    sys.exit(f"{sys.argv[1]}: no processor state in the block")
print(xml.group(0).decode("utf-8"))
