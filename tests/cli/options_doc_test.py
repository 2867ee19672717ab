"""corvane-identify's options as --help lists them (from the program's own
table) against the manual page and the README: the same options, in the same
order, with the same short letters and value names; every option the two
texts name is one the program takes.

    options_doc_test.py CORVANE_IDENTIFY MAN_PAGE README
"""
import os
import re
import subprocess
import sys
import unittest

PROGRAM, MAN, README = (os.path.abspath(a) for a in sys.argv[1:4])
del sys.argv[1:4]

# "  -l, --list=FILE    the hash list", "      --json         one JSON", "      --   ..."
HELP_ROW = re.compile(r"^  (?:-(\w), |    )--([\w-]*)(?:=([A-Z]+))? +\S")
# A manual page tag once its fonts are gone: "-l, --list=FILE", "--json", "--".
MAN_TAG = re.compile(r"^(?:-(\w), )?--([\w-]*)(?:=([A-Z]+))?$")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def help_options():
    """(short, long, value) of each row of --help, in order."""
    out = subprocess.run([PROGRAM, "--help"], stdout=subprocess.PIPE, check=True, timeout=60).stdout.decode()
    return [m.groups() for m in map(HELP_ROW.match, out.splitlines()) if m]


def roff_plain(line):
    """A roff line without its font changes and with plain hyphens."""
    line = re.sub(r"^\.B\s+", "", line)
    return re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-")


def man_options(text):
    """(short, long, value) of each tag in the OPTIONS section, in order."""
    section = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", text, re.S | re.M).group(1).splitlines()
    options = []
    for tp, tag in zip(section, section[1:]):
        if tp == ".TP":
            match = MAN_TAG.match(roff_plain(tag))
            if not match:
                raise AssertionError("a tag in OPTIONS that names no option: %r" % tag)
            options.append(match.groups())
    return options


def readme_section(text):
    """The README's part on corvane-identify."""
    return re.search(r"^## corvane-identify.*?(?=^## )", text, re.S | re.M).group(0)


class OptionsDocumented(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.help = help_options()
        cls.longs = {name: (short, value) for short, name, value in cls.help}

    def test_help_lists_the_options(self):
        # The table behind --help, seen whole: a row that stops matching
        # would drop an option from the comparisons below.
        self.assertEqual([name for _, name, _ in self.help],
                         ["search", "list", "all", "follow", "json", "digest", "jobs", "verbose", "help", "version",
                          ""])

    def test_manual_page_lists_the_same_options(self):
        self.assertEqual(man_options(read(MAN)), self.help)

    def test_long_options_named_anywhere_exist(self):
        for where, text in (("manual page", roff_plain(read(MAN))), ("README", readme_section(read(README)))):
            for name, value in re.findall(r"(?<![\w-])--([a-z][\w-]*)(?:[ =]([A-Z]+)\b)?", text):
                with self.subTest(where=where, option=name):
                    self.assertIn(name, self.longs)
                    if value:
                        self.assertEqual(value, self.longs[name][1])

    def test_short_and_long_pairs_in_the_readme(self):
        pairs = re.findall(r"`-(\w)` \(`--([\w-]+)`\)", readme_section(read(README)))
        self.assertTrue(pairs, "the README pairs no short option with its long one any more: widen this test")
        for short, name in pairs:
            with self.subTest(option=name):
                self.assertEqual(self.longs.get(name, (None,))[0], short)


if __name__ == "__main__":
    unittest.main()
