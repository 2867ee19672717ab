"""Starts the built corvane under the current display, sees its window and
closes it; the process must then end with exit code 0. Arguments, even the
toolkit's own help option, change nothing."""
import os
import subprocess
import sys
import tempfile
import unittest

import x11

CORVANE = os.path.abspath(sys.argv.pop(1))
ARTIFACTS = os.path.abspath(sys.argv.pop(1))
TITLE = "Corvane - by Greyfen Software"
HASHES = """[Main]
numsections=1
section0=Doom
[Doom]
num=1
ver0=1.9
hash0=1CD63C5DDFF1BF8CE844237F580E9CF3
"""


class Smoke(unittest.TestCase):
    def run_and_close(self, args, shot):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "hashes.ini"), "w") as f:
                f.write(HASHES)
            proc = subprocess.Popen([CORVANE] + args, cwd=folder, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            try:
                window = x11.wait_for(TITLE)
                self.assertIsNotNone(window, "no window appeared; shown: %s" % x11.titles())
                x11.screenshot(os.path.join(ARTIFACTS, shot))
                self.assertEqual([t for t in x11.titles() if "Corvane" in t or "corvane" in t], [TITLE],
                                 "only the main window is shown")
                x11.close(window)
                out, err = proc.communicate(timeout=15)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.communicate()
            self.assertEqual(proc.returncode, 0, err)
            return out + err

    def test_start_and_close(self):
        self.run_and_close([], "smoke.png")

    def test_arguments_are_ignored(self):
        output = self.run_and_close(["--help", "--verbose", "file.wad"], "smoke-args.png")
        self.assertNotIn("Usage", output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
