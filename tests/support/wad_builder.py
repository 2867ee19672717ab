"""Small WAD and zip files built byte by byte, for the tests of
corvane-identify on Linux and under Wine, the window's end-to-end tests, the
fuzzer's seeds and the benchmarks (the C++ tests have wad_builder.h)."""
import io
import struct
import zipfile
import zlib

#The lumps of a map in Doom's binary format, after its marker.
BINARY_MAP = ("THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS", "REJECT",
              "BLOCKMAP")


def wad(ident, lumps, directory_first=False):
    """lumps: [(name, bytes)] -> a WAD as the usual tools write it (header,
    lump data, directory), or with the directory right after the header."""
    count = len(lumps)
    pos = 12 + 16 * count if directory_first else 12
    entries = []
    for name, content in lumps:
        entries.append(struct.pack("<ii8s", pos, len(content), name.encode() if isinstance(name, str) else name))
        pos += len(content)
    data, entries = b"".join(content for _, content in lumps), b"".join(entries)
    if directory_first:
        return struct.pack("<4sii", ident, count, 12) + entries + data
    return struct.pack("<4sii", ident, count, 12 + len(data)) + data + entries


def engine_start_lumps():
    """All a Doom engine reads before its title screen and in its title loop,
    a few bytes each (the title music is each game's own: doom_title_music,
    doom2_title_music); wad_builder.h's EngineStartLumps."""
    lumps = [("TEXTURE1", b"tx"), ("PNAMES", b"pn"), ("COLORMAP", b"\2" * 256 * 34)]
    lumps += [("STCFN%03d" % c, b"f") for c in range(ord("!"), ord("_") + 1)]
    for i in range(10):
        lumps += [("STTNUM%d" % i, b"n"), ("STYSNUM%d" % i, b"n")]
    for i in range(6):
        lumps += [("STKEYS%d" % i, b"k"), ("STGNUM%d" % (i + 2), b"g")]
    for i in range(5):
        lumps += [("STFST%d%d" % (i, j), b"f") for j in range(3)]
        lumps += [(face % i, b"f") for face in ("STFTR%d0", "STFTL%d0", "STFOUCH%d", "STFEVL%d", "STFKILL%d")]
    lumps += [(name, b"st") for name in ("STBAR", "STARMS", "STTPRCNT", "STTMINUS", "STFB0", "STFGOD0", "STFDEAD0",
                                         "DEMO1", "DEMO2", "DEMO3", "DEMO4")]
    lumps += [("PLAYPAL", b"\1" * 768 * 14), ("TITLEPIC", b"\3" * 64)]
    lumps += [("F_START", b""), ("FLAT1", b"f" * 4096), ("F_END", b"")]
    lumps += [("S_START", b""), ("PLAYA1", b"sprite"), ("S_END", b"")]
    return lumps


def doom_title_music():
    return [("D_INTRO", b"mus"), ("D_INTROA", b"mus")]


def doom2_title_music():
    return [("D_DM2TTL", b"mus")]


def map_lumps(marker, size=8):
    """A map: its marker, then each lump of a binary map, size bytes each."""
    return [(marker, b"")] + [(name, b"m" * size) for name in BINARY_MAP]


def maps(markers):
    return [lump for marker in markers for lump in map_lumps(marker)]


def zipped(members, method=zipfile.ZIP_DEFLATED, comment=b"", zip64=False, compresslevel=None):
    """members: [(name, bytes)] -> a zip archive of them, as zipfile writes one."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", method, compresslevel=compresslevel) as z:
        for name, content in members:
            with z.open(name, "w", force_zip64=zip64) as f:
                f.write(content)
        z.comment = comment
    return out.getvalue()


def raw_zip(members):
    """A zip of stored members whose names are any bytes, with the UTF-8 flag
    set (zipfile cuts a name at its NUL)."""
    data, directory = b"", b""
    for name, content in members:
        crc = zlib.crc32(content)
        fields = (0x800, 0, 0, 0, crc, len(content), len(content), len(name))
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, *fields, 0, 0, 0, 0, 0, len(data)) + name
        data += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, *fields, 0) + name + content
    return data + directory + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members), len(directory),
                                          len(data), 0)


def declared_zip(name, content, declared, packed=None):
    """A zip of one deflated member whose directory declares `declared` bytes
    (far more than it holds, say), its deflate data padded to `packed` bytes:
    by default just enough to stay under the zip-bomb bound of 1,000 to 1, so
    that only its declared size tells it."""
    data = zlib.compressobj(9, zlib.DEFLATED, -15)
    data = data.compress(content) + data.flush()
    packed = max(packed or declared // 1000 + 2, len(data))
    data += b"\0" * (packed - len(data))
    crc = zlib.crc32(content)
    fields = (0x800, 8, 0, 0, crc, packed, declared, len(name))
    directory = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, *fields, 0, 0, 0, 0, 0, 0) + name
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, *fields, 0) + name + data
    return local + directory + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(directory), len(local), 0)
