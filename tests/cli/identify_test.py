"""corvane-identify end to end: each case makes files in a fresh folder, runs
the built program with arguments, and checks its lines and exit status.

    identify_test.py CORVANE_IDENTIFY BUNDLED_HASHES_INI REAL_IWADS_DIR
"""
import base64
import hashlib
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

PROGRAM, BUNDLED, REAL = (os.path.abspath(a) for a in sys.argv[1:4])
del sys.argv[1:4]
FREEDOOM2 = os.path.join(REAL, "freedoom2.wad")

# A small list: the digests of three made-up WADs, one with its size.
DOOM = b"IWAD" + struct.pack("<ii", 0, 12)  # a WAD with no lumps
HERETIC = b"PWAD" + struct.pack("<ii", 0, 12) + b"heretic"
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


def wad(ident, lumps):
    data, entries, pos = b"", b"", 12
    for name, content in lumps:
        entries += struct.pack("<ii8s", pos, len(content), name.encode())
        data += content
        pos += len(content)
    return struct.pack("<4sii", ident, len(lumps), 12 + len(data)) + data + entries


def map_lumps(marker):
    return [(marker, b"")] + [(n, b"m" * 8) for n in ("THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS")]


MOD = wad(b"PWAD", map_lumps("MAP01") + map_lumps("MAP02"))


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
        command = [PROGRAM] + list(args)
        if user:
            command = ["setpriv", "--reuid=" + user, "--regid=nogroup", "--clear-groups"] + command
        full_env = dict(os.environ, **(env or {}))
        done = subprocess.run(command, cwd=cwd or self.dir, env=full_env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        return done.returncode, done.stdout.decode("utf-8", "surrogateescape"), done.stderr.decode()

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
            # A folder: its game files in path order; other files passed over.
            (["wads"], [("NOT VALID", "WAD (IWAD), damaged", "wads/cut.wad"), ("OK", "Doom 1.9", "wads/doom.wad"),
                        ("OK", "Heretic 1.3", "wads/heretic.wad"), ("NOT VALID", "mod (PWAD)", "wads/mod.wad")], 1),
            # The same file twice, by two paths: once.
            (["wads/doom.wad", "./wads/doom.wad"], [("OK", "Doom 1.9", "wads/doom.wad")], 0),
            (["wads/none.wad"], [], 2),
            (["wads/none.wad", "wads/doom.wad"], [("OK", "Doom 1.9", "wads/doom.wad")], 2),
        ]
        for args, rows, status in cases:
            with self.subTest(args=args):
                code, out, err = self.run_it(*args)
                self.assertEqual(code, status, out + err)
                got = self.lines(out)
                self.assertEqual(len(got), len(rows), out)
                for (s, d, p), (gs, gd, gp) in zip(rows, got):
                    self.assertEqual((gs, gp), (s, p), out)
                    self.assertTrue(gd.startswith(d), "%r does not start with %r" % (gd, d))
                if status == 2:
                    self.assertIn("wads/none.wad: No such file or directory", err)

    def test_all_digests_every_file_in_a_folder(self):
        self.write("wads/doom.wad", DOOM)
        self.write("wads/readme.txt", b"hello")
        code, out, _ = self.run_it("--all", "wads")
        self.assertEqual([r[0] for r in self.lines(out)], ["OK", "NOT A WAD"])
        self.assertEqual(code, 1)

    def test_usage_errors(self):
        for args, message in [([], "no files or folders given"), (["--frobnicate", "x"], "unknown option '--frobnicate'"),
                              (["--jobs=0", "x"], "from 1 to 256"), (["--list"], "needs a value")]:
            with self.subTest(args=args):
                code, out, err = self.run_it(*args)
                self.assertEqual(code, 2)
                self.assertEqual(out, "")
                self.assertIn(message, err)
                self.assertIn("--help", err)

    def test_help_and_version(self):
        code, out, _ = self.run_it("--help")
        self.assertEqual(code, 0)
        self.assertIn("Usage: corvane-identify", out)
        code, out, _ = self.run_it("--version")
        self.assertEqual((code, out), (0, "corvane-identify (Corvane) 2.2\n"))

    def test_path_starting_with_dash_after_double_dash(self):
        self.write("-n.wad", DOOM)
        code, out, _ = self.run_it("--", "-n.wad")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.lines(out), [("OK", "Doom 1.9", "-n.wad")])

    def test_name_with_a_line_break_stays_on_one_line(self):
        self.write("a\nb.wad", DOOM)
        code, out, _ = self.run_it("a\nb.wad")
        self.assertEqual(code, 0)
        self.assertEqual(out.count("\n"), 1, out)
        self.assertIn("a\\nb.wad", out)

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
            # In a folder they are passed over.
            self.write("doom.wad", DOOM)
            code, out, err = self.run_it(".")
            self.assertEqual(code, 0, out + err)
            self.assertEqual([r[2] for r in self.lines(out)], ["./doom.wad"])
        finally:
            sock.close()

    def test_link_loop_and_links_to_one_file(self):
        self.write("tree/doom.wad", DOOM)
        os.symlink("..", os.path.join(self.dir, "tree", "up"))
        os.symlink("doom.wad", os.path.join(self.dir, "tree", "again.wad"))
        code, out, err = self.run_it("tree")
        self.assertEqual(code, 0, err)
        # Each real file once: the first path in sorted order.
        self.assertEqual(self.lines(out), [("OK", "Doom 1.9", "tree/again.wad")])

    @unittest.skipUnless(os.geteuid() == 0 or True, "")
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

    def test_json_parses_and_holds_every_field(self):
        self.write("doom.wad", DOOM)
        self.write("mod.wad", MOD)
        bad = os.fsencode(self.dir) + b"/bad\xff name.wad"
        with open(bad, "wb") as f:
            f.write(MOD)
        code, out, _ = self.run_it("--json", "doom.wad", "mod.wad", os.fsdecode(bad))
        self.assertEqual(code, 1)
        doc = json.loads(out)
        self.assertEqual([o["status"] for o in doc], ["ok", "not_valid", "not_valid"])
        doom = doc[0]
        self.assertEqual(doom["md5"], hashlib.md5(DOOM).hexdigest())
        self.assertEqual(doom["sha1"], hashlib.sha1(DOOM).hexdigest())
        self.assertEqual(doom["crc32"], "%08x" % __import__("zlib").crc32(DOOM))
        self.assertEqual((doom["game"], doom["version"], doom["size"]), ("Doom", "1.9", len(DOOM)))
        self.assertEqual(doom["diagnosis"], [])
        self.assertIn("Maps: MAP01, MAP02 (2 maps).", doc[1]["diagnosis"])
        # A name that isn't UTF-8: readable text, and the exact bytes beside it.
        self.assertEqual(doc[2]["path"], os.fsdecode(bad).replace("\udcff", "\ufffd"))
        self.assertEqual(base64.b64decode(doc[2]["path_base64"]), bad)
        self.assertNotIn("path_base64", doom)
        # Nothing at all is still a document.
        code, out, _ = self.run_it("--json", "--", "none.wad")
        self.assertEqual((code, json.loads(out)), (2, []))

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
            code, _, err = self.run_it(os.path.join(self.dir, "wads"), cwd=elsewhere)
            self.assertEqual(code, 2)
            self.assertIn("hashes.ini: no hash list there", err)
            code, out, _ = self.run_it("--list", os.path.join(self.dir, "hashes.ini"),
                                       os.path.join(self.dir, "wads"), cwd=elsewhere)
            self.assertEqual(code, 0, out)
            broken = self.write("broken.ini", b"[Other]\n")
            code, _, err = self.run_it("--list=" + broken, "wads")
            self.assertEqual(code, 2)
            self.assertIn("Error: Section [Main] does not exist!", err)
        finally:
            shutil.rmtree(elsewhere)

    def big_sparse(self, name, gib=1):
        """A file of a few GiB that takes seconds to digest and nothing on disk."""
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(b"PWAD")
            f.truncate(gib << 30)
        return path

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
        # On a pipe, nothing.
        _, _, err = self.run_it("--jobs=1", "a.wad")
        self.assertEqual(err, "")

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


