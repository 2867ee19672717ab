"""A made-up store install for the --search tests of corvane-identify, on
Linux and under Wine: a Steam library holding DOOM + DOOM II as the 2024
re-release lays it out (the DOS files in base/ and its subfolders, the new
ones in rerelease/), with small crafted WADs that LIST names as IWADs and as
official add-ons (with "for"), other files a store puts beside them, and a
.kpf archive (a zip) with no WAD inside."""
import hashlib

from wad_builder import maps, wad, zipped

APP_ID = "2280"
GAME_FOLDER = "Ultimate Doom"


def episode(e, count=9):
    return ["E%dM%d" % (e, m) for m in range(1, count + 1)]


def numbered(first, last):
    return ["MAP%02d" % n for n in range(first, last + 1)]


def crafted(ident, tag, markers):
    """A small WAD of its own bytes: a lump named after the file, then maps."""
    return wad(ident, [(tag, tag.encode() * 3)] + maps(markers))


# Path under the game's folder: bytes, game, label, the game it needs (add-ons).
FILES = [
    ("base/DOOM.WAD", crafted(b"IWAD", "DOS", episode(1) + episode(2)), "The Ultimate Doom", "1.9", None),
    ("base/doom2/DOOM2.WAD", crafted(b"IWAD", "DOS2", numbered(1, 4)), "Doom II", "1.9", None),
    ("base/master/wads/ATTACK.WAD", crafted(b"PWAD", "ATTACK", ["MAP01"]), "Master Levels for Doom II",
     "Attack", "Doom II"),
    ("rerelease/DOOM.WAD", crafted(b"IWAD", "KEX", episode(1) + episode(5)), "The Ultimate Doom", "2024", None),
    ("rerelease/DOOM2.WAD", crafted(b"IWAD", "KEX2", numbered(1, 5)), "Doom II", "2024", None),
    ("rerelease/extras.wad", crafted(b"PWAD", "EXTRAS", []), "DOOM + DOOM II Extras", "2024", "Doom II"),
    ("rerelease/id1.wad", crafted(b"PWAD", "ID1", numbered(1, 3)), "Legacy of Rust", "1.3", "Doom II"),
    ("rerelease/nerve.wad", crafted(b"PWAD", "NERVE", numbered(1, 9)), "No Rest for the Living", "2024",
     "Doom II"),
    ("rerelease/sigil.wad", crafted(b"PWAD", "SIGIL", episode(5)), "SIGIL", "2024", "The Ultimate Doom"),
]


def kpf():
    """An archive of the engine's resources: a zip without a WAD."""
    return zipped([("graphics/title.png", b"\x89PNG\r\n\x1a\n" + b"\0" * 64),
                   ("shaders/main.glsl", b"void main() {}\n")])


# Beside them, nothing a player must check.
OTHER_FILES = [
    ("rerelease/DOOM_kex.kpf", kpf()),
    ("base/DOOM.EXE", b"MZ" + b"\0" * 62),
]

# A mod a player dropped in: a PWAD that no list names.
UNKNOWN = ("rerelease/mymod.wad", crafted(b"PWAD", "MYMOD", ["MAP01", "MAP02"]))


def hash_list():
    """The test list: each game of FILES with its versions, add-ons with "for"."""
    games = []
    for _, data, game, label, for_game in FILES:
        entry = next((g for g in games if g[0] == game), None)
        if entry is None:
            entry = (game, for_game, [])
            games.append(entry)
        entry[2].append((label, hashlib.md5(data).hexdigest(), len(data)))
    text = "[Main]\nnumsections=%d\n" % len(games)
    text += "".join("section%d=%s\n" % (n, g[0]) for n, g in enumerate(games))
    for game, for_game, versions in games:
        text += "[%s]\n" % game
        if for_game:
            text += "for=%s\n" % for_game
        text += "num=%d\n" % len(versions)
        for n, (label, md5, size) in enumerate(versions):
            text += "ver%d=%s\nhash%d=%s\nsize%d=%d\n" % (n, label, n, md5, n, size)
    return text


def expected_line(relative):
    """The description corvane-identify gives the crafted file."""
    for path, _, game, label, for_game in FILES:
        if path == relative:
            return "%s %s" % (game, label) + (" (add-on for %s)" % for_game if for_game else "")
    raise KeyError(relative)


def vdf_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def make_steam(write, library_text):
    """Writes, through write(relative path, bytes), a Steam root that is also
    its own library: config/libraryfolders.vdf naming library_text (the root
    as Steam writes it on that system), the app's manifest and its files."""
    write("config/libraryfolders.vdf", (
        '"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t%s\n\t\t"label"\t\t""\n'
        '\t\t"apps"\n\t\t{\n\t\t\t"%s"\t\t"1234"\n\t\t}\n\t}\n}\n' % (vdf_string(library_text), APP_ID)).encode())
    write("steamapps/appmanifest_%s.acf" % APP_ID, (
        '"AppState"\n{\n\t"appid"\t\t"%s"\n\t"name"\t\t"DOOM + DOOM II"\n\t"installdir"\t\t"%s"\n}\n'
        % (APP_ID, GAME_FOLDER)).encode())
    for path, data, *_ in FILES:
        write(game_path(path), data)
    for path, data in OTHER_FILES:
        write(game_path(path), data)


def game_path(relative):
    return "steamapps/common/%s/%s" % (GAME_FOLDER, relative)
