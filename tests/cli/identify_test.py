"""corvane-identify end to end: each case makes files in a fresh folder, runs
the built program with arguments, and checks its lines, its JSON and its exit
status. The same cases run the Linux program and, with --wine, the Windows
one under Wine (wine.sh runs it in the tests' own prefix). How the Windows
program differs is said once, by UnderWine below; a case about what only one
system has says which.

    identify_test.py [--wine WINE_SH] CORVANE_IDENTIFY BUNDLED_HASHES_INI REAL_IWADS_DIR
"""
import base64
import hashlib
import json
import os
import pty
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import store_install  # noqa: E402
from hostile_text import HOSTILE, hash_list, raw_control  # noqa: E402
from wad_builder import (declared_zip, doom_title_music, engine_start_lumps, maps, raw_zip, wad,  # noqa: E402
                         zipped)

WINE_SH = None
if sys.argv[1:2] == ["--wine"]:
    WINE_SH = os.path.abspath(sys.argv[2])
    del sys.argv[1:3]
PROGRAM, BUNDLED, REAL = (os.path.abspath(a) for a in sys.argv[1:4])
del sys.argv[1:4]
FREEDOOM2 = os.path.join(REAL, "freedoom2.wad")


class Native:
    """The Linux program, run as it is."""
    wine = False
    line_end = "\n"
    path_separator = ":"  # of DOOMWADPATH

    def command(self, program, args):
        return [program] + list(args)

    def path(self, path):
        """A path as the program takes it and shows it."""
        return path

    def text(self, out):
        """Standard output or error with its lines ending in \\n."""
        return out

    def start(self):
        """Before the first case."""

    def end(self):
        """After the last case."""


class UnderWine(Native):
    """The Windows program under Wine: paths are Windows paths (Wine maps the
    Linux root to drive Z:) and lines end in CR LF."""
    wine = True
    line_end = "\r\n"
    path_separator = ";"

    def command(self, program, args):
        return [WINE_SH, program] + list(args)

    def path(self, path):
        return ("Z:" if os.path.isabs(path) else "") + path.replace("/", "\\")

    def text(self, out):
        return out.replace(b"\r\n", b"\n") if isinstance(out, bytes) else out.replace("\r\n", "\n")

    def start(self):
        # One Wine for all the cases: starting it afresh for each run of the
        # program took most of the time.
        subprocess.run([WINE_SH, "--keep-server"], check=True, timeout=600)

    def end(self):
        subprocess.run([WINE_SH, "--end-server"], timeout=120)


RUN = UnderWine() if WINE_SH else Native()


def setUpModule():
    RUN.start()


def tearDownModule():
    RUN.end()
    for folder in SHARED:
        shutil.rmtree(folder, ignore_errors=True)


def unix_only(why):
    return unittest.skipIf(RUN.wine, "Unix only: " + why)


# The folder of the copies another user runs and reads.
SHARED = []


def as_other_user(user, command):
    """The command as another user runs it, with copies of the program and
    the bundled list in a folder anyone may enter: the clone they come from
    may be in a folder only its owner enters (as `mktemp -d` makes one)."""
    if not SHARED:
        SHARED.append(tempfile.mkdtemp(prefix="corvane-identify-shared-"))
        os.chmod(SHARED[0], 0o755)
    shared = []
    for arg in command:
        if arg in (PROGRAM, BUNDLED):
            copy = os.path.join(SHARED[0], os.path.basename(arg))
            if not os.path.exists(copy):
                shutil.copyfile(arg, copy)
                os.chmod(copy, 0o755)
            arg = copy
        shared.append(arg)
    return ["setpriv", "--reuid=" + user, "--regid=nogroup", "--clear-groups"] + shared


def run(args, program=None, user=None, **popen):
    """The program with these arguments, as RUN runs it; as another user
    where one is named (Unix)."""
    command = RUN.command(program or PROGRAM, args)
    if user:
        command = as_other_user(user, command)
    popen.setdefault("stdin", subprocess.DEVNULL)
    popen.setdefault("stdout", subprocess.PIPE)
    popen.setdefault("stderr", subprocess.PIPE)
    popen.setdefault("timeout", 300)
    return subprocess.run(command, **popen)


# A small list: the digests of three made-up WADs, one with its size.
DOOM = wad(b"IWAD", [])  # a WAD with no lumps
HERETIC = wad(b"PWAD", []) + b"heretic"
# Beyond ASCII, as a folder's name: reached through the wide command line and
# environment on Windows.
NON_ASCII = "Ελληνικά 中文"
LIST = """[Main]
numsections=2
section0=Doom
section1=Heretic
[Doom]
num=1
ver0=1.9
hash0=%s
size0=%d
[Heretic]
num=1
ver0=1.3
hash0=%s
""" % (hashlib.md5(DOOM).hexdigest(), len(DOOM), hashlib.md5(HERETIC).hexdigest())


MOD = wad(b"PWAD", maps(["MAP01", "MAP02"]))


