#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) points at as KEY=VALUE lines:
target (the local path of its link info), icon, arguments, working folder.
    lnk-target.py <file.lnk>"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


def fail(message):
    sys.exit(f"lnk-target: {message}")


def c_string(data, at, wide):
    if wide:
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le")
    return data[at:data.index(b"\0", at)].decode("latin-1")


def main():
    if len(sys.argv) != 2:
        fail("usage: lnk-target.py <file.lnk>")
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C:
        fail("not a shell link")
    (flags,) = struct.unpack_from("<I", data, 0x14)
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if not flags & HAS_LINK_INFO:
        fail("no link info (target path)")
    info_size, header_size, info_flags, _, local_path, _, suffix = struct.unpack_from("<7I", data, at)
    if not info_flags & 0x1:
        fail("the target is not on a local volume")
    if header_size >= 0x24:
        local_unicode, suffix_unicode = struct.unpack_from("<II", data, at + 0x1C)
        target = c_string(data, at + local_unicode, True) + c_string(data, at + suffix_unicode, True)
    else:
        target = c_string(data, at + local_path, False) + c_string(data, at + suffix, False)
    print(f"target={target}")
    at += info_size
    wide = bool(flags & IS_UNICODE)
    for flag, key in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative"),
                      (HAS_WORKING_DIR, "workdir"), (HAS_ARGUMENTS, "arguments"), (HAS_ICON, "icon")):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, at)
            size = count * (2 if wide else 1)
            text = data[at + 2:at + 2 + size]
            value = text.decode("utf-16-le") if wide else text.decode("latin-1")
            print(f"{key}=" + value.rstrip("\0"))
            at += 2 + size
    if flags & HAS_ICON:
        (icon_index,) = struct.unpack_from("<i", data, 0x38)
        print(f"icon_index={icon_index}")


main()
