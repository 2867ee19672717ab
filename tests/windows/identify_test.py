"""corvane-identify.exe under Wine: the console tool of the Windows build,
given files and folders (one named in Greek and Chinese, reached through the
wide command line, and through the wide environment by --search), checked by
its lines, its JSON and its exit status.

    identify_test.py CORVANE_IDENTIFY_EXE BUNDLED_HASHES_INI REAL_IWADS_DIR
"""
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
