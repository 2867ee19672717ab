"""Corvane for Windows as a user meets it: the built corvane.exe runs under
Wine on the display (Xvfb, no window manager) and is driven with real X input
(xdotool): paths typed (or pasted) into the picker's field, buttons clicked,
message boxes answered. Windows are told apart by title; the rest is read off
the pixels (wine_screen.py): where the controls are, which rows of the two
check lists are ticked, which icon a message box shows. Screenshots of each
case are kept as artefacts.

    gui_test.py CORVANE_EXE ZIP_FILE ARTIFACTS_DIR REAL_IWADS_DIR

Runs on Debian's python3 with python3-xlib, with DISPLAY set. Wine runs in a
prefix of the test's own, made afresh and ended with it."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
if not os.environ.get("DISPLAY"):
    sys.exit("DISPLAY is not set: run under xvfb-run")
import wine_screen as screen  # noqa: E402
import x11  # noqa: E402

if len(sys.argv) < 5:
    sys.exit("usage: gui_test.py CORVANE_EXE ZIP_FILE ARTIFACTS_DIR REAL_IWADS_DIR")
EXE, ZIP, ARTIFACTS, REAL_IWADS = (os.path.abspath(a) for a in sys.argv[1:5])
del sys.argv[1:5]
if not os.path.isfile(EXE):
    sys.exit("no %s: build it first (scripts/build-windows.sh)" % EXE)

FREEDOOM2 = os.path.join(REAL_IWADS, "freedoom2.wad")  # Debian's freedoom 0.12.1-2
WINE_SH = os.path.join(HERE, "wine.sh")
BUNDLED_LIST = os.path.join(HERE, "..", "..", "data", "hashes.ini")
TITLE = "Corvane - by Greyfen Software"
ZIP_FILES = ["LICENSE.txt", "README.txt", "THIRD-PARTY-LICENSES.txt", "corvane-identify.exe", "corvane.exe",
             "hashes.ini"]

START_TIMEOUT = 45  # Wine's first start in a new prefix takes a while
BOX_TIMEOUT = 15
EXIT_TIMEOUT = 20

# A small list whose two lists sort against each other: Doom is the first
# game with the second version, Heretic the second game with the first.
DOOM, HERETIC = b"IWAD Doom test", b"IWAD Heretic test"
SMALL_LIST = """[Main]
numsections=2
section0=Doom
section1=Heretic
[Doom]
num=1
ver0=1.9
hash0=%s
[Heretic]
num=1
ver0=1.3
hash0=%s
""" % (hashlib.md5(DOOM).hexdigest(), hashlib.md5(HERETIC).hexdigest())
NON_ASCII = "Ελληνικά 中文 ü"  # Greek and Chinese: outside every ANSI code page

work = None
env = None


def windows_path(path):
    """The path as a Windows program sees it: Wine maps / to drive Z:."""
    return "Z:" + path.replace("/", "\\")


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=30)


def wine(*args, timeout=EXIT_TIMEOUT):
    return subprocess.run([WINE_SH] + list(args), env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)


def end_wine():
    """Ends every program of the test's prefix."""
    subprocess.run(["wineserver", "-k"], env=dict(env, WINEPREFIX=env["CORVANE_WINEPREFIX"]),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)


def setUpModule():
    global work, env
    work = tempfile.mkdtemp(prefix="corvane-wine-gui-")
    env = dict(os.environ, CORVANE_WINEPREFIX=os.path.join(work, "prefix"))
    os.makedirs(ARTIFACTS, exist_ok=True)
    try:
        made = wine("cmd", "/c", "exit 0", timeout=300)
    except subprocess.TimeoutExpired:
        made = None
    if made is None or made.returncode != 0:
        tearDownModule()  # not called when this fails
        raise RuntimeError("Wine can't start: %s" % (made.stdout.decode(errors="replace") if made else "timed out"))

    small = os.path.join(work, "small")
    os.makedirs(os.path.join(small, NON_ASCII))
    os.makedirs(os.path.join(small, "folder.wad"))
    for name, content in (("hashes.ini", SMALL_LIST.encode()), ("doom.wad", DOOM),
                          ("heretic.wad", HERETIC), ("unknown.wad", b"not an IWAD"),
                          (os.path.join(NON_ASCII, "doom.wad"), DOOM)):
        with open(os.path.join(small, name), "wb") as f:
            f.write(content)
    os.makedirs(os.path.join(work, "bundled"))
    shutil.copy(BUNDLED_LIST, os.path.join(work, "bundled", "hashes.ini"))
    os.makedirs(os.path.join(work, "no list"))


