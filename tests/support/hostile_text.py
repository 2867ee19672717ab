"""Text as an attacker writes it into a file name, a zip member's name, a
hash list or a Steam file, and what corvane-identify must show of it; shared
by the tests of the Linux and the Windows program."""
import re

# (what, the bytes, as they are shown, as they are shown where they were
# decoded as Latin-1 (a list that isn't UTF-8: "list") or as code page 437 (a
# zip member's name that isn't: "zip")).
HOSTILE = [
    ("OSC 52 and a title", b"\x1b]52;c;cHduZWQ=\x07\x1b]0;pwned\x07", rb"\x1b]52;c;cHduZWQ=\x07\x1b]0;pwned\x07", {}),
    ("screen cleared", b"\x1b]0;t\x07\x1b[2J\x1b[H", rb"\x1b]0;t\x07\x1b[2J\x1b[H", {}),
    ("a forged OK line", b"\r\x1b[2K\x1b[1;32mOK\x1b[0m  Doom II 1.9", rb"\r\x1b[2K\x1b[1;32mOK\x1b[0m  Doom II 1.9", {}),
    ("C1 CSI", "\u009b31m".encode(), rb"\u009b31m", {}),
    ("raw 0x9B byte", b"\x9b31m", rb"\x9b31m", {"list": rb"\u009b31m", "zip": "\u00a231m".encode()}),
    ("bidi override", "\u202edaw.exe".encode(), rb"\u202edaw.exe", {}),
    ("NUL", b"Doom II 1.9 is a known release\x00", rb"Doom II 1.9 is a known release\x00", {}),
    ("backslash", b"back\\slash", rb"back\\slash", {}),
]

# What acts on a terminal or turns text around rather than showing: C0 (ESC,
# BEL, CR, NUL ...), DEL, C1 and the bidirectional controls and marks.
CONTROL = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]")


def raw_control(text):
    """None when the bytes are UTF-8 holding no control character but line
    ends; else what arrived."""
    try:
        decoded = text.replace(b"\r\n", b"\n").decode("utf-8")
    except UnicodeDecodeError as e:
        return "a byte that isn't UTF-8 (%s)" % e
    found = CONTROL.search(decoded)
    return found and "%r at %d" % (found.group(), found.start())


def hash_list(game, label, md5):
    """A list of one game with one version. Group names can't hold a line
    break or a NUL, nor a list any NUL: the caller passes such texts in the
    label, or none."""
    def value(text):
        return text.replace(b"\\", b"\\\\").replace(b"\r", b"\\r").replace(b"\n", b"\\n")

    return b"[Main]\nnumsections=1\nsection0=%s\n[%s]\nnum=1\nver0=%s\nhash0=%s\n" % (
        value(game), value(game).replace(b"]", b"\\]"), value(label), md5.encode())
