#!/usr/bin/python3
"""Reads a Windows shortcut (.lnk, the Shell Link format) and prints what a
shortcut launches, one NAME=VALUE a line: target, working_dir, arguments,
description, icon_location, icon_index, show_command. Fields the link lacks
are left out. Exits 1 with a message on anything that isn't a well-formed link.
    lnk.py FILE.lnk
"""
import struct
import sys
import uuid

HEADER_SIZE = 0x4C
LINK_CLSID = uuid.UUID("00021401-0000-0000-c000-000000000046")

HAS_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
HAS_NAME = 0x4
HAS_RELATIVE_PATH = 0x8
HAS_WORKING_DIR = 0x10
HAS_ARGUMENTS = 0x20
HAS_ICON_LOCATION = 0x40
IS_UNICODE = 0x80

VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1


class BadLink(Exception):
    pass


def unpack(fmt, data, offset):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise BadLink(f"truncated at offset {offset:#x}")
    return struct.unpack_from(fmt, data, offset)


def c_string(data, offset, wide):
    """A NUL-terminated string at offset: code page (as Latin-1) or UTF-16LE."""
    if offset >= len(data):
        raise BadLink(f"string offset {offset:#x} is past the end")
    if wide:
        end = offset
        while end + 1 < len(data) and data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    end = data.find(b"\0", offset)
    if end < 0:
        raise BadLink(f"string at {offset:#x} is not terminated")
    return data[offset:end].decode("latin-1")


def link_info_path(info):
    """LocalBasePath + CommonPathSuffix, the Unicode ones when present."""
    size, header_size, flags, _volume, base, _net, suffix = unpack("<7I", info, 0)
    if size != len(info):
        raise BadLink("LinkInfo size mismatch")
    if not flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
        return None
    if header_size >= 0x24:
        base_w, suffix_w = unpack("<2I", info, 0x1C)
        return c_string(info, base_w, True) + c_string(info, suffix_w, True)
    return c_string(info, base, False) + c_string(info, suffix, False)


def parse(data):
    if len(data) < HEADER_SIZE:
        raise BadLink("shorter than the header")
    header_size, = unpack("<I", data, 0)
    if header_size != HEADER_SIZE:
        raise BadLink(f"header size {header_size:#x}, not {HEADER_SIZE:#x}")
    if uuid.UUID(bytes_le=data[4:20]) != LINK_CLSID:
        raise BadLink("not a shell link (wrong class id)")
    flags, = unpack("<I", data, 0x14)
    icon_index, show_command = unpack("<iI", data, 0x38)
    fields = {"icon_index": str(icon_index), "show_command": str(show_command)}
    pos = HEADER_SIZE

    if flags & HAS_ID_LIST:
        id_list_size, = unpack("<H", data, pos)
        pos += 2 + id_list_size
    if flags & HAS_LINK_INFO:
        info_size, = unpack("<I", data, pos)
        if info_size < 0x1C or pos + info_size > len(data):
            raise BadLink(f"LinkInfo of {info_size} bytes at {pos:#x}")
        target = link_info_path(data[pos:pos + info_size])
        if target is not None:
            fields["target"] = target
        pos += info_size

    wide = bool(flags & IS_UNICODE)
    for flag, name in ((HAS_NAME, "description"),
                       (HAS_RELATIVE_PATH, "relative_path"),
                       (HAS_WORKING_DIR, "working_dir"),
                       (HAS_ARGUMENTS, "arguments"),
                       (HAS_ICON_LOCATION, "icon_location")):
        if not flags & flag:
            continue
        count, = unpack("<H", data, pos)
        pos += 2
        size = count * (2 if wide else 1)
        if pos + size > len(data):
            raise BadLink(f"{name} runs past the end")
        raw = data[pos:pos + size]
        pos += size
        # Wine counts the terminating NUL as a character; Windows doesn't.
        fields[name] = raw.decode("utf-16-le" if wide else "latin-1").rstrip("\0")
    return fields


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            fields = parse(f.read())
    except (OSError, BadLink, UnicodeDecodeError) as e:
        print(f"lnk.py: {argv[1]}: {e}", file=sys.stderr)
        return 1
    for name, value in fields.items():
        print(f"{name}={value}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