def tearDownModule():
    if work:
        end_wine()
        shutil.rmtree(work, ignore_errors=True)


def bundled_rows(game, version):
    """The rows of game and version in the bundled list's two lists, sorted
    as the lists sort them (case-blind)."""
    sections, current = {}, None
    with open(BUNDLED_LIST, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif "=" in line and current is not None and not line.startswith(";"):
                key, value = line.split("=", 1)
                current[key.strip()] = value.strip()
    main = sections["Main"]
    games = [main["section%d" % i] for i in range(int(main["numsections"]))]
    labels = {v.casefold(): v for g in games for k, v in sections[g].items() if k.startswith("ver")}
    return (sorted(games, key=str.casefold).index(game),
            sorted(labels.values(), key=str.casefold).index(version))


class WineCase(unittest.TestCase):
    proc = None
    case = None  # the row of a table being checked

    def start(self, folder, exe=EXE):
        """Starts Corvane with folder as its working directory."""
        self.log = open(os.path.join(work, "%s.log" % self.id().split(".")[-1]), "w+")
        self.proc = subprocess.Popen([WINE_SH, exe], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.addCleanup(self.stop)

    def stop(self):
        if self.proc.poll() is None:
            try:
                wine("taskkill", "/im", "corvane.exe")
                self.proc.wait(EXIT_TIMEOUT)
            except subprocess.TimeoutExpired:
                end_wine()  # a box left open can keep the window from closing
                try:
                    self.proc.wait(EXIT_TIMEOUT)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
        self.log.close()

    def output(self):
        self.log.seek(0)
        return self.log.read().replace("\r", "")

    def shoot(self, name):
        x11.screenshot(os.path.join(ARTIFACTS, name))

    def fail_shot(self, message):
        name = "windows-failed-%s%s.png" % (self.id().split(".")[-1],
                                            "-" + self.case.replace(" ", "-") if self.case else "")
        self.shoot(name)
        self.fail("%s\nwindows shown: %s; screen: %s" % (message, x11.titles(), os.path.join(ARTIFACTS, name)))

    def wait_window(self, title, timeout=BOX_TIMEOUT):
        window = x11.wait_for(title, timeout)
        if window is None:
            self.fail_shot("no window titled %r after %d s" % (title, timeout))
        return window

    def pixels(self, window):
        try:
            return screen.Shot(window.id)
        except Exception as e:  # the window went away
            self.fail_shot("can't read the window %s: %r" % (window.id, e))

    def boxes(self):
        return [(t, w) for t, w in x11.shown_windows() if t != TITLE]

    def wait_box(self, timeout=BOX_TIMEOUT):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            boxes = self.boxes()
            if boxes:
                time.sleep(0.3)  # drawn
                return boxes[0]
            time.sleep(0.1)
        self.fail_shot("no message box after %d s" % timeout)

    def answer(self, box):
        """Presses the box's default button: a click on its caption makes it
        the active window, then Return."""
        width = box.get_geometry().width
        xdotool("mousemove", "--window", box.id, width // 2, 6, "click", 1)
        xdotool("key", "Return")
        end = time.monotonic() + 5
        while time.monotonic() < end:
            if all(w.id != box.id for _, w in x11.shown_windows()):
                return
            time.sleep(0.1)
        self.fail_shot("the box stayed after Return")

    def wait_main_window(self):
        """The main window, once shown with no box beside it."""
        end = time.monotonic() + START_TIMEOUT
        while time.monotonic() < end:
            shown = dict(x11.shown_windows())
            others = sorted(t for t in shown if t != TITLE)
            if others:
                time.sleep(0.5)
                self.fail_shot("a window besides the main one: %s" % others)
            if TITLE in shown:
                time.sleep(1)  # drawn, and time for a box to follow
                if x11.titles() == [TITLE]:
                    return shown[TITLE]
            if self.proc.poll() is not None:
                self.fail_shot("corvane.exe ended (%d) before its window showed: %s"
                               % (self.proc.returncode, self.output()))
            time.sleep(0.1)
        self.fail_shot("no window titled %r after %d s" % (TITLE, START_TIMEOUT))

    def wait_exit(self):
        try:
            return self.proc.wait(EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail_shot("corvane.exe still runs %d s later" % EXIT_TIMEOUT)


class MainWindow(WineCase):
    """The main window, started in a folder beside a hashes.ini."""
    folder = "small"

    def setUp(self):
        self.start(os.path.join(work, self.folder))
        self.window = self.wait_main_window()
        self.find_controls()

    def find_controls(self):
        found = [c for c in screen.controls(self.pixels(self.window)) if c[3] - c[1] < 40]
        if len(found) < 3:
            self.fail_shot("the field and buttons weren't found: %s" % found)
        self.field = max(found, key=lambda c: c[2] - c[0])
        below = sorted((c for c in found if c[1] > self.field[3]), key=lambda c: c[1])
        if len(below) < 2:
            self.fail_shot("Check and About weren't found below the field %s: %s" % (self.field, found))
        self.check, self.about = below[0], below[-1]

    def click(self, control, dx=None):
        left, top, right, bottom = control
        x = left + dx if dx is not None else (left + right) // 2
        xdotool("mousemove", "--window", self.window.id, x, (top + bottom) // 2, "click", 1)

    def clear_field(self):
        # Focus stays where the last click put it: the field first.
        self.click(self.field, dx=10)
        xdotool("key", "ctrl+a", "BackSpace")

    def type_path(self, path):
        self.clear_field()
        xdotool("type", "--delay", 10, windows_path(path))

    def paste_path(self, path):
        # xdotool types text outside the keyboard map by remapping a spare
        # key for a moment, and Wine misses most of those keys.
        self.clear_field()
        clipboard = screen.Clipboard(windows_path(path))
        try:
            # Wine reads what the clipboard offers when its owner changes; a
            # paste before that finds it empty.
            if not clipboard.asked.wait(10):
                self.fail_shot("Wine didn't look at the clipboard")
            # On a loaded machine Wine may lose the key press: once more
            # after a while, never twice in quick succession.
            for _ in range(2):
                xdotool("key", "ctrl+v")
                if clipboard.taken.wait(20):
                    break
            else:
                self.fail_shot("the program didn't take the clipboard")
        finally:
            clipboard.close()

    def ticks(self, timeout=2.0):
        """The ticked rows of the game and version lists, and their shown rows.
        A shot taken while a list repaints after a check may miss some of its
        rows, so a bad reading is taken again for a moment."""
        end = time.monotonic() + timeout
        while True:
            lists = screen.check_lists(self.pixels(self.window))
            if len(lists) == 2 or time.monotonic() > end:
                break
            time.sleep(0.2)
        if len(lists) != 2:
            self.fail_shot("expected two check lists, read %d: %s" % (len(lists), lists))
        return tuple({i for i, t in enumerate(rows) if t} for rows in lists), [len(rows) for rows in lists]

    def wait_ticks(self, expected, timeout=BOX_TIMEOUT):
        end = time.monotonic() + timeout
        while True:
            ticked, _ = self.ticks()
            if ticked == expected or time.monotonic() > end or self.boxes():
                break
            time.sleep(0.2)
        if ticked != expected:
            self.fail_shot("ticked rows (game, version): %s, expected %s" % (ticked, expected))

    def press_check(self):
        self.click(self.check)

    def press_alt_c(self):
        # The focus is still in the field, where the path went. Alt is held
        # a moment before the letter, as a hand does: Wine takes a chord sent
        # at once for the letter alone the first time.
        xdotool("keydown", "alt")
        time.sleep(0.3)
        xdotool("key", "c")
        time.sleep(0.3)
        xdotool("keyup", "alt")

    def check_and_expect(self, enter, path, verdict, shot, press=None):
        """Enters path, presses Check (by default a click) and expects the
        verdict: the rows ticked in each list, or the icon of the box titled
        "Corvane"."""
        enter(path)
        time.sleep(0.3)
        (press or self.press_check)()
        if isinstance(verdict, tuple):
            self.wait_ticks(verdict)
            time.sleep(1.0)
            self.shoot(shot)
            self.assertEqual([t for t, _ in self.boxes()], [], "a known file showed a box")
        else:
            title, box = self.wait_box()
            self.shoot(shot)
            self.assertEqual(title, "Corvane")
            kind = screen.icon_kind(self.pixels(box))
            self.answer(box)
            self.assertEqual(kind, verdict, "the box's icon")
            self.assertEqual(self.ticks()[0], (set(), set()), "rows ticked after a failed check")


class CheckingFiles(MainWindow):
    def test_verdicts_in_turn(self):
        # One window for all: each check must first clear the ticks of the last.
        small = os.path.join(work, "small")
        cases = [
            ("known", self.type_path, "doom.wad", ({0}, {1}), "windows-check-doom.png"),
            ("another known", self.type_path, "heretic.wad", ({1}, {0}), "windows-check-heretic.png"),
            ("unknown", self.type_path, "unknown.wad", "warning", "windows-not-valid.png"),
            ("missing", self.type_path, "missing.wad", "error", "windows-missing.png"),
            ("known in a non-ASCII folder", self.paste_path, os.path.join(NON_ASCII, "doom.wad"),
             ({0}, {1}), "windows-non-ascii.png"),
            ("a folder", self.type_path, "folder.wad", "error", "windows-folder.png"),
            # Alt and the marked letter press Check from the field.
            ("known, Alt+C", self.type_path, "heretic.wad", ({1}, {0}), "windows-alt-c.png",
             self.press_alt_c),
            ("missing, Alt+C", self.type_path, "missing.wad", "error", "windows-alt-c-missing.png",
             self.press_alt_c),
        ]
        for name, enter, path, verdict, shot, *press in cases:
            self.case = name
            with self.subTest(name):
                try:
                    self.check_and_expect(enter, os.path.join(small, path), verdict, shot, *press)
                finally:
                    for _, box in self.boxes():
                        self.answer(box)

    def test_about_box_closes_back_to_the_window(self):
        self.click(self.about)
        title, box = self.wait_box()
        self.shoot("windows-about.png")
        self.assertEqual(title, "About Corvane")
        self.answer(box)
        self.assertEqual(x11.titles(), [TITLE])
        self.assertIsNone(self.proc.poll())

    def test_closing_the_window_ends_the_program(self):
        closed = wine("taskkill", "/im", "corvane.exe")
        self.assertEqual(closed.returncode, 0, closed.stdout)
        self.assertEqual(self.wait_exit(), 0, self.output())
        self.assertEqual(x11.titles(), [])


class BundledList(MainWindow):
    folder = "bundled"

    def test_window_shows_the_list(self):
        self.shoot("windows-main.png")
        ticked, shown = self.ticks()
        self.assertEqual(ticked, (set(), set()))
        # 22 games and over a hundred versions: both lists are full.
        self.assertGreaterEqual(min(shown), 10, "rows shown in the game and version lists")
        self.assertEqual(x11.titles(), [TITLE])

    @unittest.skipUnless(os.path.isfile(FREEDOOM2), "no %s: the real IWADs weren't fetched" % FREEDOOM2)
    def test_freedoom2_is_known(self):
        game, version = bundled_rows("Freedoom: Phase 2", "0.12.1 (Debian package)")
        shown = min(self.ticks()[1])
        if max(game, version) >= shown:
            self.fail("rows %d and %d aren't both among the %d shown" % (game, version, shown))
        self.check_and_expect(self.type_path, FREEDOOM2, ({game}, {version}), "windows-known.png")


    @unittest.skipUnless(os.path.isfile(FREEDOOM2), "no %s: the real IWADs weren't fetched" % FREEDOOM2)
    def test_changed_freedoom2_is_diagnosed_and_its_report_copied(self):
        with open(FREEDOOM2, "rb") as f:
            data = bytearray(f.read())
        data[len(data) // 2] ^= 0x55
        changed = os.path.join(work, "changed", "freedoom2.wad")
        os.makedirs(os.path.dirname(changed), exist_ok=True)
        with open(changed, "wb") as f:
            f.write(data)
        self.type_path(changed)
        time.sleep(0.3)
        self.press_check()
        title, box = self.wait_box()
        self.shoot("windows-diagnosis.png")
        self.assertEqual(title, "Corvane")
        self.assertEqual(screen.icon_kind(self.pixels(box)), "warning")
        # OK has the focus; Tab moves it to "Copy details", space presses it.
        width = box.get_geometry().width
        xdotool("mousemove", "--window", box.id, width // 2, 6, "click", 1)
        xdotool("key", "Tab")
        xdotool("key", "space")
        end = time.monotonic() + BOX_TIMEOUT
        report = None
        while time.monotonic() < end and not (report and report.startswith("File: ")):
            time.sleep(0.3)
            report = screen.read_clipboard()
        self.assertIsNotNone(report, "nothing on the clipboard after Copy details")
        lines = report.replace("\r\n", "\n").split("\n")
        for line in ("File: " + windows_path(changed),
                     "Size: 28,544,136 bytes",
                     "MD5: " + hashlib.md5(data).hexdigest().upper(),
                     "SHA-1: " + hashlib.sha1(data).hexdigest().upper(),
                     "CRC-32: %08X" % zlib.crc32(data),
                     "Kind: IWAD",
                     "Game: Freedoom: Phase 2",
                     "Maps: MAP01\u2013MAP32 (32 maps)",
                     "Diagnosis: Same size as Freedoom: Phase 2 0.12.1 (Debian package) (28,544,136 bytes), "
                     "but other bytes: a changed or corrupted copy of it.",
                     "Corvane 2.2"):
            self.assertIn(line, lines, report)
        self.assertEqual([t for t, _ in self.boxes()], [], "the box stayed after Copy details")


REAL_FILES = ("freedm.wad", "freedoom1.wad", "freedoom2.wad")


@unittest.skipUnless(all(os.path.isfile(os.path.join(REAL_IWADS, f)) for f in REAL_FILES),
                     "the real IWADs weren't fetched")
class FindGames(WineCase):
    """Find games in a prefix whose Steam (found through the registry, as on
    Windows) has the real Freedoom files in its copy of the 2024 re-release;
    the rows are read back from the clipboard after Ctrl+A, Ctrl+C."""
    STEAM_KEY = "HKCU\\Software\\Valve\\Steam"

    def chord(self, modifier, key):
        # Held a moment first, as press_alt_c does: Wine misses a chord sent at once.
        xdotool("keydown", modifier)
        time.sleep(0.3)
        xdotool("key", key)
        time.sleep(0.3)
        xdotool("keyup", modifier)

    def test_find_games_lists_the_steam_library(self):
        steam = os.path.join(work, "Steam")
        games = os.path.join(steam, "steamapps", "common", "Ultimate Doom", "base")
        os.makedirs(games, exist_ok=True)
        os.makedirs(os.path.join(steam, "config"), exist_ok=True)
        with open(os.path.join(steam, "config", "libraryfolders.vdf"), "w") as f:
            f.write('"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"%s"\n\t\t"apps"\n\t\t{\n'
                    '\t\t\t"2280"\t\t"1"\n\t\t}\n\t}\n}\n' % windows_path(steam).replace("\\", "\\\\"))
        with open(os.path.join(steam, "steamapps", "appmanifest_2280.acf"), "w") as f:
            f.write('"AppState"\n{\n\t"appid"\t\t"2280"\n\t"installdir"\t\t"Ultimate Doom"\n}\n')
        for name in REAL_FILES:
            shutil.copy(os.path.join(REAL_IWADS, name), games)
        added = wine("reg", "add", self.STEAM_KEY, "/v", "SteamPath", "/t", "REG_SZ", "/d",
                     windows_path(steam).replace("\\", "/"), "/f")
        self.assertEqual(added.returncode, 0, added.stdout)
        self.addCleanup(wine, "reg", "delete", self.STEAM_KEY, "/v", "SteamPath", "/f")

        self.start(os.path.join(work, "bundled"))
        main = self.wait_main_window()
        xdotool("mousemove", "--window", main.id, main.get_geometry().width // 2, 6, "click", 1)
        self.chord("alt", "f")  # the mnemonic of "Find games..."
        window = self.wait_window("Game files - Corvane", START_TIMEOUT)
        text = ""
        end = time.monotonic() + 120
        while "3 files:" not in text and time.monotonic() < end:
            time.sleep(1)
            self.chord("ctrl", "a")
            self.chord("ctrl", "c")
            text = (screen.read_clipboard() or "").replace("\r\n", "\n")
        time.sleep(0.5)
        self.shoot("windows-find-games.png")
        lines = text.split("\n")
        self.assertEqual(len([line for line in lines if line]), 4, text)
        for line, (name, game) in zip(lines, (("freedm.wad", "FreeDM"), ("freedoom1.wad", "Freedoom: Phase 1"),
                                              ("freedoom2.wad", "Freedoom: Phase 2"))):
            self.assertTrue(line.startswith("OK         %s 0.12.1 (Debian package)" % game), line)
            self.assertTrue(line.endswith("  " + windows_path(os.path.join(games, name))), line)
        self.assertEqual(lines[3], "3 files: 3 known releases")
        x11.close(window)


class WithoutList(WineCase):
    def test_start_without_list_shows_the_log_and_ends(self):
        self.start(os.path.join(work, "no list"))
        box = self.wait_window("Corvane Error", START_TIMEOUT)
        time.sleep(0.5)
        self.shoot("windows-no-list.png")
        self.answer(box)
        self.assertEqual(self.wait_exit(), 0, self.output())
        self.assertEqual(x11.titles(), [])


class Zip(WineCase):
    def test_unzipped_folder_finds_its_list(self):
        self.assertTrue(os.path.isfile(ZIP), "no %s" % ZIP)
        with zipfile.ZipFile(ZIP) as z:
            self.assertEqual(sorted(z.namelist()), ZIP_FILES)
            # As Explorer's "Extract all" and a double-click leave it: the
            # program started in its own folder, of any name.
            folder = os.path.join(work, "Corvane Prüfung ΔΟΚ")
            z.extractall(folder)
        with open(os.path.join(folder, "hashes.ini"), "rb") as a, open(BUNDLED_LIST, "rb") as b:
            self.assertEqual(a.read(), b.read(), "the zip's hashes.ini isn't the bundled list")
        self.start(folder, exe="corvane.exe")
        window = self.wait_main_window()
        self.shoot("windows-zip.png")
        lists = screen.check_lists(self.pixels(window))
        self.assertEqual(len(lists), 2, "check lists read: %s" % lists)
        self.assertGreaterEqual(min(len(rows) for rows in lists), 10, "rows shown in the lists")


if __name__ == "__main__":
    unittest.main(verbosity=2)
