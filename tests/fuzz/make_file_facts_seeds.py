#!/usr/bin/env python3
"""Writes the seed files of the file-facts fuzz target into a folder: small
WADs (intact, cut, PWAD, with maps), zip archives (stored, deflated, ZIP64,
with a comment), and the other kinds the reader tells apart.

    python3 tests/fuzz/make_file_facts_seeds.py OUTPUT_FOLDER
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from wad_builder import map_lumps, wad, zipped  # noqa: E402

BASE = [("PLAYPAL", b"\x01" * 32), ("COLORMAP", b"\x02" * 32), ("TITLEPIC", b"t" * 8)]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    doom2 = wad(b"IWAD", BASE + [l for n in range(1, 4) for l in map_lumps("MAP%02d" % n, 4)])
    doom = wad(b"IWAD", BASE + [l for n in range(1, 3) for l in map_lumps("E1M%d" % n, 4)], True)
    seeds = {
        "doom2.wad": doom2,
        "doom.wad": doom,
        "pwad.wad": wad(b"PWAD", map_lumps("MAP07", 4) + [("DMENUPIC", b"p")]),
        "udmf.wad": wad(b"PWAD", [("MYMAP", b""), ("TEXTMAP", b"namespace=\"doom\";"), ("ENDMAP", b"")]),
        "cut-directory.wad": doom2[: len(doom2) - 20],
        "cut-lump.wad": doom[: len(doom) - 3],
        "empty.wad": wad(b"IWAD", []),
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