class Search(unittest.TestCase):
    """--search in a made-up home: Steam with a second library named in
    libraryfolders.vdf, DOOMWADPATH with several folders, XDG data. Places of
    the real machine may add lines; only those inside the made-up home count."""

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="corvane-identify-home-")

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
                                                os.path.join(self.home, "wads", "two"), ""]))
        env.pop("DOOMWADDIR", None)
        done = subprocess.run([PROGRAM, "--search", "--verbose", "--list", list_file], env=env, cwd=self.home,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        out, err = done.stdout.decode(), done.stderr.decode()
        mine = [line for line in out.splitlines() if self.home in line]
        rows = [(line[:9].strip(), line.rpartition("  ")[2][len(self.home) + 1:]) for line in mine]
        self.assertEqual(rows, [
            ("OK", "wads/one/heretic.wad"),
            ("OK", "wads/two/doom.wad"),
            ("NOT VALID", "xdg/games/doom/mod.wad"),
            ("OK", ".local/share/Steam/steamapps/common/Ultimate Doom/base/DOOM.WAD"),
            ("NOT VALID", "games/SteamLibrary/steamapps/common/Doom 2/base/DOOM2.WAD"),
        ], out + err)
        self.assertEqual(done.returncode, 1, err)
        # --verbose names each place that exists, with why it was searched.
        for folder in ("wads/one", "wads/two", "xdg/games/doom"):
            self.assertIn("looking in %s (" % os.path.join(self.home, folder), err)
        self.assertIn("steamapps/common/Doom 2/base (", err)

    def test_nothing_found_says_so(self):
        list_file = self.put("hashes.ini", LIST.encode())
        self.put("wads/empty/readme.txt", b"no game here")
        empty = os.path.join(self.home, "wads", "empty")

        def run(wadpath, verbose):
            env = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, "none"),
                       XDG_DATA_DIRS=os.path.join(self.home, "none"), DOOMWADPATH=wadpath, DOOMWADDIR="")
            done = subprocess.run([PROGRAM, "--search", "--list", list_file] + (["--verbose"] if verbose else []),
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
            if done.stdout:
                self.skipTest("this machine has IWADs in a standard place: %s" % done.stdout.decode())
            self.assertEqual(done.returncode, 0, done.stderr)
            return done.stderr.decode()

        # Places of the system itself (none on a clean machine) count too.
        system = run("", True).count(": looking in ")
        none = "no game files: none of the places where IWADs are installed is on this machine\n"

        def some(n, verbose):
            return "no game files in the %d place%s where IWADs are installed on this machine%s\n" % (
                n, "" if n == 1 else "s", "" if verbose else " (--verbose lists them)")

        cases = [
            # DOOMWADPATH, --verbose, the end of what stderr says
            ("", False, some(system, False) if system else none),
            (empty, False, some(system + 1, False)),
            (empty, True, some(system + 1, True)),
        ]
        for wadpath, verbose, said in cases:
            with self.subTest(wadpath=wadpath, verbose=verbose):
                err = run(wadpath, verbose)
                self.assertTrue(err.endswith(said), err)
                self.assertEqual(": looking in %s (" % empty in err, verbose, err)

    def search(self, env, list_file):
        """--search --json with only env (bytes) around it; the exact bytes of
        the paths found inside the made-up home, stderr and the status."""
        env = dict(env)
        env.setdefault(b"PATH", os.environb.get(b"PATH", b"/usr/bin:/bin"))
        done = subprocess.run([PROGRAM, "--search", "--json", "--list", list_file], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=300)
        found = []
        for o in json.loads(done.stdout):
            path = base64.b64decode(o["path_base64"]) if "path_base64" in o else o["path"].encode()
            if path.startswith(os.fsencode(self.home)):
                found.append(path)
        return found, done.stderr, done.returncode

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
                        found, err, code = self.search(env, list_file)
                        self.assertEqual(found, expected, err)
                        self.assertEqual(code, 0, err)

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
                found, err, code = self.search({b"HOME": os.fsencode(home)}, list_file)
                wads = [os.path.join(home, steam)] + [os.path.join(home, library) for library in others]
                self.assertEqual(found, [os.fsencode(w + "/steamapps/common/Ultimate Doom/base/DOOM.WAD") for w in wads],
                                 err)
                self.assertEqual(code, 0, err)
                self.assertEqual(os.fsencode(home) + note in err, noted, err)


@unittest.skipUnless(os.path.isfile(FREEDOOM2), "the real IWADs were not fetched")
class RealFiles(unittest.TestCase):
    def test_freedoom_known_changed_cut_and_zipped(self):
        work = tempfile.mkdtemp(prefix="corvane-identify-real-")
        try:
            with open(FREEDOOM2, "rb") as f:
                data = bytearray(f.read())
            changed = bytearray(data)
            changed[len(changed) // 2] ^= 0x55
            for name, content in (("changed.wad", changed), ("cut.wad", data[: len(data) // 2])):
                with open(os.path.join(work, name), "wb") as f:
                    f.write(content)
            with zipfile.ZipFile(os.path.join(work, "zipped.zip"), "w", zipfile.ZIP_DEFLATED) as z:
                z.write(FREEDOOM2, "FREEDOOM2.WAD")
            done = subprocess.run([PROGRAM, "--list", BUNDLED, REAL, work], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=300)
            out = done.stdout.decode()
            self.assertEqual(done.returncode, 1, out + done.stderr.decode())
            expected = [
                "OK         FreeDM 0.12.1 (Debian package)",
                "OK         Freedoom: Phase 1 0.12.1 (Debian package)",
                "OK         Freedoom: Phase 2 0.12.1 (Debian package)",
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
