#!/usr/bin/env python3
"""Prints the version resource and the icon sizes of a Windows PE file
(EXE or DLL) as KEY=VALUE lines, the way Explorer's Properties read them:
    pe-version.py <file>
Fails when the file has no resources or no version resource."""
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


def fail(message):
    sys.exit(f"pe-version: {message}")


def load_resources(data):
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        fail("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if resource_size == 0:
        fail("no resources")
    table = []
    for i in range(sections):
        _, size, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
        table.append((rva, max(size, raw_size), raw))

    def offset_of(address):
        for rva, size, raw in table:
            if rva <= address < rva + size:
                return raw + address - rva
        fail(f"address {address:#x} lies in no section")

    base = offset_of(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
            yield name, target

    # type -> list of (id, bytes); names are kept as their offsets.
    found = {}
    for type_id, type_dir in entries(0):
        for res_id, lang_dir in entries(type_dir & 0x7FFFFFFF):
            target = lang_dir
            while target & 0x80000000:
                target = next(entries(target & 0x7FFFFFFF))[1]
            data_rva, size = struct.unpack_from("<II", data, base + target)
            start = offset_of(data_rva)
            found.setdefault(type_id, []).append((res_id, data[start:start + size]))
    return found


def version_strings(block):
    """Flattens a VS_VERSIONINFO block into (key, value) pairs."""
    result = []

    def node(at, end):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        stop = at + length
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        if key == "VS_VERSION_INFO" and value_length >= 52:
            signature, _, file_ms, file_ls = struct.unpack_from("<IIII", block, value_at)
            if signature != 0xFEEF04BD:
                fail("bad VS_FIXEDFILEINFO")
            result.append(("FixedFileVersion",
                           f"{file_ms >> 16}.{file_ms & 0xFFFF}.{file_ls >> 16}.{file_ls & 0xFFFF}"))
        if kind == 1 and value_length:
            text = block[value_at:value_at + 2 * value_length].decode("utf-16-le")
            result.append((key, text.rstrip("\0")))
        child = (value_at + (value_length * 2 if kind == 1 else value_length) + 3) & ~3
        while child < stop:
            child_length = struct.unpack_from("<H", block, child)[0]
            if child_length == 0:
                break
            node(child, stop)
            child = (child + child_length + 3) & ~3

    node(0, len(block))
    return result


def main():
    if len(sys.argv) != 2:
        fail("usage: pe-version.py <file>")
    with open(sys.argv[1], "rb") as f:
        found = load_resources(f.read())
    if RT_VERSION not in found:
        fail("no version resource")
    for key, value in version_strings(found[RT_VERSION][0][1]):
        print(f"{key}={value}")
    groups = found.get(RT_GROUP_ICON, [])
    if groups:
        group = groups[0][1]
        count = struct.unpack_from("<H", group, 4)[0]
        sizes = [group[6 + 14 * i] or 256 for i in range(count)]
        print("IconSizes=" + ",".join(str(s) for s in sorted(sizes)))
    print(f"IconGroups={len(groups)}")


main()