class Identify(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="corvane-identify-")
        self.write("hashes.ini", LIST.encode())

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def run_it(self, *args, cwd=None, env=None, user=None):
        done = run(args, user=user, cwd=cwd or self.dir, env=dict(os.environ, **(env or {})))
        return (done.returncode, RUN.text(done.stdout.decode("utf-8", "surrogateescape")),
                RUN.text(done.stderr.decode()))

    def made_up_machine(self):
        """Variables for a --search that sees nothing of this machine's own
        places (Wine keeps its prefix in the home, which stays)."""
        machine = {"DOOMWADDIR": "", "DOOMWADPATH": ""}
        if not RUN.wine:
            machine.update(HOME=os.path.join(self.dir, "home"), XDG_DATA_HOME="", XDG_DATA_DIRS="",
                           CORVANE_SYSTEM_ROOT=os.path.join(self.dir, "system"))
        return machine

    def lines(self, out):
        """(status, description, path) of each text line."""
        rows = []
        for line in out.splitlines():
            status, rest = line[:9].strip(), line[11:]
            description, _, path = rest.rpartition("  ")
            rows.append((status, description.strip(), path))
        return rows

    def test_verdicts_and_exit_status(self):
        self.write("wads/doom.wad", DOOM)
        self.write("wads/heretic.wad", HERETIC)
        self.write("wads/mod.wad", MOD)
        self.write("wads/readme.txt", b"hello")
        self.write("wads/cut.wad", DOOM[:10])
        self.write("wads/engine.kpf", store_install.kpf())
        self.write("wads/zipped.zip", zipped([("DOOM.WAD", DOOM)]))
        self.write("mixed/mod.wad", MOD)
        self.write("mixed/%s/doom.wad" % NON_ASCII, DOOM)
        greek = os.path.join(self.dir, "mixed", NON_ASCII)
        cases = [
            # arguments, expected rows (status, start of description, path), exit status
            (["wads/doom.wad"], [("OK", "Doom 1.9", "wads/doom.wad")], 0),
            (["wads/doom.wad", "wads/heretic.wad"],
             [("OK", "Doom 1.9", "wads/doom.wad"), ("OK", "Heretic 1.3", "wads/heretic.wad")], 0),
            # Argument order, not name order.
            (["wads/heretic.wad", "wads/doom.wad"],
             [("OK", "Heretic 1.3", "wads/heretic.wad"), ("OK", "Doom 1.9", "wads/doom.wad")], 0),
            (["wads/mod.wad"], [("NOT VALID", "mod (PWAD) for Doom II", "wads/mod.wad")], 1),
            (["wads/readme.txt"], [("NOT A WAD", "not a WAD file", "wads/readme.txt")], 1),
            (["wads/cut.wad"], [("NOT VALID", "WAD (IWAD), damaged or cut short (10 of 12 bytes)",
                                 "wads/cut.wad")], 1),
            # A zip without a WAD (a .kpf), named: its line and verdict.
            (["wads/engine.kpf"], [("NOT VALID", "ZIP archive", "wads/engine.kpf")], 1),
            # A folder: its game files in path order; other files passed over,
            # and so is a zip without a WAD, but not one holding a WAD.
            (["wads"], [("NOT VALID", "WAD (IWAD), damaged", "wads/cut.wad"), ("OK", "Doom 1.9", "wads/doom.wad"),
                        ("OK", "Heretic 1.3", "wads/heretic.wad"), ("NOT VALID", "mod (PWAD)", "wads/mod.wad"),
                        ("NOT VALID", "ZIP archive: DOOM.WAD is Doom 1.9", "wads/zipped.zip")], 1),
            # The same file twice, by two paths: once.
            (["wads/doom.wad", "./wads/doom.wad"], [("OK", "Doom 1.9", "wads/doom.wad")], 0),
            (["wads/none.wad"], [], 2),
            (["wads/none.wad", "wads/doom.wad"], [("OK", "Doom 1.9", "wads/doom.wad")], 2),
            # A folder named beyond ASCII, by its whole path.
            ([greek], [("OK", "Doom 1.9", os.path.join(greek, "doom.wad"))], 0),
            # In path order: the folder named beyond ASCII after mod.wad.
            (["mixed"], [("NOT VALID", "mod (PWAD)", "mixed/mod.wad"),
                         ("OK", "Doom 1.9", "mixed/%s/doom.wad" % NON_ASCII)], 1),
            # Following links changes nothing in a tree without links.
            (["--follow", "mixed"], [("NOT VALID", "mod (PWAD)", "mixed/mod.wad"),
                                     ("OK", "Doom 1.9", "mixed/%s/doom.wad" % NON_ASCII)], 1),
            (["-L", "wads/mod.wad"], [("NOT VALID", "mod (PWAD) for Doom II", "wads/mod.wad")], 1),
            (["--frobnicate"], [], 2),
        ]
        for args, rows, status in cases:
            with self.subTest(args=args):
                code, out, err = self.run_it(*[RUN.path(a) for a in args])
                self.assertEqual(code, status, out + err)
                got = self.lines(out)
                self.assertEqual(len(got), len(rows), out)
                for (s, d, p), (gs, gd, gp) in zip(rows, got):
                    self.assertEqual((gs, gp), (s, RUN.path(p)), out)
                    self.assertTrue(gd.startswith(d), "%r does not start with %r" % (gd, d))
                if "wads/none.wad" in args:
                    self.assertIn(RUN.path("wads/none.wad") + ": No such file or directory", err)

    def test_a_release_appended_to_switched_or_damaged_is_named_on_its_line(self):
        """Doom 1.9 of the list (its size given) with bytes after it, with
        the other header word, with a lump count no WAD has."""
        files = [
            ("appended.wad", DOOM + b"\0" * 12, "WAD (IWAD), Doom 1.9 with 12 bytes appended"),
            ("switched.wad", b"PWAD" + DOOM[4:], "WAD (PWAD), Doom 1.9 with its header word switched to PWAD"),
            ("damaged.wad", DOOM[:4] + struct.pack("<i", -1) + DOOM[8:],
             "WAD (IWAD), damaged header, damaged copy of Doom 1.9"),
        ]
        for name, data, _ in files:
            self.write(name, data)
        code, out, err = self.run_it(*[RUN.path(name) for name, _, _ in files])
        self.assertEqual(code, 1, out + err)
        self.assertEqual([(s, d) for s, d, _ in self.lines(out)], [("NOT VALID", d) for _, _, d in files], out)
        code, out, err = self.run_it("--json", RUN.path("appended.wad"))
        self.assertIn("Doom 1.9 with 12 bytes appended; engines load it as it is.",
                      json.loads(out)[0]["diagnosis"], out)

    def test_known_add_on_is_ok_and_says_what_it_needs(self):
        nerve = wad(b"PWAD", [("NERVE", b"n" * 9)] + maps(["MAP01"]))
        twice = wad(b"PWAD", [("TWICE", b"t" * 9)] + maps(["MAP01"]))
        md5 = hashlib.md5
        self.write("addons.ini", ("[Main]\nnumsections=4\nsection0=Doom II\nsection1=No Rest for the Living\n"
                                  "section2=Master Levels\nsection3=Doom II Copy\n"
                                  "[Doom II]\nnum=1\nver0=1.9\nhash0=%s\n"
                                  "[No Rest for the Living]\nfor=Doom II\nnum=2\nver0=BFG Edition\nhash0=%s\n"
                                  "ver1=Twice\nhash1=%s\n[Master Levels]\nFOR=Doom II\nnum=1\nver0=2024\nhash0=%s\n"
                                  "[Doom II Copy]\nnum=1\nver0=Twice\nhash0=%s\n"
                                  % (md5(DOOM).hexdigest(), md5(nerve).hexdigest(), md5(twice).hexdigest(),
                                     md5(twice).hexdigest(), md5(twice).hexdigest())).encode())
        self.write("doom2.wad", DOOM)
        self.write("nerve.wad", nerve)
        self.write("twice.wad", twice)
        code, out, err = self.run_it("--list", "addons.ini", "doom2.wad", "nerve.wad", "twice.wad")
        self.assertEqual(code, 0, out + err)
        self.assertEqual(out.splitlines(), [
            "OK         Doom II 1.9                                   doom2.wad",
            "OK         No Rest for the Living BFG Edition (add-on for Doom II)  nerve.wad",
            # Several releases: each one described so.
            "OK         No Rest for the Living Twice (add-on for Doom II); Master Levels 2024 (add-on for Doom II); "
            "Doom II Copy Twice  twice.wad",
        ])
        # JSON: the game an add-on needs, null for a game's own IWAD and a mod;
        # a mod's game is the one it is for.
        self.write("mod.wad", MOD)
        code, out, _ = self.run_it("--list", "addons.ini", "--json", "doom2.wad", "nerve.wad", "mod.wad")
        self.assertEqual(code, 1)
        doc = json.loads(out)
        self.assertEqual([(o["game"], o["version"], o["for"]) for o in doc],
                         [("Doom II", "1.9", None), ("No Rest for the Living", "BFG Edition", "Doom II"),
                          ("Doom II", None, None)])
        # --digest is the same for an add-on as for any file.
        code, out, _ = self.run_it("--list", "addons.ini", "--digest", "nerve.wad")
        self.assertEqual((code, out), (0, "%s  nerve.wad\n" % md5(nerve).hexdigest()))

    def test_a_name_engines_take_for_another_game(self):
        # A Freedoom: Phase 1 of four episodes: what engines do with it under
        # each name, and the fields JSON gives it.
        base = engine_start_lumps() + doom_title_music() + [("FREEDOOM", b"f")]
        phase1 = wad(b"IWAD", base + maps(["E%dM%d" % (e, m) for e in range(1, 5) for m in range(1, 10)]))
        self.write("hashes.ini", ("[Main]\nnumsections=1\nsection0=Freedoom: Phase 1\n[Freedoom: Phase 1]\n"
                                  "num=1\nver0=0.12.1\nhash0=%s\nsize0=%d\n"
                                  % (hashlib.md5(phase1).hexdigest(), len(phase1))).encode())
        self.write("wads/DOOM2.WAD", phase1)
        self.write("wads/freedoom1.wad", phase1)
        self.write("wads/chex.wad", phase1 + b"extra")
        code, out, _ = self.run_it("wads")
        self.assertEqual(code, 1, out)
        rows = {re.split(r"[\\/]", path)[-1]: (status, description) for status, description, path in self.lines(out)}
        # A known release keeps its verdict: the name is what misleads.
        self.assertEqual(rows["DOOM2.WAD"],
                         ("OK", "Freedoom: Phase 1 0.12.1, named doom2.wad: Chocolate Doom and Crispy Doom go by "
                                "the name and will fail; name it freedoom1.wad"))
        self.assertEqual(rows["freedoom1.wad"], ("OK", "Freedoom: Phase 1 0.12.1"))
        self.assertEqual(rows["chex.wad"][0], "NOT VALID")
        self.assertIn(", named chex.wad: Chocolate Doom refuses it without chex.deh, and Crispy Doom and DSDA-Doom "
                      "take it for Chex Quest (its texts and level names); name it freedoom1.wad", rows["chex.wad"][1])
        code, out, _ = self.run_it("--json", "wads/DOOM2.WAD", "wads/freedoom1.wad")
        self.assertEqual(code, 0)
        renamed, own = json.loads(out)
        self.assertEqual((renamed["format"], renamed["kind"], renamed["family"], renamed["lumps"]),
                         (3, "IWAD", "Doom", len(base) + 36 * 11))
        self.assertEqual(renamed["maps"][:2], ["E1M1", "E1M2"])
        each = renamed["engines"].pop("each")
        self.assertEqual(renamed["engines"], {
            "game": "Freedoom: Phase 1", "refused": None, "fail": ["Chocolate Doom", "Crispy Doom"],
            "taken_for": "Doom II",
            "name_warning": "named doom2.wad: Chocolate Doom and Crispy Doom go by the name and will fail; "
                            "name it freedoom1.wad",
            "name_to_give": "freedoom1.wad", "later": []})
        # Each engine's word, by its own rules.
        self.assertEqual([(e["engine"], e["version"], e["outcome"], e["game"], e["taken_for"]) for e in each],
                         [("Chocolate Doom", "3.0.0", "refuses", None, "Doom II"),
                          ("Crispy Doom", "5.12.0", "refuses", None, "Doom II"),
                          ("DSDA-Doom", "0.25.6", "plays", "Freedoom: Phase 1", None)])
        self.assertEqual([e["why"] for e in each][:2], ["it has no D_DM2TTL lump, which it needs to start",
                                                        "it has no MAP01 lump, which it needs to start"])
        self.assertEqual((own["engines"]["fail"], own["engines"]["name_warning"]), ([], None))
        self.assertEqual({e["outcome"] for e in own["engines"]["each"]}, {"plays"})
        self.assertEqual((own["damage"], own["nearest"], own["bytes_appended"], own["header_switched"]),
                         (None, None, None, False))

    def test_json_gives_the_diagnosis_as_fields(self):
        self.write("mod.wad", MOD)
        self.write("cut.wad", wad(b"IWAD", maps(["MAP01"]))[:-20])
        self.write("nomaps.wad", wad(b"IWAD", [("PLAYPAL", b"p"), ("COLORMAP", b"c"), ("TITLEPIC", b"t")]))
        self.write("notes.txt", b"hello")
        code, out, _ = self.run_it("--json", "mod.wad", "cut.wad", "nomaps.wad", "notes.txt")
        self.assertEqual(code, 1)
        mod, cut, nomaps, text = json.loads(out)
        # A mod keeps the game it is for.
        self.assertEqual((mod["kind"], mod["game"], mod["maps"], mod["engines"]["refused"]),
                         ("PWAD", "Doom II", ["MAP01", "MAP02"],
                          "a mod, not a game: engines load it on top of its game's IWAD"))
        size = len(wad(b"IWAD", maps(["MAP01"])))
        self.assertEqual(cut["damage"], {"what": "directory", "bytes_present": size - 20, "bytes_needed": size})
        self.assertEqual(cut["engines"]["refused"], "damaged or cut short")
        self.assertEqual((nomaps["engines"]["refused"], nomaps["maps"]), ("no map of any game", []))
        self.assertIn("Engines will refuse it: no map of any game.", nomaps["diagnosis"])
        self.assertEqual([e["outcome"] for e in nomaps["engines"]["each"]], ["refuses"] * 3)
        self.assertEqual((text["kind"], text["maps"], text["damage"], text["engines"]["refused"]),
                         ("not a WAD file", None, None, "not a WAD file"))
        # A map's name is bytes: one that isn't UTF-8 keeps its place, with U+FFFD.
        self.write("latin.wad", wad(b"PWAD", maps([b"MY\xe9MAP"])))
        code, out, _ = self.run_it("--json", "latin.wad")
        self.assertEqual(json.loads(out)[0]["maps"], ["MY\ufffdMAP"])

    def test_all_digests_every_file_in_a_folder(self):
        self.write("wads/doom.wad", DOOM)
        self.write("wads/readme.txt", b"hello")
        code, out, _ = self.run_it("--all", "wads")
        self.assertEqual([r[0] for r in self.lines(out)], ["OK", "NOT A WAD"])
        self.assertEqual(code, 1)

    def test_usage_errors(self):
        for args, message in [([], "no files or folders given"), (["--frobnicate", "x"], "unknown option '--frobnicate'"),
                              (["--jobs=0", "x"], "option '--jobs' needs a number from 1 to 256, not '0'"),
                              (["--list"], "option '--list' needs a value"),
                              (["-l"], "option '-l' needs a value"),
                              (["-al"], "option '-l' needs a value"),
                              (["--li"], "option '--list' needs a value"),
                              (["--list="], "option '--list' needs a file"),
                              (["-sx", "x"], "unknown option '-x'"),
                              (["--frob=1", "x"], "unknown option '--frob=1'"),
                              (["--all=yes", "x"], "option '--all' doesn't allow an argument"),
                              (["--j=2", "x"], "option '--j=2' is ambiguous; possibilities: '--json' '--jobs'"),
                              (["--v"], "option '--v' is ambiguous; possibilities: '--verbose' '--version'"),
                              (["--frob", "--help"], "unknown option '--frob'")]:
            with self.subTest(args=args):
                code, out, err = self.run_it(*args)
                self.assertEqual(code, 2)
                self.assertEqual(out, "")
                self.assertEqual(err, "corvane-identify: %s\nTry 'corvane-identify --help' for more information.\n"
                                 % message)

    def test_options_cluster_abbreviate_and_keep_their_place(self):
        self.write("wads/doom.wad", DOOM)
        self.write("wads/readme.txt", b"hello")
        self.write("-a.wad", DOOM)
        # Each pair gives the same lines and status; the long form's lines are
        # checked once below, so that a pair can't agree on nothing.
        pairs = [(["-aj1", "wads"], ["--all", "--jobs=1", "wads"]),
                 (["-La", "wads"], ["--follow", "--all", "wads"]),
                 (["-lhashes.ini", "-j", "2", "wads"], ["--list", "hashes.ini", "--jobs", "2", "wads"]),
                 (["--li=hashes.ini", "--a", "--fol", "wads"], ["--list=hashes.ini", "--all", "--follow", "wads"]),
                 (["--di", "wads/doom.wad", "--", "-a.wad"], ["--digest", "wads/doom.wad", "--", "-a.wad"]),
                 (["wads/doom.wad", "--js"], ["--json", "wads/doom.wad"]),
                 (["--vers"], ["--version"]), (["--he"], ["--help"]), (["-hV"], ["--help"])]
        for short, full in pairs:
            with self.subTest(args=short):
                self.assertEqual(self.run_it(*short)[:2], self.run_it(*full)[:2])
        code, out, _ = self.run_it("--all", "wads")
        self.assertEqual((code, [r[0] for r in self.lines(out)]), (1, ["OK", "NOT A WAD"]))
        code, out, _ = self.run_it("--digest", "wads/doom.wad", "--", "-a.wad")
        self.assertEqual((code, [line.split("  ")[1] for line in out.splitlines()]), (0, ["wads/doom.wad", "-a.wad"]))
        # Paths keep their place among the options whatever POSIXLY_CORRECT says.
        code, out, _ = self.run_it("wads/doom.wad", "--digest", env={"POSIXLY_CORRECT": "1"})
        self.assertEqual((code, out), (0, "%s  wads/doom.wad\n" % hashlib.md5(DOOM).hexdigest()))
        self.write("mod.wad", MOD)
        digest = "%s  mod.wad\n" % hashlib.md5(MOD).hexdigest()
        self.assertEqual(self.run_it("-Lj1", "--di", "mod.wad")[:2], (1, digest))
        self.assertEqual(self.run_it("mod.wad", "--dig", env={"POSIXLY_CORRECT": "1"})[:2], (1, digest))

    def test_option_value_beyond_ascii(self):
        # After an abbreviated name; on Windows from the wide command line.
        self.write("%s lists/list.ini" % NON_ASCII, LIST.encode())
        self.write("%s/doom.wad" % NON_ASCII, DOOM)
        code, out, err = self.run_it("--li=" + RUN.path(os.path.join(self.dir, NON_ASCII + " lists", "list.ini")),
                                     "--js", RUN.path(NON_ASCII + "/doom.wad"))
        self.assertEqual((code, err), (0, ""))
        self.assertEqual([o["status"] for o in json.loads(out)], ["ok"])

    def test_help_and_version(self):
        code, out, _ = self.run_it("--help")
        self.assertEqual(code, 0)
        self.assertIn("Usage: corvane-identify", out)
        self.assertIn("-L, --follow", out)
        code, out, _ = self.run_it("--version")
        self.assertEqual((code, out), (0, "corvane-identify (Corvane) 2.2\n"))

    def test_path_starting_with_dash_after_double_dash(self):
        self.write("-n.wad", DOOM)
        code, out, _ = self.run_it("--", "-n.wad")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.lines(out), [("OK", "Doom 1.9", "-n.wad")])

    @unix_only("a file name with a line break")
    def test_name_with_a_line_break_stays_on_one_line(self):
        self.write("a\nb.wad", DOOM)
        code, out, _ = self.run_it("a\nb.wad")
        self.assertEqual(code, 0)
        self.assertEqual(out.count("\n"), 1, out)
        self.assertIn("a\\nb.wad", out)

    @unix_only("FIFOs, sockets and /dev/zero")
    def test_special_files_are_refused_without_hanging(self):
        fifo = os.path.join(self.dir, "fifo.wad")
        os.mkfifo(fifo)
        sock = socket.socket(socket.AF_UNIX)
        sock.bind(os.path.join(self.dir, "sock.wad"))
        try:
            for path in (fifo, os.path.join(self.dir, "sock.wad"), "/dev/zero"):
                with self.subTest(path=path):
                    code, out, err = self.run_it(path)
                    self.assertEqual(code, 2)
                    self.assertIn("not a regular file", err)
                    # In JSON, a record that says so.
                    code, out, err = self.run_it("--json", path)
                    self.assertEqual(code, 2)
                    self.assertEqual([(o["path"], o["status"], o["diagnosis"]) for o in json.loads(out)],
                                     [(path, "error", ["not a regular file"])])
            # In a folder they are passed over.
            self.write("doom.wad", DOOM)
            code, out, err = self.run_it(".")
            self.assertEqual(code, 0, out + err)
            self.assertEqual([r[2] for r in self.lines(out)], ["./doom.wad"])
        finally:
            sock.close()

    @unix_only("symbolic links")
    def test_link_loop_and_links_to_one_file(self):
        self.write("tree/doom.wad", DOOM)
        os.symlink("..", os.path.join(self.dir, "tree", "up"))
        os.symlink("doom.wad", os.path.join(self.dir, "tree", "again.wad"))
        # Links in the tree are not followed: the file itself.
        code, out, err = self.run_it("tree")
        self.assertEqual(code, 0, err)
        self.assertEqual(self.lines(out), [("OK", "Doom 1.9", "tree/doom.wad")])
        # Followed, the loop ends, and each name of the file is a line of its
        # own (engines go by the name), in sorted order.
        code, out, err = self.run_it("--follow", "tree", "--jobs=1")
        self.assertEqual((code, err), (0, working_list_note(self.dir)))
        self.assertEqual(self.lines(out), [("OK", "Doom 1.9", "tree/again.wad"), ("OK", "Doom 1.9", "tree/doom.wad")])

    @unix_only("symbolic links")
    def test_links_met_in_a_walk_are_followed_only_when_asked(self):
        self.write("tree/doom.wad", DOOM)
        self.write("outside/mod.wad", MOD)
        self.write("outside/deeper/heretic.wad", HERETIC)
        os.symlink(os.path.join(self.dir, "outside"), os.path.join(self.dir, "tree", "out"))
        os.symlink(os.path.join(self.dir, "outside", "mod.wad"), os.path.join(self.dir, "tree", "mod-link.wad"))
        os.symlink("/", os.path.join(self.dir, "tree", "root"))  # never /proc or /sys unless asked
        os.symlink("none", os.path.join(self.dir, "tree", "dangling.wad"))
        ok, mod, heretic = ("OK", "Doom 1.9"), ("NOT VALID", "mod (PWAD)"), ("OK", "Heretic 1.3")
        cases = [
            # arguments, expected (status, start of description, path)
            (["tree"], [ok + ("tree/doom.wad",)]),
            # Links named on the command line are followed; links inside them not.
            (["tree/out"], [heretic + ("tree/out/deeper/heretic.wad",), mod + ("tree/out/mod.wad",)]),
            (["tree/mod-link.wad"], [mod + ("tree/mod-link.wad",)]),
        ]
        # The same file under two names: a line for each.
        for option in ("-L", "--follow"):
            cases.append(([option, "tree/doom.wad", "tree/mod-link.wad", "tree/out"],
                          [ok + ("tree/doom.wad",), mod + ("tree/mod-link.wad",),
                           heretic + ("tree/out/deeper/heretic.wad",), mod + ("tree/out/mod.wad",)]))
        for args, rows in cases:
            with self.subTest(args=args):
                code, out, err = self.run_it(*args)
                self.assertEqual(err, working_list_note(self.dir))
                self.assertEqual(code, 0 if all(r[0] == "OK" for r in rows) else 1)
                got = self.lines(out)
                self.assertEqual([(s, p) for s, _, p in got], [(s, p) for s, _, p in rows], out)
                for (_, d, _), (_, gd, _) in zip(rows, got):
                    self.assertTrue(gd.startswith(d), gd)
        # Followed from the folder, the tree's links reach outside it; a
        # dangling link is no error. "root" is left out: it would walk /.
        os.remove(os.path.join(self.dir, "tree", "root"))
        code, out, err = self.run_it("--follow", "tree")
        self.assertEqual((code, err), (1, working_list_note(self.dir)))
        self.assertEqual([r[2] for r in self.lines(out)],
                         ["tree/doom.wad", "tree/mod-link.wad", "tree/out/deeper/heretic.wad", "tree/out/mod.wad"])

    @unix_only("file modes, as another user")
    def test_unreadable_file_is_an_error(self):
        path = self.write("secret.wad", DOOM)
        os.chmod(path, 0)
        user = "nobody" if os.geteuid() == 0 else None
        if user:
            os.chmod(self.dir, 0o755)
            os.chmod(os.path.join(self.dir, "hashes.ini"), 0o644)
        elif os.access(path, os.R_OK):
            self.skipTest("can read a file without permission")
        code, out, err = self.run_it("secret.wad", user=user)
        self.assertEqual(code, 2, out + err)
        self.assertIn("secret.wad: Permission denied", err)

    @unix_only("file modes, as another user")
    def test_a_hash_list_that_cannot_be_opened_says_why(self):
        self.write("wads/doom.wad", DOOM)
        locked = self.write("locked.ini", b"[Main]\nnumsections=0\n")
        os.chmod(locked, 0)
        user = "nobody" if os.geteuid() == 0 else None
        if user:
            os.chmod(self.dir, 0o755)
        elif os.access(locked, os.R_OK):
            self.skipTest("can read a file without permission")
        code, out, err = self.run_it("--list", "locked.ini", "wads", user=user)
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(err, "corvane-identify: locked.ini: can't open the hash list (Permission denied)\n")

    @unix_only("file modes, as another user")
    def test_what_the_walk_cannot_reach_is_an_error(self):
        """Run as another user, as root is let in everywhere; a folder it may
        list but not enter, and one it may not even list."""
        self.write("tree/doom.wad", DOOM)
        self.write("tree/locked/secret.wad", DOOM)
        user = "nobody" if os.geteuid() == 0 else None
        os.chmod(self.dir, 0o755)
        os.chmod(os.path.join(self.dir, "hashes.ini"), 0o644)
        locked = os.path.join(self.dir, "tree", "locked")
        cases = [
            # mode of tree/locked for the user that runs, what stderr says
            (0o744 if user else 0o644, "tree/locked/secret.wad: Permission denied"),
            (0o700 if user else 0o300, "tree/locked: Permission denied"),
        ]
        try:
            for mode, said in cases:
                with self.subTest(mode=oct(mode)):
                    os.chmod(locked, mode)
                    code, out, err = self.run_it("tree", user=user)
                    self.assertEqual(code, 2, out + err)
                    self.assertEqual(err, working_list_note(self.dir) + "corvane-identify: %s\n" % said)
                    self.assertEqual(self.lines(out), [("OK", "Doom 1.9", "tree/doom.wad")])
        finally:
            os.chmod(locked, 0o755)

    @unix_only("PATH_MAX and the folders the walk keeps open")
    def test_a_path_longer_than_path_max_is_read(self):
        """A chain of folders far deeper than the walk keeps open, with a
        branch whose own path is already past PATH_MAX."""
        name, levels, branch = "d" * 30, 220, 140
        top = os.open(self.dir, os.O_RDONLY)
        os.mkdir("tree", dir_fd=top)
        fd = os.open("tree", os.O_RDONLY, dir_fd=top)
        os.close(top)

        def put(name, data, at):
            f = os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=at)
            os.write(f, data)
            os.close(f)

        for level in range(levels):
            if level == branch:
                os.mkdir("zz", dir_fd=fd)
                zz = os.open("zz", os.O_RDONLY, dir_fd=fd)
                put("doom.wad", DOOM, zz)
                os.close(zz)
            os.mkdir(name, dir_fd=fd)
            deeper = os.open(name, os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = deeper
        put("mod.wad", MOD, fd)
        os.close(fd)
        deep = "tree/" + (name + "/") * levels + "mod.wad"
        side = "tree/" + (name + "/") * branch + "zz/doom.wad"
        self.assertGreater(len(side), os.pathconf(self.dir, "PC_PATH_MAX"))
        code, out, err = self.run_it("tree")
        self.assertEqual((code, err), (1, working_list_note(self.dir)))
        self.assertEqual([(r[0], r[2]) for r in self.lines(out)], [("NOT VALID", deep), ("OK", side)])
        # Named, as well as found.
        code, out, err = self.run_it(deep)
        self.assertEqual((code, err), (1, working_list_note(self.dir)))
        self.assertEqual([(r[0], r[2]) for r in self.lines(out)], [("NOT VALID", deep)])

    @unix_only("100,000 files, more than Wine walks in the test's time")
    def test_many_empty_files(self):
        tree = os.path.join(self.dir, "many")
        for n in range(100):
            sub = os.path.join(tree, "%02d" % n)
            os.makedirs(sub)
            for m in range(1000):
                open(os.path.join(sub, "%03d" % m), "wb").close()
        self.write("many/99/zz.wad", DOOM)
        code, out, err = self.run_it("many")
        self.assertEqual(code, 0, err)
        self.assertEqual(self.lines(out), [("OK", "Doom 1.9", "many/99/zz.wad")])

    def test_notes_go_under_the_line_on_a_terminal_and_into_json(self):
        old = wad(b"IWAD", [("OLD", b"o" * 9)])
        self.write("notes.ini", ("[Main]\nnumsections=1\nsection0=Doom II\n[Doom II]\nnum=3\n"
                                 "ver0=1.9\nhash0=%s\nrole0=reference\nnote0=The one servers expect.\n"
                                 "ver1=1.666\nhash1=%s\nrole1=outdated\nnote1=Patch it to 1.9 \x1b[2J now.\n"
                                 "ver2=1.8\nhash2=%s\nrole2=no such role\n"
                                 % (hashlib.md5(DOOM).hexdigest(), hashlib.md5(old).hexdigest(),
                                    hashlib.md5(MOD).hexdigest())).encode())
        self.write("a.wad", DOOM)
        self.write("b.wad", old)
        self.write("c.wad", MOD)
        self.write("d.wad", HERETIC)
        # Piped: one line a file, as scripts read it.
        code, out, _ = self.run_it("--list", "notes.ini", "a.wad", "b.wad", "c.wad")
        self.assertEqual(code, 0)
        self.assertEqual([d for _, d, _ in self.lines(out)], ["Doom II 1.9", "Doom II 1.666", "Doom II 1.8"])
        self.assertNotIn("Note", out)
        # JSON: the role and the note of the release, null where there is none.
        code, out, _ = self.run_it("--list", "notes.ini", "--json", "a.wad", "b.wad", "c.wad", "d.wad")
        self.assertEqual([(o["role"], o["note"]) for o in json.loads(out)],
                         [("reference", "The one servers expect."), ("outdated", "Patch it to 1.9 \x1b[2J now."),
                          (None, None), (None, None)])
        if RUN.wine:
            return
        # A terminal: the note to read under its file's line, shown safe; the
        # reference copy's note only confirms it and stays off.
        code, text = read_terminal([PROGRAM, "--list", "notes.ini", "a.wad", "b.wad", "c.wad"], cwd=self.dir,
                                   env=dict(os.environ, NO_COLOR="1"))
        self.assertEqual(code, 0)
        shown = [line for line in text.decode().replace("\r", "").split("\n") if line.strip()]
        self.assertEqual(len(shown), 4, shown)
        self.assertTrue(shown[0].startswith("OK         Doom II 1.9 "), shown)
        self.assertTrue(shown[1].startswith("OK         Doom II 1.666 "), shown)
        self.assertEqual(shown[2], " " * 11 + "Note: Patch it to 1.9 \\x1b[2J now.")
        self.assertTrue(shown[3].startswith("OK         Doom II 1.8 "), shown)

    def test_search_names_the_copy_for_demos_and_netgames(self):
        old, new = wad(b"IWAD", [("OLD", b"o" * 9)]), wad(b"IWAD", [("NEW", b"n" * 9)])
        self.write("notes.ini", ("[Main]\nnumsections=1\nsection0=Doom II\n[Doom II]\nnum=3\n"
                                 "ver0=1.9\nhash0=%s\nrole0=reference\nnote0=The one servers expect.\n"
                                 "ver1=1.666\nhash1=%s\nrole1=outdated\nnote1=Patch it to 1.9.\n"
                                 "ver2=2024\nhash2=%s\nrole2=re-release\nnote2=Demos desync on it.\n"
                                 % (hashlib.md5(DOOM).hexdigest(), hashlib.md5(old).hexdigest(),
                                    hashlib.md5(new).hexdigest())).encode())
        self.write("store/rerelease/doom2.wad", new)
        self.write("store/base/doom2.wad", DOOM)
        self.write("shelf/doom2.wad", old)
        self.write("shelf/new/doom2.wad", new)
        folder = lambda name: RUN.path(os.path.join(self.dir, name))
        # A player's installed IWADs would be files of no version this list knows.
        machine = self.made_up_machine()
        for places, line in (
                (["store/rerelease", "store/base"],
                 "Doom II: for demos and netgames use %s (1.9)" % folder("store/base/doom2.wad")),
                (["shelf", "shelf/new"],
                 "Doom II: none of these copies is the one for demos and netgames (1.9); 1.666: Patch it to 1.9.")):
            with self.subTest(places=places):
                code, out, err = self.run_it("--search", "--list", "notes.ini", env=dict(
                    machine, DOOMWADPATH=RUN.path_separator.join(folder(p) for p in places)))
                self.assertEqual(code, 0, err)
                self.assertIn("corvane-identify: " + line + "\n", err)
                # Standard output keeps one line a file.
                self.assertEqual(len([row for row in self.lines(out) if row[2].startswith(folder(""))]), 2, out)
        # A game in one version needs no choice; nor does a run without --search.
        code, out, err = self.run_it("--search", "--list", "notes.ini",
                                     env=dict(machine, DOOMWADPATH=folder("store/base")))
        self.assertNotIn("Doom II:", err)
        code, out, err = self.run_it("--list", "notes.ini", "store")
        self.assertNotIn("Doom II:", err)
        # One file that is two versions of one digest is still one copy.
        self.write("shared.ini", ("[Main]\nnumsections=1\nsection0=Doom II\n[Doom II]\nnum=2\n"
                                  "ver0=1.9\nhash0=%s\nrole0=reference\nnote0=The one servers expect.\n"
                                  "ver1=1.9 CD\nhash1=%s\n" % ((hashlib.md5(DOOM).hexdigest(),) * 2)).encode())
        code, out, err = self.run_it("--search", "--list", "shared.ini",
                                     env=dict(machine, DOOMWADPATH=folder("store/base")))
        self.assertEqual(code, 0, err)
        self.assertEqual([row[1] for row in self.lines(out) if row[2].startswith(folder(""))],
                         ["Doom II 1.9; Doom II 1.9 CD"], out)
        self.assertNotIn("Doom II:", err)

    def test_json_parses_and_holds_every_field(self):
        self.write("%s/doom.wad" % NON_ASCII, DOOM)
        self.write("mod.wad", MOD)
        greek = RUN.path(NON_ASCII + "/doom.wad")
        code, out, err = self.run_it("--json", greek, "mod.wad")
        self.assertEqual(code, 1)
        self.assertEqual(err, working_list_note(self.dir))
        doc = json.loads(out)
        self.assertEqual([o["status"] for o in doc], ["ok", "not_valid"])
        doom = doc[0]
        self.assertEqual(doom["path"], greek)
        self.assertEqual(doom["md5"], hashlib.md5(DOOM).hexdigest())
        self.assertEqual(doom["sha1"], hashlib.sha1(DOOM).hexdigest())
        self.assertEqual(doom["crc32"], "%08x" % __import__("zlib").crc32(DOOM))
        self.assertEqual((doom["game"], doom["version"], doom["size"]), ("Doom", "1.9", len(DOOM)))
        self.assertEqual(doom["diagnosis"], [])
        self.assertNotIn("path_base64", doom)
        self.assertIn("Maps: MAP01, MAP02 (2 maps).", doc[1]["diagnosis"])
        # A file named that isn't there is a record of its own, as one that
        # can't be read is; the error is on standard error too.
        code, out, err = self.run_it("--json", "--", "none.wad")
        self.assertEqual(code, 2)
        self.assertIn("none.wad: ", err)
        [missing] = json.loads(out)
        self.assertEqual((missing["path"], missing["status"], missing["md5"], missing["size"], len(missing["diagnosis"])),
                         ("none.wad", "error", None, None, 1))
        # Nothing at all is still a document.
        os.mkdir(os.path.join(self.dir, "empty-folder"))
        code, out, _ = self.run_it("--json", "--all", "empty-folder")
        self.assertEqual(json.loads(out), [])
        code, out, _ = self.run_it("--digest", "mod.wad")
        self.assertEqual(out, "%s  mod.wad\n" % hashlib.md5(MOD).hexdigest())

    @unix_only("a file name that isn't text")
    def test_json_gives_a_name_that_isnt_utf8_as_its_bytes(self):
        self.write("mod.wad", MOD)
        bad = os.fsencode(self.dir) + b"/bad\xff name.wad"
        with open(bad, "wb") as f:
            f.write(MOD)
        code, out, err = self.run_it("--json", "mod.wad", os.fsdecode(bad))
        self.assertEqual(code, 1)
        # The argument is ours, bytes as given: nothing warns that it isn't text.
        self.assertEqual(err, working_list_note(self.dir))
        doc = json.loads(out)
        self.assertEqual([o["status"] for o in doc], ["not_valid", "not_valid"])
        # A name that isn't UTF-8: readable text, and the exact bytes beside it.
        self.assertEqual(doc[1]["path"], os.fsdecode(bad).replace("\udcff", "\ufffd"))
        self.assertEqual(base64.b64decode(doc[1]["path_base64"]), bad)
        self.assertNotIn("path_base64", doc[0])

    def test_search_takes_doomwadpath_and_doomwaddir_beyond_ascii(self):
        # On Windows the program takes its environment as wide text (from
        # UTF-8, under Wine).
        self.write("%s/doom.wad" % NON_ASCII, DOOM)
        folder = RUN.path(os.path.join(self.dir, NON_ASCII))
        cases = [
            {"DOOMWADPATH": RUN.path(os.path.join(self.dir, "none")) + RUN.path_separator + folder},
            {"DOOMWADDIR": folder},
        ]
        made_up = self.made_up_machine()
        for variables in cases:
            with self.subTest(variables=list(variables)):
                code, out, err = self.run_it("--search", "--json", "--list", "hashes.ini",
                                             env=dict(made_up, **variables, LC_ALL="C.UTF-8"))
                found = [o["path"] for o in json.loads(out) if o["path"].startswith(RUN.path(self.dir))]
                self.assertEqual(found, [RUN.path(os.path.join(self.dir, NON_ASCII, "doom.wad"))], err)
                self.assertEqual(code, 0, err)

    def test_zip_bomb_member_is_named_not_inflated_in_every_mode(self):
        # 1 MiB of zeros deflates about 1,030 to 1: over the bound.
        self.write("bomb.zip", zipped([("DOOM2.WAD", bytes(1 << 20)), ("DOOM.WAD", DOOM)], compresslevel=9))
        bomb = "DOOM2.WAD (1,048,576 bytes) can't be checked: it would inflate to over 1,000 times its " \
               "packed size, as a zip bomb does; by its first bytes: not a WAD file."
        for args in ([], ["--all"], ["--digest"], ["--json"]):
            with self.subTest(args=args):
                code, out, err = self.run_it(*args, "bomb.zip")
                self.assertEqual((code, err), (1, working_list_note(self.dir)))
                if args == ["--json"]:
                    diagnosis = json.loads(out)[0]["diagnosis"]
                    self.assertIn(bomb, diagnosis)
                    self.assertIn("DOOM.WAD (12 bytes) is Doom 1.9.", diagnosis)
                else:
                    self.assertEqual(len(out.splitlines()), 1, out)
                if args == []:
                    self.assertIn("ZIP archive: DOOM2.WAD not checked: a zip bomb; DOOM.WAD is Doom 1.9", out)

    def test_zip_member_larger_than_any_release_is_inflated_only_with_all(self):
        """The largest release known is 625,140,164 bytes: a member declared
        over that and a quarter isn't inflated (its header is read), unless
        --all asks; one declared just under is. Each holds a small WAD, so
        inflated it ends short at once."""
        limit = 625140164 + 625140164 // 4
        for declared, all_, said in [
                (limit + 1, False, "can't be checked: larger than any known release (over 781,425,205 bytes); "
                                   "by its first bytes: IWAD, 0 lumps."),
                (limit + 1, True, "can't be checked: damaged (the data ends short: 12 of 781425206 bytes)."),
                (limit, False, "can't be checked: damaged (the data ends short: 12 of 781425205 bytes).")]:
            with self.subTest(declared=declared, all=all_):
                self.write("big.zip", declared_zip(b"DOOM2.WAD", DOOM, declared))
                code, out, err = self.run_it(*(["--all"] if all_ else []), "--json", "big.zip")
                self.assertEqual((code, err), (1, working_list_note(self.dir)))
                self.assertIn("DOOM2.WAD (%s bytes) %s" % (format(declared, ","), said), json.loads(out)[0]["diagnosis"])

    @unix_only("md5sum -c, and a backslash in a file name")
    def test_digest_lines_pass_md5sum_check(self):
        self.write("doom.wad", DOOM)
        self.write("back\\slash.wad", MOD)
        self.write("readme.txt", b"named, so digested")
        code, out, _ = self.run_it("--digest", "doom.wad", "back\\slash.wad", "readme.txt")
        self.assertEqual(code, 1)
        self.assertEqual(len(out.splitlines()), 3)
        check = subprocess.run(["md5sum", "-c", "-"], input=out.encode(), cwd=self.dir,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(check.returncode, 0, check.stdout.decode())

    def test_list_option_and_default_lookup(self):
        self.write("wads/doom.wad", DOOM)
        elsewhere = tempfile.mkdtemp()
        try:
            code, _, err = self.run_it(RUN.path(os.path.join(self.dir, "wads")), cwd=elsewhere)
            self.assertEqual(code, 2)
            self.assertIn("hashes.ini: no hash list there", err)
            code, out, _ = self.run_it("--list", RUN.path(os.path.join(self.dir, "hashes.ini")),
                                       RUN.path(os.path.join(self.dir, "wads")), cwd=elsewhere)
            self.assertEqual(code, 0, out)
            # A list that can't be used: the window's message, after its path.
            for content, message in [(b"[Other]\n", "Error: Section [Main] does not exist!"),
                                     (b"[Main]\nnumsections=0\n", "Error: No game sections exist or numsections is 0"),
                                     (b"[Main]\nnumsections=-3\n",
                                      "Error: numsections is -3; it must be between 1 and 1000000"),
                                     # Not UTF-8 after its mark: the toolkit's own words aren't shown.
                                     (b"\xEF\xBB\xBF[Main]\nnumsections=1\nsection0=D\xE9j\xE0\n",
                                      "Error: Section [Main] does not exist!")]:
                with self.subTest(list=content):
                    broken = RUN.path(self.write("broken.ini", content))
                    code, out, err = self.run_it("--list=" + broken, "wads")
                    self.assertEqual((code, out), (2, ""))
                    self.assertEqual(err, "corvane-identify: %s: %s\n" % (broken, message))
        finally:
            shutil.rmtree(elsewhere)

    def big_sparse(self, name, gib=1):
        """A file of a few GiB that takes seconds to digest and nothing on disk."""
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(b"PWAD")
            f.truncate(gib << 30)
        return path

    @unix_only("timed from the program's start, which Wine delays")
    def test_file_that_vanishes_mid_run_gets_its_error(self):
        self.big_sparse("a.wad")
        self.write("b.wad", DOOM)
        proc = subprocess.Popen([PROGRAM, "--jobs=1", "a.wad", "b.wad"], cwd=self.dir, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        import time
        time.sleep(0.5)  # the files are listed; a.wad is being read
        os.remove(os.path.join(self.dir, "b.wad"))
        out, err = proc.communicate(timeout=300)
        self.assertEqual(proc.returncode, 2, out + err)
        self.assertIn(b"b.wad: No such file or directory", err)
        # Its line says so too, in the place of its verdict.
        self.assertEqual([(r[0], r[2]) for r in self.lines(out.decode())], [("NOT VALID", "a.wad"), ("ERROR", "b.wad")])

    def test_folders_without_game_files_say_so_on_stderr(self):
        """Standard output stays what a script reads: nothing, or an empty
        JSON array; the closing line is on standard error."""
        self.write("a/readme.txt", b"no game here")
        self.write("b/sub/notes.txt", b"nor here")
        os.makedirs(os.path.join(self.dir, "empty"))
        for args, said, out_wanted in [
                (["a"], "no game files in a", ""),
                (["--json", "a"], "no game files in a", "[]\n"),
                (["--digest", "a", "b", "empty"], "no game files in the 3 folders given", ""),
                (["--all", "empty"], "no game files in empty", "")]:
            with self.subTest(args=args):
                code, out, err = self.run_it(*args)
                self.assertEqual((code, out), (0, out_wanted))
                self.assertEqual(err, working_list_note(self.dir) + "corvane-identify: %s\n" % said)
        # Some file listed, or a folder that couldn't be read: no such line.
        self.write("b/doom.wad", DOOM)
        code, out, err = self.run_it("a", "b")
        self.assertEqual((code, err), (0, working_list_note(self.dir)))
        code, out, err = self.run_it("a", "missing")
        self.assertEqual(code, 2)
        self.assertNotIn("no game files", err)

    @unix_only("an open() preloaded that removes the file it opens")
    def test_files_removed_during_a_walk_are_passed_over(self):
        """Files of a folder removed after the walk listed them, each as its
        turn comes (the hook removes it as the program opens it): no line and
        no error, in each format and with --all, as if the folder had been
        listed after. A file named that is gone stays an error."""
        hook = os.environ.get("CORVANE_VANISH_ON_OPEN", "")
        if not os.path.exists(hook):
            self.skipTest("the preloaded hook isn't built")
        # A sanitizer build wants its runtime first of all libraries; the hook
        # only wraps open(), which the runtime leaves alone.
        env = {"LD_PRELOAD": hook,
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}

        def scene():
            self.write("tree/doom.wad", DOOM)
            for n in range(20):
                self.write("tree/d%02d.gone.wad" % n, MOD)
                self.write("tree/notes%02d.gone.wad" % n, b"text, never a WAD")
            self.write("named.gone.wad", DOOM)

        for args in ([], ["--all"], ["--json"], ["--digest"]):
            with self.subTest(args=args):
                scene()
                code, out, err = self.run_it(*args, "tree", env=env)
                self.assertEqual((code, err), (0, working_list_note(self.dir)))
                self.assertFalse(os.path.exists(os.path.join(self.dir, "tree", "d00.gone.wad")), "the hook ran")
                if "--json" in args:
                    self.assertEqual([f["path"] for f in json.loads(out)], ["tree/doom.wad"])
                elif "--digest" in args:
                    self.assertEqual(out, "%s  tree/doom.wad\n" % hashlib.md5(DOOM).hexdigest())
                else:
                    self.assertEqual(self.lines(out), [("OK", "Doom 1.9", "tree/doom.wad")])
        scene()
        code, out, err = self.run_it("tree", "named.gone.wad", env=env)
        self.assertEqual(code, 2, out + err)
        self.assertEqual(err, working_list_note(self.dir) + "corvane-identify: named.gone.wad: No such file or directory\n")
        self.assertEqual([(r[0], r[2]) for r in self.lines(out)], [("OK", "tree/doom.wad"), ("ERROR", "named.gone.wad")])

    @unix_only("a FIFO")
    def test_fifo_put_where_a_listed_file_was_is_refused(self):
        self.write("dir/b.wad", DOOM)
        self.big_sparse("dir/a.wad")
        proc = subprocess.Popen([PROGRAM, "--jobs=1", "dir"], cwd=self.dir, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        import time
        time.sleep(0.5)  # the folder is walked; a.wad is being read
        os.remove(os.path.join(self.dir, "dir", "b.wad"))
        os.mkfifo(os.path.join(self.dir, "dir", "b.wad"))
        try:
            out, err = proc.communicate(timeout=120)
        finally:
            proc.kill()
        self.assertEqual((proc.returncode, err), (2, working_list_note(self.dir).encode() + b"corvane-identify: dir/b.wad: not a regular file\n"))
        self.assertEqual([(r[0], r[2]) for r in self.lines(out.decode())],
                         [("NOT VALID", "dir/a.wad"), ("ERROR", "dir/b.wad")])

    @unix_only("the process's peak memory from wait4")
    def test_results_behind_a_slow_file_wait_in_a_bounded_window(self):
        """Lines keep the order of the arguments, so the results of 20,000
        files behind a slow one wait; they may not all be held at once. The
        peak memory with the slow file first is held to that with it last."""
        lumps = 250  # a result drops the directory it was judged by, and keeps about 1.5 KB
        small = wad(b"PWAD", [(b"L%07d" % n, b"") for n in range(lumps)], directory_first=True)
        os.makedirs(os.path.join(self.dir, "small"))
        for n in range(20000):
            with open(os.path.join(self.dir, "small", "%05d.wad" % n), "wb") as f:
                f.write(small)
        self.big_sparse("slow.wad")
        peak = {}
        for order in (("small", "slow.wad"), ("slow.wad", "small")):
            proc = subprocess.Popen([PROGRAM, "--jobs=2"] + list(order), cwd=self.dir, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE)
            err = proc.stderr.read()
            proc.stderr.close()
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
            self.assertEqual((proc.returncode, err), (1, working_list_note(self.dir).encode()))
            peak[order[0]] = usage.ru_maxrss
        # Held all at once, the 20,000 results would more than treble the peak.
        self.assertLess(peak["slow.wad"], 2 * peak["small"], peak)

    @unix_only("a pseudo-terminal")
    def test_progress_only_on_a_terminal(self):
        self.big_sparse("a.wad")
        import pty
        leader, follower = pty.openpty()
        proc = subprocess.Popen([PROGRAM, "--jobs=1", "a.wad"], cwd=self.dir, stdout=subprocess.DEVNULL,
                                stderr=follower)
        os.close(follower)
        text = b""
        while True:
            try:
                chunk = os.read(leader, 65536)
            except OSError:
                break
            if not chunk:
                break
            text += chunk
        proc.wait(timeout=300)
        os.close(leader)
        self.assertIn(b"0/1 files, ", text)
        self.assertIn(b" MB/s", text)
        self.assertTrue(text.endswith(b"\r\x1b[K"), text[-40:])  # the line is cleared at the end
        # On a pipe, nothing but the note of the list used.
        _, _, err = self.run_it("--jobs=1", "a.wad")
        self.assertEqual(err, working_list_note(self.dir))

    @unix_only("a pseudo-terminal")
    def test_colour_only_on_a_terminal_and_never_with_no_color(self):
        self.write("doom.wad", DOOM)
        # A pipe: no colour.
        _, out, _ = self.run_it("doom.wad")
        self.assertNotIn("\033[", out)
        import pty
        for env, coloured in (({}, True), ({"NO_COLOR": "1"}, False)):
            leader, follower = pty.openpty()
            subprocess.run([PROGRAM, "doom.wad"], cwd=self.dir, stdout=follower, stderr=follower,
                           env=dict(os.environ, **env), timeout=60)
            os.close(follower)
            text = os.read(leader, 65536).decode()
            os.close(leader)
            self.assertEqual("\033[" in text, coloured, repr(text))


def working_list_note(folder):
    return "corvane-identify: using the hash list in the working directory: %s\n" % RUN.path(os.path.join(
        os.path.realpath(folder), "hashes.ini"))


def read_terminal(command, **popen):
    """Runs the command with its output on a pseudo-terminal; its exit status
    and every byte that reached the terminal."""
    leader, follower = pty.openpty()
    proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=follower, stderr=follower, **popen)
    os.close(follower)
    text = b""
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:  # the last writer is gone
            break
        if not chunk:
            break
        text += chunk
    os.close(leader)
    return proc.wait(timeout=120), text


# The program's own colour, at the start of a verdict line on a terminal.
OWN_COLOUR = re.compile(rb"(?m)^\x1b\[(?:1;3[123]|2)m(OK|NOT VALID|NOT A WAD|ERROR)( *)\x1b\[0m")


class HostileText(unittest.TestCase):
    """Nothing that comes from a file or the system reaches the terminal as
    it is: each kind of control sequence, in each place a text from outside
    is shown, arrives as an escape, on a pseudo-terminal as a user sees it."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="corvane-identify-hostile-")
        os.chmod(self.dir, 0o755)  # the runs as another user read it
        self.user = "nobody" if os.geteuid() == 0 else None

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def as_user(self, command):
        return as_other_user(self.user, command) if self.user else command

    def assert_shows_nothing_raw(self, text, what):
        """Apart from the program's own colour, the bytes are UTF-8 holding no
        control character but the line ends."""
        found = raw_control(OWN_COLOUR.sub(rb"\1\2", text))
        self.assertIsNone(found, "%s: %r" % (what, text))

    def scene(self, text):
        """The files of one case, in a folder of its own: a list naming the
        text, a known file named with it, a zip member named with it, an
        unreadable file and a missing one named with it."""
        folder = os.path.join(os.fsencode(self.dir), b"case")
        os.makedirs(folder)
        in_name = b"\x00" not in text  # no file name or argument holds a NUL
        # Group names can't hold a line break; a label can, as an escape.
        game = text if not re.search(b"[\r\n\x00]", text) else b"Game"
        label = b"v" + text if b"\x00" not in text else b"v"

        with open(os.path.join(folder, b"hashes.ini"), "wb") as f:
            f.write(hash_list(game, label, hashlib.md5(DOOM).hexdigest()))
        names = {"zip": b"z.zip", "known": b"k" + (text if in_name else b"") + b".wad",
                 "unreadable": b"u" + (text if in_name else b"") + b".wad",
                 "missing": b"m" + (text if in_name else b"") + b".wad"}
        for key, content in (("zip", raw_zip([(text + b".wad", b"PWAD")])), ("known", DOOM), ("unreadable", DOOM)):
            with open(os.path.join(folder, names[key]), "wb") as f:
                f.write(content)
        os.chmod(os.path.join(folder, names["unreadable"]), 0)
        return folder, names, in_name, game, label

    @unix_only("a pseudo-terminal, names with C0 controls, another user")
    def test_every_kind_of_control_sequence_in_every_place_is_escaped(self):
        for what, text, shown, decoded in HOSTILE:
            with self.subTest(what=what):
                folder, names, in_name, game, label = self.scene(text)
                try:
                    args = [names["zip"], names["known"], names["unreadable"], names["missing"]]
                    code, out = read_terminal(self.as_user([PROGRAM, "--list=hashes.ini"] + args), cwd=folder)
                    self.assertEqual(code, 2, out)  # the unreadable and the missing file
                    self.assert_shows_nothing_raw(out, what)
                    # Each text is there whole, as its escape.
                    zip_line = b"ZIP archive: " + decoded.get("zip", shown) + b".wad unknown"
                    self.assertIn(zip_line, out)
                    game_shown = decoded.get("list", shown) if game == text else game
                    label_shown = b"v" + decoded.get("list", shown) if label != b"v" else b"v"
                    self.assertIn(b"OK", out)
                    self.assertIn(game_shown + b" " + label_shown, out)
                    if in_name:
                        self.assertIn(b"k" + shown + b".wad\r\n", out)
                        self.assertIn(b"corvane-identify: m" + shown + b".wad: No such file or directory", out)
                        if self.user or not os.access(os.path.join(folder, names["unreadable"]), os.R_OK):
                            self.assertIn(b"corvane-identify: u" + shown + b".wad: Permission denied", out)
                    # JSON carries the exact texts, with controls as \u escapes.
                    done = subprocess.run(self.as_user([PROGRAM, "--json", "--list=hashes.ini", names["zip"],
                                                        names["known"]]), cwd=folder, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE, timeout=120)
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIsNone(raw_control(done.stdout), done.stdout)
                    zipped, known = json.loads(done.stdout)
                    member = (text + b".wad").decode("utf-8", "strict") if "zip" not in decoded else \
                        (text + b".wad").decode("cp437")
                    self.assertTrue(zipped["diagnosis"][1].startswith(member + " (4 bytes)"), zipped)
                    listed = (lambda b: b.decode("latin-1") if "list" in decoded else b.decode("utf-8"))
                    self.assertEqual((known["game"], known["version"]), (listed(game), listed(label)))
                finally:
                    shutil.rmtree(folder)

    def test_every_kind_in_names_windows_allows_is_escaped(self):
        """The Windows console takes escape sequences too. Windows names can't
        hold C0 controls, so paths carry only C1 and bidirectional controls;
        arguments, zip members and the list carry every kind."""
        for what, text, shown, decoded in HOSTILE:
            with self.subTest(what=what):
                folder = tempfile.mkdtemp(prefix="corvane-identify-hostile-")
                try:
                    game = text if b"\r" not in text and b"\x00" not in text else b"Game"
                    label = b"v" + text if b"\x00" not in text else b"v"
                    named = b"k" + (text if re.fullmatch(rb"[^\x00-\x1f\\]*", text) and
                                    "list" not in decoded else b"") + b".wad"
                    for name, content in ((b"hashes.ini", hash_list(game, label, hashlib.md5(DOOM).hexdigest())),
                                          (b"z.zip", raw_zip([(text + b".wad", b"PWAD")])), (named, DOOM)):
                        with open(os.path.join(os.fsencode(folder), name), "wb") as f:
                            f.write(content)
                    args = ["z.zip", named.decode(), "m%s.wad" % text.decode("utf-8", "replace").replace("\x00", "")]
                    done = run(["--list=hashes.ini"] + args, cwd=folder, timeout=120)
                    self.assertEqual(done.returncode, 2, done.stdout + done.stderr)  # the missing file
                    for stream in (done.stdout, done.stderr):
                        self.assertIsNone(raw_control(stream), "%s: %r" % (what, stream))
                    out = done.stdout
                    self.assertIn(b"ZIP archive: " + decoded.get("zip", shown) + b".wad unknown", out)
                    game_shown = decoded.get("list", shown) if game == text else game
                    label_shown = b"v" + decoded.get("list", shown) if label != b"v" else b"v"
                    self.assertIn(game_shown + b" " + label_shown, out)
                    if named != b"k.wad":
                        self.assertIn(b"k" + shown + b".wad" + RUN.line_end.encode(), out)
                finally:
                    shutil.rmtree(folder)

    @unix_only("Steam found in the home folder")
    def test_steam_places_in_verbose_are_escaped(self):
        installdir = "Doom\x1b]0;steam\x07\u202e".encode()
        for what, text, shown, decoded in HOSTILE:
            if b"\x00" in text:
                continue  # no folder is named with a NUL
            with self.subTest(what=what):
                home = os.path.join(os.fsencode(self.dir), b"home")
                steam = os.path.join(home, b".local/share/Steam")
                library = os.path.join(home, b"lib" + text)
                try:
                    for path, content in (
                            (os.path.join(steam, b"config/libraryfolders.vdf"),
                             b'"libraryfolders" { "0" { "path" "%s" } "1" { "path" "%s" } }' % (
                                 steam, library.replace(b"\\", b"\\\\"))),
                            (os.path.join(library, b"steamapps/appmanifest_2280.acf"),
                             b'"AppState" { "appid" "2280" "installdir" "%s" }' % installdir),
                            (os.path.join(library, b"steamapps/common", installdir, b"base/readme.txt"), b"-")):
                        os.makedirs(os.path.dirname(path), exist_ok=True)
                        with open(path, "wb") as f:
                            f.write(content)
                    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, b"none"),
                               XDG_DATA_DIRS=os.path.join(home, b"none"), DOOMWADPATH="", DOOMWADDIR="",
                               CORVANE_SYSTEM_ROOT=os.path.join(home, b"none"))
                    code, out = read_terminal(self.as_user([PROGRAM, "--search", "--verbose", "--list", BUNDLED]),
                                              cwd=self.dir, env=env)
                    self.assert_shows_nothing_raw(out, what)
                    if "list" not in decoded:  # a Steam file that isn't UTF-8 names another folder
                        self.assertIn(rb": looking in Steam library: Doom\x1b]0;steam\x07\u202e (~/lib" + shown +
                                      rb"/steamapps/common/Doom\x1b]0;steam\x07\u202e/base)", out)
                finally:
                    shutil.rmtree(home)


class FailedOutput(unittest.TestCase):
    """Output that can't be written ends in a message and exit status 2, as
    coreutils' programs end; a reader that goes away ends the run."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="corvane-identify-output-")
        with open(os.path.join(self.dir, "hashes.ini"), "w") as f:
            f.write(LIST)
        with open(os.path.join(self.dir, "doom.wad"), "wb") as f:
            f.write(DOOM)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_a_full_disk_is_an_error(self):
        said = "corvane-identify: write error: No space left on device"
        for args in (["doom.wad"], ["--json", "doom.wad"], ["--digest", "doom.wad"], ["--json", "none.wad"],
                     ["--version"], ["--help"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                done = run(["--list=hashes.ini"] + args, cwd=self.dir, stdout=full, timeout=120)
                self.assertEqual(done.returncode, 2, done.stderr)
                # The Windows program gives no reason after --version and --help.
                self.assertEqual(RUN.text(done.stderr.decode()).splitlines()[-1],
                                 said if not RUN.wine or args[0] not in ("--version", "--help")
                                 else "corvane-identify: write error")

    def many(self, count):
        os.makedirs(os.path.join(self.dir, "many"))
        for n in range(count):
            with open(os.path.join(self.dir, "many", "%05d.wad" % n), "wb") as f:
                f.write(DOOM + b"%d" % n)

    @unix_only("SIGPIPE")
    def test_a_reader_that_goes_away_ends_the_run(self):
        self.many(3000)
        for ignored in (False, True):
            for args in (["--digest", "many"], ["many"]):
                with self.subTest(args=args, sigpipe_ignored=ignored):
                    # As coreutils: killed by SIGPIPE, quietly; where SIGPIPE is
                    # ignored, a write error. The lines are more than a pipe
                    # holds, so the program still writes when the reader goes.
                    proc = subprocess.Popen([PROGRAM, "--list=hashes.ini", "--jobs=1"] + args, cwd=self.dir,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                            preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
                                            if ignored else None)
                    first = proc.stdout.readline()
                    proc.stdout.close()
                    err = proc.stderr.read().decode()
                    proc.stderr.close()
                    proc.wait(timeout=60)
                    self.assertTrue(first.endswith(b"many/00000.wad\n"), first)
                    if ignored:
                        self.assertEqual((proc.returncode, err), (2, "corvane-identify: write error: Broken pipe\n"))
                    else:
                        self.assertEqual((proc.returncode, err), (-signal.SIGPIPE, ""))


class WorkingDirectoryList(unittest.TestCase):
    """A hashes.ini in the working directory is used before the installed
    one, and said so on standard error (by its Windows path on Windows),
    unless it is the installed list or --list chose the list."""

    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="corvane-identify-list-"))
        # The program with a list installed beside it, as on Windows.
        self.bin = os.path.join(self.dir, "bin")
        os.makedirs(self.bin)
        shutil.copy(PROGRAM, self.bin)
        self.program = os.path.join(self.bin, os.path.basename(PROGRAM))
        for folder in (self.bin, self.dir):
            with open(os.path.join(folder, "hashes.ini"), "w") as f:
                f.write(LIST)
        os.makedirs(os.path.join(self.dir, "elsewhere"))
        with open(os.path.join(self.dir, "doom.wad"), "wb") as f:
            f.write(DOOM)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_which_list_is_said(self):
        wad = os.path.join(self.dir, "doom.wad")
        cases = [
            # working directory, options, what standard error says
            (self.dir, [], working_list_note(self.dir)),
            (self.dir, ["--list", "hashes.ini"], ""),
            (os.path.join(self.dir, "elsewhere"), [], ""),
            (self.bin, [], ""),  # the installed list itself
        ]
        for cwd, options, said in cases:
            with self.subTest(cwd=cwd, options=options):
                done = run(options + [RUN.path(wad)], program=self.program, cwd=cwd, timeout=120)
                self.assertEqual((done.returncode, RUN.text(done.stderr.decode())), (0, said))
                self.assertTrue(done.stdout.startswith(b"OK "), done.stdout)


class Search(unittest.TestCase):
    """--search in a made-up home: Steam with a second library named in
    libraryfolders.vdf, DOOMWADPATH with several folders, XDG data. The
    system's own places are made up too (CORVANE_SYSTEM_ROOT), empty, so that
    the IWADs installed on this machine don't count."""

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="corvane-identify-home-")
        self.system = os.path.join(self.home, "system")  # holds nothing

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def put(self, relative, data):
        # bytes for a name that isn't text
        home = os.fsencode(self.home) if isinstance(relative, bytes) else self.home
        path = os.path.join(home, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    @unix_only("Steam and XDG places in the home folder")
    def test_steam_libraries_doomwadpath_and_xdg(self):
        list_file = self.put("list/hashes.ini", LIST.encode())
        steam = os.path.join(self.home, ".local", "share", "Steam")
        second = os.path.join(self.home, "games", "SteamLibrary")
        self.put(".local/share/Steam/config/libraryfolders.vdf", (
            '"libraryfolders"\n{\n'
            '\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t}\n'
            '\t"1"\n\t{\n\t\t"path"\t\t"%s"\n\t\t"apps" { "2300" "1" }\n\t}\n}\n'
            % (steam, second)).encode())
        self.put(".local/share/Steam/steamapps/common/Ultimate Doom/base/DOOM.WAD", DOOM)
        self.put("games/SteamLibrary/steamapps/common/Doom 2/base/DOOM2.WAD", MOD)
        self.put("games/SteamLibrary/steamapps/common/Doom 2/base/readme.txt", b"not listed")
        self.put("wads/one/heretic.wad", HERETIC)
        self.put("wads/two/doom.wad", DOOM)
        self.put("wads/two/deeper/skipped.wad", DOOM)  # places are not walked into
        self.put("xdg/games/doom/mod.wad", MOD)
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "xdg"),
                   DOOMWADPATH=os.pathsep.join(["", os.path.join(self.home, "wads", "one"),
                                                os.path.join(self.home, "wads", "two"), ""]),
                   CORVANE_SYSTEM_ROOT=self.system)
        env.pop("DOOMWADDIR", None)
        env.pop("XDG_DATA_DIRS", None)
        done = subprocess.run([PROGRAM, "--search", "--verbose", "--list", list_file], env=env, cwd=self.home,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        out, err = done.stdout.decode(), done.stderr.decode()
        self.assertTrue(all(self.home in line for line in out.splitlines()), out)
        rows = [(line[:9].strip(), line.rpartition("  ")[2][len(self.home) + 1:]) for line in out.splitlines()]
        self.assertEqual(rows, [
            ("OK", "wads/one/heretic.wad"),
            ("OK", "wads/two/doom.wad"),
            ("NOT VALID", "xdg/games/doom/mod.wad"),
            ("OK", ".local/share/Steam/steamapps/common/Ultimate Doom/base/DOOM.WAD"),
            ("NOT VALID", "games/SteamLibrary/steamapps/common/Doom 2/base/DOOM2.WAD"),
        ], out + err)
        self.assertEqual(done.returncode, 1, err)
        # --verbose names each place that exists in a player's words, the
        # folder beside it, the home as ~.
        for place in ("DOOMWADPATH (~/wads/one)", "DOOMWADPATH (~/wads/two)", "your games folder (~/xdg/games/doom)",
                      "Steam library: Doom 2 (~/games/SteamLibrary/steamapps/common/Doom 2/base)"):
            self.assertIn("corvane-identify: looking in %s\n" % place, err)

    @unix_only("the places of a Linux machine")
    def test_nothing_found_says_so(self):
        list_file = self.put("hashes.ini", LIST.encode())
        self.put("wads/empty/readme.txt", b"no game here")
        empty = os.path.join(self.home, "wads", "empty")

        def run(wadpath, verbose):
            env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "none"),
                       XDG_DATA_DIRS=os.path.join(self.home, "none"), DOOMWADPATH=wadpath, DOOMWADDIR="",
                       CORVANE_SYSTEM_ROOT=self.system)
            done = subprocess.run([PROGRAM, "--search", "--list", list_file] + (["--verbose"] if verbose else []),
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
            self.assertEqual((done.returncode, done.stdout), (0, b""), done.stderr)
            return done.stderr.decode()

        cases = [
            # DOOMWADPATH, --verbose, what stderr says
            ("", False, "corvane-identify: no game files: none of the places where IWADs are installed is on this"
                        " machine\n"),
            (empty, False, "corvane-identify: no game files in the 1 place where IWADs are installed on this machine"
                           " (--verbose lists them)\n"),
            (empty, True, "corvane-identify: looking in DOOMWADPATH (~/wads/empty)\n"
                          "corvane-identify: no game files in the 1 place where IWADs are installed on this machine\n"),
        ]
        for wadpath, verbose, said in cases:
            with self.subTest(wadpath=wadpath, verbose=verbose):
                self.assertEqual(run(wadpath, verbose), said)

    def search(self, user=None, **variables):
        """--search with only the made-up home's places."""
        list_file = self.put("list/hashes.ini", LIST.encode())
        env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "none"),
                   XDG_DATA_DIRS=os.path.join(self.home, "none"), DOOMWADPATH="", DOOMWADDIR="",
                   CORVANE_SYSTEM_ROOT=self.system)
        env.update(variables)
        command = [PROGRAM, "--search", "--list", list_file]
        if user:
            command = as_other_user(user, command)
        done = subprocess.run(command, env=env, cwd=self.home, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=60)
        out = done.stdout.decode()
        rows = [(line[:9].strip(), line.rpartition("  ")[2][len(self.home) + 1:])
                for line in out.splitlines() if self.home in line]
        return done.returncode, rows, done.stderr.decode()

    @unix_only("FIFOs")
    def test_steam_files_that_are_fifos_do_not_hang(self):
        steam = os.path.join(self.home, ".local", "share", "Steam")
        self.put(".local/share/Steam/steamapps/common/Ultimate Doom/base/DOOM.WAD", DOOM)
        os.makedirs(os.path.join(steam, "config"))
        for fifo in ("config/libraryfolders.vdf", "steamapps/libraryfolders.vdf", "steamapps/appmanifest_2280.acf"):
            os.mkfifo(os.path.join(steam, fifo))
        # The files are passed over as unreadable; the library's usual folder is still searched.
        code, rows, err = self.search()
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(rows, [("OK", ".local/share/Steam/steamapps/common/Ultimate Doom/base/DOOM.WAD")])

    @unix_only("symbolic links")
    def test_links_in_a_place_are_followed(self):
        """A place's folder may be a link (a library moved to another disk),
        and so may the files in it (IWADs linked into an engine's folder)."""
        self.put("elsewhere/wads/doom.wad", DOOM)
        self.put("elsewhere/mod.wad", MOD)
        self.put("elsewhere/readme.txt", b"not a game file")
        os.symlink(os.path.join(self.home, "elsewhere", "wads"), os.path.join(self.home, "wads"))
        os.symlink(os.path.join(self.home, "elsewhere", "mod.wad"), os.path.join(self.home, "wads", "mod.wad"))
        os.symlink("/dev/zero", os.path.join(self.home, "wads", "zero.wad"))  # passed over, as a FIFO would be
        code, rows, err = self.search(DOOMWADDIR=os.path.join(self.home, "wads"))
        self.assertEqual((code, err), (1, ""))
        self.assertEqual(rows, [("OK", "wads/doom.wad"), ("NOT VALID", "wads/mod.wad")])

    @unix_only("file modes, as another user")
    def test_errors_inside_a_place_are_reported(self):
        # As another user when root, who is let in everywhere.
        user = "nobody" if os.geteuid() == 0 else None
        self.put("wads/doom.wad", DOOM)
        wads = os.path.join(self.home, "wads")
        os.chmod(self.home, 0o755)
        os.chmod(wads, 0o744 if user else 0o644)  # listed, not entered
        try:
            code, rows, err = self.search(user=user, DOOMWADDIR=wads)
        finally:
            os.chmod(wads, 0o755)
        self.assertEqual((code, rows), (2, []))
        self.assertIn("wads/doom.wad: Permission denied", err)
        # A place that isn't there is passed over quietly.
        code, rows, err = self.search(DOOMWADDIR=os.path.join(self.home, "none"))
        self.assertEqual((code, rows), (0, []))
        self.assertNotIn(self.home, err)


    def search_in(self, env, list_file):
        """--search --json with only env (bytes) around it; the exact bytes of
        the paths found inside the made-up home, stderr and the status."""
        env = dict(env)
        env.setdefault(b"PATH", os.environb.get(b"PATH", b"/usr/bin:/bin"))
        env.setdefault(b"CORVANE_SYSTEM_ROOT", os.fsencode(self.system))
        done = subprocess.run([PROGRAM, "--search", "--json", "--list", list_file], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=300)
        found = []
        for o in json.loads(done.stdout):
            path = base64.b64decode(o["path_base64"]) if "path_base64" in o else o["path"].encode()
            if path.startswith(os.fsencode(self.home)):
                found.append(path)
        return found, done.stderr, done.returncode

    @unix_only("an environment that isn't text")
    def test_environment_that_is_not_ascii(self):
        """HOME, DOOMWADPATH, DOOMWADDIR and XDG_DATA_HOME naming folders that
        aren't ASCII, in UTF-8 or not, under the C locale and C.UTF-8: every
        place they give is searched, by its exact bytes."""
        list_file = self.put("hashes.ini", LIST.encode())
        base = os.fsencode(self.home)
        for ascii_wad in (b"/ascii/a/a.wad", b"/ascii/b/b.wad"):
            self.put(base + ascii_wad, DOOM)
        for tag, name in (("UTF-8", "jos\u00e9 \u0416".encode()), ("Latin-1", b"jos\xe9")):
            top = base + b"/" + name
            home_wads = [top + b"/.local/share/games/doom/xdg.wad",
                         top + b"/.var/app/org.zdoom.GZDoom/.config/gzdoom/flatpak.wad",
                         top + b"/.local/share/Steam/steamapps/common/Ultimate Doom/base/steam.wad"]
            cases = [
                # variables, the files found in order
                ({b"HOME": top}, home_wads),
                ({b"DOOMWADPATH": b":".join([base + b"/ascii/a", top + b"/wads", base + b"/ascii/b"])},
                 [base + b"/ascii/a/a.wad", top + b"/wads/path.wad", base + b"/ascii/b/b.wad"]),
                ({b"DOOMWADDIR": top + b"/waddir"}, [top + b"/waddir/dir.wad"]),
                ({b"XDG_DATA_HOME": top + b"/xdg"}, [top + b"/xdg/games/doom/xdg.wad"]),
            ]
            for variables, expected in cases:
                for path in expected:
                    self.put(path, DOOM)
                for locale in (b"C", b"C.UTF-8"):
                    with self.subTest(name=tag, variable=list(variables)[0], locale=locale):
                        env = {b"LC_ALL": locale, b"HOME": base + b"/nobody"}
                        env.update(variables)
                        found, err, code = self.search_in(env, list_file)
                        self.assertEqual(found, expected, err)
                        self.assertEqual(code, 0, err)

    @unix_only("Steam found in the home folder")
    def test_hostile_steam_files(self):
        """A libraryfolders.vdf of 1 MiB naming 70,000 libraries, and 1 MiB of
        '[ ' in each Steam file: the search ends, with the places it should
        have, and says when a file names more libraries than are searched."""
        list_file = self.put("hashes.ini", LIST.encode())
        steam = ".local/share/Steam"
        note = b"/.local/share/Steam/config/libraryfolders.vdf: names more than 1000 libraries; the first 1000 are searched"
        brackets = b"[ " * (1 << 19)

        def libraries(home):
            # The 1000th library is searched, the 1001st not.
            paths = ["/%d" % n for n in range(1, 70001)]
            paths[999], paths[1000] = os.path.join(home, "kept"), os.path.join(home, "dropped")
            for library in ("kept", "dropped"):
                self.put(os.path.join(home, library, "steamapps/common/Ultimate Doom/base/DOOM.WAD"), DOOM)
            text = "libraryfolders {\n%s}\n" % "".join("%d %s\n" % (n + 1, p) for n, p in enumerate(paths))
            self.assertLessEqual(len(text), 1 << 20)
            return {"config/libraryfolders.vdf": text.encode()}, ["kept"]

        def conditions(home):
            return {name: brackets for name in ("config/libraryfolders.vdf", "steamapps/libraryfolders.vdf",
                                                "steamapps/appmanifest_2280.acf", "steamapps/appmanifest_2300.acf",
                                                "steamapps/appmanifest_1148590.acf")}, []

        for case, make, noted in (("70,000 libraries", libraries, True), ("'[ ' in each file", conditions, False)):
            with self.subTest(case=case):
                home = tempfile.mkdtemp(dir=self.home)
                self.put(os.path.join(home, steam, "steamapps/common/Ultimate Doom/base/DOOM.WAD"), DOOM)
                files, others = make(home)
                for name, data in files.items():
                    self.put(os.path.join(home, steam, name), data)
                found, err, code = self.search_in({b"HOME": os.fsencode(home)}, list_file)
                wads = [os.path.join(home, steam)] + [os.path.join(home, library) for library in others]
                self.assertEqual(found, [os.fsencode(w + "/steamapps/common/Ultimate Doom/base/DOOM.WAD") for w in wads],
                                 err)
                self.assertEqual(code, 0, err)
                self.assertEqual(os.fsencode(home) + note in err, noted, err)


