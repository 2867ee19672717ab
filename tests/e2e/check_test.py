"""The check as a user does it: the built corvane runs under the display in a
folder beside its hashes.ini; a path is typed into the picker's field key by
key and Check is pressed with real X input (xdotool). What shows on screen
tells the verdict: a known file shows no box titled "Corvane", an unknown one
shows one. Screenshots of each case are kept as artefacts."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

import x11

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from wad_builder import maps, wad  # noqa: E402

CORVANE = os.path.abspath(sys.argv.pop(1))
ARTIFACTS = os.path.abspath(sys.argv.pop(1))
TITLE = "Corvane - by Greyfen Software"
HASHES = """[Main]
numsections=1
section0=Doom
[Doom]
num=1
ver0=1.9
hash0=900150983CD24FB0D6963F7D28E17F72
"""


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


class UserSession(unittest.TestCase):
    """The program started in a folder with a hashes.ini and a wads folder."""
    HASHES = HASHES

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="corvane-e2e-")
        with open(os.path.join(self.folder, "hashes.ini"), "w", encoding="utf-8") as f:
            f.write(self.HASHES)
        os.mkdir(os.path.join(self.folder, "wads"))
        for name, content in (("known.wad", "abc"), ("unknown.wad", "not an IWAD")):
            with open(os.path.join(self.folder, "wads", name), "w") as f:
                f.write(content)
        self.proc = subprocess.Popen([CORVANE], cwd=self.folder, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = x11.wait_for(TITLE)
        self.assertIsNotNone(self.window, "no window appeared; shown: %s" % x11.titles())
        self.wid = self.window.id
        xdotool("windowfocus", "--sync", self.wid)

    def tearDown(self):
        if self.proc.poll() is None:
            window = x11.wait_for(TITLE, timeout=1)
            if window:
                x11.close(window)
            try:
                self.proc.communicate(timeout=15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.communicate()
        subprocess.run(["rm", "-rf", self.folder])

    def cwd(self):
        return os.readlink("/proc/%d/cwd" % self.proc.pid)

    def boxes(self):
        """Titles of the windows besides the main one."""
        return [t for t in x11.titles() if t != TITLE and t not in ("corvane",)]

    def type_path_and_check(self, path, shot):
        # The picker's field has the focus when the window opens.
        xdotool("type", "--delay", 15, path)
        time.sleep(0.5)
        self.assertEqual(self.boxes(), [], "typing showed a box")
        self.assertEqual(self.cwd(), self.folder, "typing moved the working directory")
        xdotool("key", "alt+c")  # the Check button's mnemonic
        time.sleep(1.5)
        x11.screenshot(os.path.join(ARTIFACTS, shot))
        return self.boxes()



class CheckAsAUser(UserSession):
    def test_known_file_shows_no_box(self):
        boxes = self.type_path_and_check(os.path.join(self.folder, "wads", "known.wad"), "check-known.png")
        self.assertEqual(boxes, [])

    def test_unknown_file_shows_one_box(self):
        boxes = self.type_path_and_check(os.path.join(self.folder, "wads", "unknown.wad"), "check-unknown.png")
        self.assertEqual(boxes, ["Corvane"])
        xdotool("key", "Return")  # OK
        deadline = time.monotonic() + 5
        while self.boxes() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.boxes(), [])

    def test_closing_during_a_check_ends_the_program(self):
        large = os.path.join(self.folder, "wads", "large.wad")
        with open(large, "wb") as f:
            f.truncate(1 << 30)  # sparse: long to read, nothing on disk
        xdotool("type", "--delay", 15, large)
        xdotool("key", "alt+c")
        time.sleep(0.3)
        x11.close(self.window)
        try:
            _, err = self.proc.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail("the program went on after its window was closed")
        self.assertEqual(self.proc.returncode, 0, err)
        self.assertEqual(self.boxes(), [])

    def test_choosing_in_the_dialog_moves_the_working_directory(self):
        xdotool("key", "Tab")    # from the field to the picker's button
        xdotool("key", "space")
        dialog = x11.wait_for("Select IWAD File", timeout=10)
        self.assertIsNotNone(dialog, "the file dialog didn't open; shown: %s" % x11.titles())
        xdotool("windowfocus", "--sync", dialog.id)
        xdotool("key", "ctrl+l")
        xdotool("type", "--delay", 15, os.path.join(self.folder, "wads", "known.wad"))
        xdotool("key", "Return")
        deadline = time.monotonic() + 10
        while x11.wait_for("Select IWAD File", timeout=0.1) and time.monotonic() < deadline:
            time.sleep(0.1)
        x11.screenshot(os.path.join(ARTIFACTS, "check-dialog-chosen.png"))
        self.assertEqual(self.cwd(), os.path.join(self.folder, "wads"))
        self.assertEqual(self.boxes(), [])


class DiagnosisAsAUser(UserSession):
    """Files that match nothing in the bundled list: the box says why. The
    screenshots show what a player reads."""
    HASHES = open(os.environ["CORVANE_BUNDLED_LIST"], encoding="utf-8").read()

    def write(self, name, data):
        path = os.path.join(self.folder, "wads", name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def expect_box(self, path, shot):
        boxes = self.type_path_and_check(path, shot)
        # A real file takes a while to digest, more so in a sanitizer build
        # on a busy machine.
        deadline = time.monotonic() + 60
        while not boxes and time.monotonic() < deadline:
            time.sleep(0.2)
            boxes = self.boxes()
        if boxes:
            time.sleep(0.5)  # drawn
            x11.screenshot(os.path.join(ARTIFACTS, shot))
        self.assertEqual(boxes, ["Corvane"])
        xdotool("key", "Return")

    def test_cut_short_freedoom(self):
        real = os.path.join(os.environ["CORVANE_REAL_IWADS_DIR"], "freedoom2.wad")
        if not os.path.exists(real):
            self.skipTest("freedoom2.wad was not fetched")
        with open(real, "rb") as f:
            data = f.read()
        self.expect_box(self.write("freedoom2.wad", data[: len(data) // 2]), "diagnosis-cut-short.png")

    def test_mod_with_two_maps(self):
        self.expect_box(self.write("mymod.wad", wad(b"PWAD", maps(["MAP01", "MAP02"]))), "diagnosis-mod.png")


if __name__ == "__main__":
    unittest.main(verbosity=2)
