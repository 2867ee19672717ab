#!/usr/bin/env python3
"""Writes the seed files of the file-facts fuzz target into a folder: small
WADs (intact, cut, PWAD, with maps), zip archives (stored, deflated, ZIP64,
with a comment), and the other kinds the reader tells apart.

    python3 tests/fuzz/make_file_facts_seeds.py OUTPUT_FOLDER
"""
import io
import os
import struct
import sys
import zipfile

MAP_LUMPS = ["THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS",
             "REJECT", "BLOCKMAP"]


def wad(ident, lumps, directory_first=False):
    """lumps: [(name, bytes)] -> the WAD's bytes."""
    count = len(lumps)
    data_start = 12 + 16 * count if directory_first else 12
    data, entries, pos = b"", b"", data_start
    for name, content in lumps:
        entries += struct.pack("<ii8s", pos, len(content), name.encode())
        data += content
        pos += len(content)
    if directory_first:
        return struct.pack("<4sii", ident, count, 12) + entries + data
    return struct.pack("<4sii", ident, count, 12 + len(data)) + data + entries


def map_lumps(marker):
    return [(marker, b"")] + [(name, b"m" * 4) for name in MAP_LUMPS]


BASE = [("PLAYPAL", b"\x01" * 32), ("COLORMAP", b"\x02" * 32), ("TITLEPIC", b"t" * 8)]


def zipped(members, method=zipfile.ZIP_DEFLATED, comment=b"", zip64=False):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method) as z:
        for name, content in members:
            with z.open(name, "w", force_zip64=zip64) as f:
                f.write(content)
        z.comment = comment
    return out.getvalue()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    doom2 = wad(b"IWAD", BASE + [l for n in range(1, 4) for l in map_lumps("MAP%02d" % n)])
    doom = wad(b"IWAD", BASE + [l for n in range(1, 3) for l in map_lumps("E1M%d" % n)], True)
    seeds = {
        "doom2.wad": doom2,
        "doom.wad": doom,
        "pwad.wad": wad(b"PWAD", map_lumps("MAP07") + [("DMENUPIC", b"p")]),
        "udmf.wad": wad(b"PWAD", [("MYMAP", b""), ("TEXTMAP", b"namespace=\"doom\";"), ("ENDMAP", b"")]),
        "cut-directory.wad": doom2[: len(doom2) - 20],
        "cut-lump.wad": doom[: len(doom) - 3],
        "empty.wad": struct.pack("<4sii", b"IWAD", 0, 12),
        "stored.zip": zipped([("DOOM2.WAD", doom2), ("readme.txt", b"hi")], zipfile.ZIP_STORED),
        "deflated.zip": zipped([("maps/doom.wad", doom)], comment=b"a comment"),
        "zip64.zip": zipped([("x.wad", doom2)], zip64=True),
        "patch.deh": b"Patch File for DeHackEd v3.0\n\nDoom version = 19\n",
        "archive.7z": b"7z\xbc\xaf\x27\x1c\x00\x04" + b"\x00" * 24,
        "archive.rar": b"Rar!\x1a\x07\x01\x00" + b"\x00" * 16,
        "archive.gz": b"\x1f\x8b\x08\x00" + b"\x00" * 16,
        "page.html": b"<!DOCTYPE html><html></html>\n",
    }
    for name, content in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()
