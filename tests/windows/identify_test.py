"""corvane-identify.exe under Wine: the console tool of the Windows build,
given files and folders (one named in Greek and Chinese, reached through the
wide command line, and through the wide environment by --search), checked by
its lines, its JSON and its exit status.

    identify_test.py CORVANE_IDENTIFY_EXE BUNDLED_HASHES_INI REAL_IWADS_DIR
"""
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import store_install  # noqa: E402
from hostile_text import HOSTILE, hash_list, raw_control  # noqa: E402
from wad_builder import raw_zip  # noqa: E402

EXE, BUNDLED, REAL = (os.path.abspath(a) for a in sys.argv[1:4])
del sys.argv[1:4]
WINE_SH = os.path.join(HERE, "wine.sh")
FREEDOOM2 = os.path.join(REAL, "freedoom2.wad")
NON_ASCII = "Ελληνικά 中文"

DOOM = b"IWAD" + struct.pack("<ii", 0, 12)
LIST = "[Main]\nnumsections=1\nsection0=Doom\n[Doom]\nnum=1\nver0=1.9\nhash0=%s\n" % hashlib.md5(DOOM).hexdigest()
# A mod: the map marker MAP01 and its THINGS, the directory after the data.
MOD = b"PWAD" + struct.pack("<ii", 2, 16) + b"thng" + struct.pack("<ii8s", 16, 0, b"MAP01") + \
    struct.pack("<ii8s", 12, 4, b"THINGS")


def windows(path):
    return "Z:" + path.replace("/", "\\")


class IdentifyUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="corvane-wine-identify-")
        with open(os.path.join(cls.dir, "hashes.ini"), "w") as f:
            f.write(LIST)
        os.makedirs(os.path.join(cls.dir, NON_ASCII))
        for name, data in ((os.path.join(NON_ASCII, "doom.wad"), DOOM), ("mod.wad", MOD), ("readme.txt", b"hi")):
            with open(os.path.join(cls.dir, name), "wb") as f:
                f.write(data)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def run_it(self, *args, env=None):
        done = subprocess.run([WINE_SH, EXE] + list(args), cwd=self.dir, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                              env=dict(os.environ, **(env or {})))
        return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8", "replace")

    def test_table(self):
        cases = [
            # arguments, start of each line, exit status
            ([windows(os.path.join(self.dir, NON_ASCII))], ["OK         Doom 1.9"], 0),
            (["mod.wad"], ["NOT VALID  mod (PWAD) for Doom II"], 1),
            (["readme.txt"], ["NOT A WAD  not a WAD file"], 1),
            # In path order: the non-ASCII folder after mod.wad.
            (["."], ["NOT VALID  mod (PWAD)", "OK         Doom 1.9"], 1),
            # Following links changes nothing in a tree without links.
            (["--follow", "."], ["NOT VALID  mod (PWAD)", "OK         Doom 1.9"], 1),
            (["-L", "mod.wad"], ["NOT VALID  mod (PWAD) for Doom II"], 1),
            (["none.wad"], [], 2),
            (["--frobnicate"], [], 2),
        ]
        for args, starts, status in cases:
            with self.subTest(args=args):
                code, out, err = self.run_it(*args)
                self.assertEqual(code, status, out + err)
                lines = out.replace("\r\n", "\n").splitlines()
                self.assertEqual(len(lines), len(starts), out)
                for line, start in zip(lines, starts):
                    self.assertTrue(line.startswith(start), "%r does not start with %r" % (line, start))
        code, out, _ = self.run_it(windows(os.path.join(self.dir, NON_ASCII)))
        self.assertIn(NON_ASCII, out)

    def test_options_cluster_abbreviate_and_say_what_is_wrong(self):
        # MinGW-w64's getopt_long, given the wide command line as UTF-8.
        lists = os.path.join(self.dir, NON_ASCII + " lists")
        os.makedirs(lists)
        try:
            shutil.copy(os.path.join(self.dir, "hashes.ini"), os.path.join(lists, "list.ini"))
            digest = "%s  mod.wad\n" % hashlib.md5(MOD).hexdigest()
            cases = [
                # arguments, environment, exit status, standard output, the message
                (["-Lj1", "--di", "mod.wad"], {}, 1, digest, None),
                (["mod.wad", "--dig"], {"POSIXLY_CORRECT": "1"}, 1, digest, None),
                (["-sx", "mod.wad"], {}, 2, "", "unknown option '-x'"),
                (["--v"], {}, 2, "", "option '--v' is ambiguous; possibilities: '--verbose' '--version'"),
                (["-al"], {}, 2, "", "option '-l' needs a value"),
                (["--all=1", "mod.wad"], {}, 2, "", "option '--all' doesn't allow an argument"),
            ]
            for args, env, status, out_wanted, message in cases:
                with self.subTest(args=args):
                    code, out, err = self.run_it(*args, env=env)
                    out, err = out.replace("\r\n", "\n"), err.replace("\r\n", "\n")
                    self.assertEqual(code, status, out + err)
                    self.assertEqual(out, out_wanted)
                    if message:
                        self.assertEqual(err, "corvane-identify: %s\nTry 'corvane-identify --help' for more "
                                         "information.\n" % message)
            # A value beyond ASCII, after an abbreviated name.
            code, out, err = self.run_it("--li=" + windows(lists) + "\\list.ini", "--js", NON_ASCII + "\\doom.wad")
            self.assertEqual((code, err), (0, ""))
            self.assertEqual([o["status"] for o in json.loads(out)], ["ok"])
        finally:
            shutil.rmtree(lists)

    def test_json_and_digest(self):
        code, out, _ = self.run_it("--json", NON_ASCII + "\\doom.wad", "mod.wad")
        self.assertEqual(code, 1)
        doc = json.loads(out)
        self.assertEqual([o["status"] for o in doc], ["ok", "not_valid"])
        self.assertEqual(doc[0]["path"], NON_ASCII + "\\doom.wad")
        self.assertEqual(doc[0]["sha1"], hashlib.sha1(DOOM).hexdigest())
        code, out, _ = self.run_it("--digest", "mod.wad")
        self.assertEqual(out.replace("\r\n", "\n"), "%s  mod.wad\n" % hashlib.md5(MOD).hexdigest())

    def test_search_takes_the_variables_as_wide_text(self):
        # Wine hands the program its environment as wide text, from UTF-8.
        folder = windows(os.path.join(self.dir, NON_ASCII))
        cases = [
            {"DOOMWADPATH": windows(os.path.join(self.dir, "none")) + ";" + folder},
            {"DOOMWADDIR": folder},
        ]
        for variables in cases:
            with self.subTest(variables=list(variables)):
                env = dict(variables, LC_ALL="C.UTF-8")
                code, out, err = self.run_it("--search", "--json", "--list", "hashes.ini", env=env)
                found = [o["path"] for o in json.loads(out) if o["path"].startswith(windows(self.dir))]
                self.assertEqual(found, [folder + "\\doom.wad"], err)
                self.assertEqual(code, 0, err)

    @unittest.skipUnless(os.path.isfile(FREEDOOM2), "the real IWADs were not fetched")
    def test_real_freedoom_with_the_bundled_list(self):
        code, out, err = self.run_it("--list", windows(BUNDLED), windows(REAL))
        self.assertEqual(code, 0, out + err)
        self.assertEqual(len(out.splitlines()), 3, out)
        self.assertIn("OK         Freedoom: Phase 2 0.12.1 (Debian package)", out)

    def test_working_directory_list_is_named_with_its_windows_path(self):
        _, _, err = self.run_it("mod.wad")
        self.assertEqual(err.replace("\r\n", "\n"), "corvane-identify: using the hash list in the working directory: "
                         "%s\n" % windows(os.path.join(self.dir, "hashes.ini")))

    def test_output_that_cant_be_written_is_an_error(self):
        for args in (["mod.wad"], ["--json", "mod.wad"], ["--digest", "mod.wad"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                done = subprocess.run([WINE_SH, EXE, "--list=hashes.ini"] + args, cwd=self.dir, stdin=subprocess.DEVNULL,
                                      stdout=full, stderr=subprocess.PIPE, timeout=120)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn(b"corvane-identify: write error: ", done.stderr)


class HostileTextUnderWine(unittest.TestCase):
    """The Windows console takes escape sequences too: nothing from a file
    reaches it as it is. Windows names can't hold C0 controls, so paths carry
    only C1 and bidirectional controls; arguments, zip members and the list
    carry every kind."""

    def test_every_kind_of_control_sequence_is_escaped(self):
        for what, text, shown, decoded in HOSTILE:
            with self.subTest(what=what):
                folder = tempfile.mkdtemp(prefix="corvane-wine-hostile-")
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
                    done = subprocess.run([WINE_SH, EXE, "--list=hashes.ini"] + args, cwd=folder,
                                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          timeout=120)
                    self.assertEqual(done.returncode, 2, done.stdout + done.stderr)  # the missing file
                    for stream in (done.stdout, done.stderr):
                        self.assertIsNone(raw_control(stream), "%s: %r" % (what, stream))
                    out = done.stdout
                    self.assertIn(b"ZIP archive: " + decoded.get("zip", shown) + b".wad unknown", out)
                    game_shown = decoded.get("list", shown) if game == text else game
                    label_shown = b"v" + decoded.get("list", shown) if label != b"v" else b"v"
                    self.assertIn(game_shown + b" " + label_shown, out)
                    if named != b"k.wad":
                        self.assertIn(b"k" + shown + b".wad\r\n", out)
                finally:
                    shutil.rmtree(folder)


class StoreInstallUnderWine(unittest.TestCase):
    """--search on a made-up Steam install of the 2024 re-release, found as on
    Windows: Steam's folder from the registry (HKCU\\Software\\Valve\\Steam,
    SteamPath, set for the test and put back after it), its libraries from
    libraryfolders.vdf, the game's folder from its app manifest."""

    STEAM_KEY = "HKCU\\Software\\Valve\\Steam"

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="corvane-wine-store-")
        self.steam = os.path.join(self.dir, "Steam")
        self.list_file = self.put(self.dir, "hashes.ini", store_install.hash_list().encode())
        store_install.make_steam(lambda relative, data: self.put(self.steam, relative, data), windows(self.steam))
        self.had_key = self.registry("query")[0] == 0
        self.previous = self.registry("query", "/v", "SteamPath")[1]
        # Steam writes its own path with forward slashes.
        self.registry("add", "/v", "SteamPath", "/t", "REG_SZ", "/d", windows(self.steam).replace("\\", "/"), "/f")

    def tearDown(self):
        value = [line.split(None, 2) for line in self.previous.splitlines() if "SteamPath" in line]
        if value and len(value[0]) == 3:
            self.registry("add", "/v", "SteamPath", "/t", "REG_SZ", "/d", value[0][2], "/f")
        elif self.had_key:
            self.registry("delete", "/v", "SteamPath", "/f")
        else:
            self.registry("delete", "/f")
        shutil.rmtree(self.dir, ignore_errors=True)

    def put(self, base, relative, data):
        path = os.path.join(base, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def registry(self, *args):
        done = subprocess.run([WINE_SH, "reg", args[0], self.STEAM_KEY] + list(args[1:]), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        return done.returncode, done.stdout.decode("utf-8", "replace")

    def search(self):
        env = dict(os.environ)
        for name in ("DOOMWADDIR", "DOOMWADPATH"):
            env.pop(name, None)
        done = subprocess.run([WINE_SH, EXE, "--search", "--verbose", "--list", windows(self.list_file)], env=env,
                              cwd=self.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=120)
        out = done.stdout.decode("utf-8").replace("\r\n", "\n")
        err = done.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
        if any(windows(self.dir) not in line for line in out.splitlines()):
            self.skipTest("the Wine prefix has game files in a standard place:\n" + out)
        return done.returncode, out, err

    def game(self, relative):
        return windows(os.path.join(self.steam, store_install.game_path(relative)))

    def test_clean_install_then_one_mod_dropped_in(self):
        code, out, err = self.search()
        self.assertEqual(code, 0, out + err)
        self.assertNotIn("NOT VALID", out)
        expected = ["OK         %-44s  %s" % (store_install.expected_line(path), self.game(path))
                    for path, *_ in store_install.FILES]
        self.assertEqual(out.splitlines(), expected, out + err)
        for place in ("base", "base\\doom2", "base\\master\\wads", "rerelease"):
            self.assertIn("looking in %s (" % self.game(place), err)

        path, data = store_install.UNKNOWN
        self.put(self.steam, store_install.game_path(path), data)
        code, out, err = self.search()
        self.assertEqual(code, 1, out + err)
        invalid = [line for line in out.splitlines() if not line.startswith("OK ")]
        self.assertEqual(invalid, ["NOT VALID  %-44s  %s" % ("mod (PWAD) for Doom II", self.game(path))], out)
        self.assertEqual(len(out.splitlines()), len(store_install.FILES) + 1, out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