class StoreInstall(unittest.TestCase):
    """--search on a made-up Steam install of the 2024 re-release: its IWADs and
    official add-ons known by a test list, a .kpf archive and a program beside
    them. Such an install checks clean; a mod dropped in is the one file named.
    On Linux Steam is found in the home folder; on Windows from the registry
    (HKCU\\Software\\Valve\\Steam, SteamPath, set for the test and put back
    after it); then its libraries from libraryfolders.vdf and the game's folder
    from its app manifest."""

    STEAM_KEY = "HKCU\\Software\\Valve\\Steam"

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="corvane-identify-store-")
        self.list_file = self.put("list/hashes.ini", store_install.hash_list().encode())
        if not RUN.wine:
            self.steam = os.path.join(self.home, ".local", "share", "Steam")
            return
        self.steam = os.path.join(self.home, "Steam")
        self.had_key = self.registry("query")[0] == 0
        self.previous = self.registry("query", "/v", "SteamPath")[1]
        # Steam writes its own path with forward slashes.
        self.registry("add", "/v", "SteamPath", "/t", "REG_SZ", "/d", RUN.path(self.steam).replace("\\", "/"), "/f")

    def tearDown(self):
        if RUN.wine:
            value = [line.split(None, 2) for line in self.previous.splitlines() if "SteamPath" in line]
            if value and len(value[0]) == 3:
                self.registry("add", "/v", "SteamPath", "/t", "REG_SZ", "/d", value[0][2], "/f")
            elif self.had_key:
                self.registry("delete", "/v", "SteamPath", "/f")
            else:
                self.registry("delete", "/f")
        shutil.rmtree(self.home, ignore_errors=True)

    def registry(self, *args):
        done = subprocess.run([WINE_SH, "reg", args[0], self.STEAM_KEY] + list(args[1:]), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        return done.returncode, done.stdout.decode("utf-8", "replace")

    def put(self, relative, data, base=None):
        path = os.path.join(base or self.home, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def search(self):
        env = dict(os.environ)
        if not RUN.wine:  # Wine keeps its prefix in the home folder
            env.update(HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "xdg"),
                       XDG_DATA_DIRS=os.path.join(self.home, "xdg-dirs"),
                       CORVANE_SYSTEM_ROOT=os.path.join(self.home, "system"))
        for name in ("DOOMWADDIR", "DOOMWADPATH"):
            env.pop(name, None)
        done = run(["--search", "--verbose", "--list", RUN.path(self.list_file)], env=env, cwd=self.home, timeout=120)
        out, err = RUN.text(done.stdout.decode()), RUN.text(done.stderr.decode())
        if any(RUN.path(self.home) not in line for line in out.splitlines()):
            self.skipTest("this machine has game files in a standard place:\n" + out)
        return done.returncode, out, err

    def shown(self, relative):
        """A place of the game as --verbose shows it: the home as ~ on Unix."""
        path = self.game(relative)
        return path if RUN.wine else "~" + path[len(self.home):]

    def game(self, relative):
        return RUN.path(os.path.join(self.steam, store_install.game_path(relative)))

    def test_clean_install_then_one_mod_dropped_in(self):
        store_install.make_steam(lambda relative, data: self.put(relative, data, self.steam), RUN.path(self.steam))
        code, out, err = self.search()
        self.assertEqual(code, 0, out + err)
        self.assertNotIn("NOT VALID", out)
        # In the order of the places, then of the paths; the description
        # padded as on every line.
        expected = ["OK         %-44s  %s" % (store_install.expected_line(path), self.game(path))
                    for path, *_ in store_install.FILES]
        self.assertEqual(out.splitlines(), expected, out + err)
        # Every place of the layout was looked in.
        for place in ("base", "base/doom2", "base/master/wads", "rerelease"):
            self.assertIn("looking in Steam library: %s (%s)\n" % (store_install.GAME_FOLDER, self.shown(place)), err)

        path, data = store_install.UNKNOWN
        self.put(store_install.game_path(path), data, self.steam)
        code, out, err = self.search()
        self.assertEqual(code, 1, out + err)
        invalid = [line for line in out.splitlines() if not line.startswith("OK ")]
        self.assertEqual(invalid, ["NOT VALID  %-44s  %s" % ("mod (PWAD) for Doom II", self.game(path))], out)
        self.assertEqual(len(out.splitlines()), len(store_install.FILES) + 1, out)


@unittest.skipUnless(os.path.isfile(FREEDOOM2), "the real IWADs were not fetched")
class RealFiles(unittest.TestCase):
    def test_freedoom_known_changed_cut_and_zipped(self):
        work = tempfile.mkdtemp(prefix="corvane-identify-real-")
        try:
            with open(FREEDOOM2, "rb") as f:
                data = bytearray(f.read())
            changed = bytearray(data)
            changed[len(changed) // 2] ^= 0x55
            for name, content in (("appended.wad", data + b"\0" * 12), ("changed.wad", changed),
                                  ("cut.wad", data[: len(data) // 2])):
                with open(os.path.join(work, name), "wb") as f:
                    f.write(content)
            with zipfile.ZipFile(os.path.join(work, "zipped.zip"), "w", zipfile.ZIP_DEFLATED) as z:
                z.write(FREEDOOM2, "FREEDOOM2.WAD")
            # The real files alone, all known.
            done = run(["--list", RUN.path(BUNDLED), RUN.path(REAL)])
            out = RUN.text(done.stdout.decode())
            self.assertEqual(done.returncode, 0, out + done.stderr.decode())
            self.assertEqual(len(out.splitlines()), 3, out)
            self.assertIn("OK         Freedoom: Phase 2 0.12.1 (Debian package)", out)
            done = run(["--list", RUN.path(BUNDLED), RUN.path(REAL), RUN.path(work)])
            out = RUN.text(done.stdout.decode())
            self.assertEqual(done.returncode, 1, out + done.stderr.decode())
            expected = [
                "OK         FreeDM 0.12.1 (Debian package)",
                "OK         Freedoom: Phase 1 0.12.1 (Debian package)",
                "OK         Freedoom: Phase 2 0.12.1 (Debian package)",
                "NOT VALID  Freedoom: Phase 2, Freedoom: Phase 2 0.12.1 (Debian package) with 12 bytes appended  ",
                "NOT VALID  Freedoom: Phase 2, same size as Freedoom: Phase 2 0.12.1 (Debian package), other bytes",
                "NOT VALID  WAD (IWAD), damaged or cut short (14,272,068 of 28,544,136 bytes), cut-short copy of "
                "Freedoom: Phase 2 0.12.1 (Debian package)?",
                "NOT VALID  ZIP archive: FREEDOOM2.WAD is Freedoom: Phase 2 0.12.1 (Debian package)",
            ]
            lines = out.splitlines()
            self.assertEqual(len(lines), len(expected), out)
            for line, start in zip(lines, expected):
                self.assertTrue(line.startswith(start), "%r\ndoes not start with\n%r" % (line, start))
        finally:
            shutil.rmtree(work)


if __name__ == "__main__":
    unittest.main(verbosity=2)
