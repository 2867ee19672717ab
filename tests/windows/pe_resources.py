"""Resources of a Windows executable, read with wrestool (icoutils): raw
resources, and the strings of the version record.

    pe_resources.py EXE    prints the version record's strings, NAME|VALUE a line
"""
import struct
import subprocess
import sys


def resource(exe, kind, name=None):
    """The raw bytes of a resource of the given type (and name)."""
    args = ["wrestool", "-x", "--raw", "-t", str(kind)]
    if name:
        args += ["-n", name]
    return subprocess.run(args + [exe], check=True, stdout=subprocess.PIPE).stdout


def _align4(n):
    return (n + 3) & ~3


def _version_block(blob, offset):
    """One block of a VS_VERSIONINFO resource: its key, value bytes and children."""
    length, value_length, kind = struct.unpack_from("<HHH", blob, offset)
    key_end = offset + 6
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[offset + 6:key_end].decode("utf-16-le")
    value_at = _align4(key_end + 2)
    value_end = value_at + value_length * (2 if kind == 1 else 1)
    children = []
    child = _align4(value_end)
    while child < offset + length:
        block = _version_block(blob, child)
        children.append(block)
        child = _align4(child + block["length"])
    return {"key": key, "length": length, "children": children,
            "value": blob[value_at:offset + length] if not children else blob[value_at:value_end]}


def version_strings(exe):
    """The StringFileInfo pairs: VS_VERSION_INFO > StringFileInfo > language > strings."""
    root = _version_block(resource(exe, 16), 0)
    assert root["key"] == "VS_VERSION_INFO", root["key"]
    pairs = {}
    for info in root["children"]:
        if info["key"] == "StringFileInfo":
            for table in info["children"]:
                for string in table["children"]:
                    pairs[string["key"]] = string["value"].decode("utf-16-le").split("\0")[0]
    return pairs


if __name__ == "__main__":
    for key, value in version_strings(sys.argv[1]).items():
        print("%s|%s" % (key, value))
