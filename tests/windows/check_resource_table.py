#!/usr/bin/env python3
"""Checks the resource table of the Windows library: exactly the four pictures, the icon and the
font, under their quoted upper-case names and types PNG and TTF, each holding its file's bytes.

Usage: check_resource_table.py GRINDL_DLL RESOURCES_DIR
The table is read with MinGW's windres, which writes it out in the .res format."""
import os
import struct
import subprocess
import sys
import tempfile

# Stored name (quotes included), type, and the file it must hold.
EXPECTED = {
    ('"BG@2X.PNG"', "PNG"): "BG@2X.PNG",
    ('"KNOB@2X.PNG"', "PNG"): "KNOB@2X.PNG",
    ('"MODEL@2X.PNG"', "PNG"): "MODEL@2X.PNG",
    ('"BYPASS@2X.PNG"', "PNG"): "BYPASS@2X.PNG",
    ('"ICON.PNG"', "PNG"): "ICON.PNG",
    ('"ROBOTO-REGULAR.TTF"', "TTF"): "ROBOTO-REGULAR.TTF",
}


def read_id(data, pos):
    """A type or name in a .res header: 0xFFFF and a number, or a NUL-ended UTF-16 string."""
    if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def read_res(data):
    """(type, name) -> bytes for every entry of a .res file."""
    entries = {}
    pos = 0
    while pos + 8 <= len(data):
        data_size, header_size = struct.unpack_from("<II", data, pos)
        rtype, p = read_id(data, pos + 8)
        name, p = read_id(data, p)
        body = pos + header_size
        if data_size or rtype != 0:  # the format's leading empty entry
            entries[(name, rtype)] = data[body:body + data_size]
        pos = (body + data_size + 3) & ~3
    return entries


def main():
    dll, resources = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        res = os.path.join(tmp, "table.res")
        subprocess.run(["x86_64-w64-mingw32-windres", "-i", dll, "-O", "res", "-o", res], check=True)
        with open(res, "rb") as f:
            entries = read_res(f.read())
    problems = []
    if set(entries) != set(EXPECTED):
        problems.append(f"resources {sorted(entries)}, expected {sorted(EXPECTED)}")
    for key, file in EXPECTED.items():
        with open(os.path.join(resources, file), "rb") as f:
            wanted = f.read()
        if key in entries and entries[key] != wanted:
            problems.append(f"{key} holds {len(entries[key])} bytes that are not {file}")
    for p in problems:
        print("check_resource_table:", p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
