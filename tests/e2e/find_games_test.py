"""Find games as a player uses it: the built corvane runs in a made-up home
whose XDG data folder holds the real Freedoom files; Alt+F (real X input,
xdotool) opens the game-files window on the standard places; Ctrl+A and
Ctrl+C in its table put the rows on the clipboard, read back here; a
screenshot of the window is kept as an artefact."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import desktop
import x11

# The X clipboard's reader that the Wine tests use: any program's clipboard.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows"))
from wine_screen import read_clipboard  # noqa: E402

CORVANE = os.path.abspath(sys.argv.pop(1))
ARTIFACTS = os.path.abspath(sys.argv.pop(1))
TITLE = "Corvane - by Greyfen Software"
GAME_FILES = "Game files - Corvane"
REAL = os.environ.get("CORVANE_REAL_IWADS_DIR", "")
FILES = ("freedm.wad", "freedoom1.wad", "freedoom2.wad")


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


@unittest.skipUnless(all(os.path.exists(os.path.join(REAL, f)) for f in FILES),
                     "the real Freedoom files were not fetched")
class FindGamesAsAPlayer(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="corvane-find-")
        games = os.path.join(self.folder, "home", ".local", "share", "games", "doom")
        os.makedirs(games)
        for name in FILES:
            shutil.copy(os.path.join(REAL, name), games)
        shutil.copy(os.environ["CORVANE_BUNDLED_LIST"], os.path.join(self.folder, "hashes.ini"))
        env = desktop.places_only_in(self.folder, os.environ)
        self.proc = subprocess.Popen([CORVANE], cwd=self.folder, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def tearDown(self):
        if self.proc.poll() is None:
            for title in (GAME_FILES, TITLE):
                window = x11.wait_for(title, timeout=1)
                if window:
                    x11.close(window)
                    time.sleep(0.3)
            desktop.wait_for_end(self.proc)
        shutil.rmtree(self.folder, ignore_errors=True)

    def test_find_games_lists_the_real_freedoom_files(self):
        main = x11.wait_for(TITLE)
        self.assertIsNotNone(main, "no window appeared; shown: %s" % x11.titles())
        xdotool("windowfocus", "--sync", main.id)
        xdotool("key", "alt+f")  # the mnemonic of "Find games…"
        window = x11.wait_for(GAME_FILES, timeout=15)
        self.assertIsNotNone(window, "Find games opened nothing; shown: %s" % x11.titles())
        xdotool("windowfocus", "--sync", window.id)
        # The table has the focus; the rows come as they are judged, so copy
        # until the closing line counts them all (a sanitizer build is slow).
        text = ""
        deadline = time.monotonic() + 120
        while "3 files:" not in text and time.monotonic() < deadline:
            time.sleep(0.5)
            xdotool("key", "ctrl+a")
            xdotool("key", "ctrl+c")
            text = read_clipboard() or ""
        time.sleep(0.3)
        x11.screenshot(os.path.join(ARTIFACTS, "find-games.png"))
        lines = text.splitlines()
        games = os.path.join(self.folder, "home", ".local", "share", "games", "doom")
        self.assertEqual(len(lines), 4, text)
        for line, (name, game) in zip(lines, (("freedm.wad", "FreeDM"), ("freedoom1.wad", "Freedoom: Phase 1"),
                                              ("freedoom2.wad", "Freedoom: Phase 2"))):
            self.assertTrue(line.startswith("OK         %s 0.12.1 (Debian package)" % game), line)
            self.assertTrue(line.endswith("  " + os.path.join(games, name)), line)
        self.assertEqual(lines[3], "3 files: 3 known releases")

        # Closing the program with the game-files window open ends it.
        x11.close(main)
        try:
            _, err = self.proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the program went on after its window was closed")
        self.assertEqual(self.proc.returncode, 0, err)


if __name__ == "__main__":
    unittest.main(verbosity=2)
