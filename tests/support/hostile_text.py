"""Text as an attacker writes it into a file name, a zip member's name, a
hash list or a Steam file, and what corvane-identify must show of it; shared
by the tests of the Linux and the Windows program."""
import re
import unicodedata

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
    # Text that looks like what it isn't: separators that break the details
    # into forged lines, characters that don't show at all.
    ("line separators forging a known release",
     "doom2.wad\u2028Known release: Doom II 1.9\u2029MD5: 25E1459CA71D321525F84628F45CA8CD".encode(),
     rb"doom2.wad\u2028Known release: Doom II 1.9\u2029MD5: 25E1459CA71D321525F84628F45CA8CD", {}),
    ("zero-width characters", "free\u200bdoom\u200d2\u2060\u00ad".encode(), rb"free\u200bdoom\u200d2\u2060\u00ad", {}),
    ("a tag past U+FFFF and a byte-order mark", "\U000e0001\ufeffdoom2".encode(), rb"\U000e0001\ufeffdoom2", {}),
]

# What acts on a terminal, turns text around or breaks it, or doesn't show:
# C0 (ESC, BEL, CR, NUL ...), DEL, C1, and the format characters and
# separators (Unicode's Cf, Zl, Zp: bidirectional controls, zero-width ones,
# U+2028 and U+2029), whichever Unicode Python knows.
CONTROL = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f\u00ad\u0600-\u0605\u061c\u06dd\u070f\u0890\u0891\u08e2"
                     "\u180e\u200b-\u200f\u2028-\u202e\u2060-\u2064\u2066-\u206f\ufeff\ufff9-\ufffb"
                     "\U000110bd\U000110cd\U00013430-\U0001343f\U0001bca0-\U0001bca3\U0001d173-\U0001d17a"
                     "\U000e0001\U000e0020-\U000e007f]")


def raw_control(text):
    """None when the bytes are UTF-8 holding no control character but line
    ends; else what arrived."""
    try:
        decoded = text.replace(b"\r\n", b"\n").decode("utf-8")
    except UnicodeDecodeError as e:
        return "a byte that isn't UTF-8 (%s)" % e
    found = CONTROL.search(decoded)
    if found:
        return "%r at %d" % (found.group(), found.start())
    for at, c in enumerate(decoded):
        if c != "\n" and unicodedata.category(c) in ("Cc", "Cf", "Zl", "Zp"):
            return "%r at %d" % (c, at)
    return None


def hash_list(game, label, md5):
    """A list of one game with one version. Group names can't hold a line
    break or a NUL, nor a list any NUL: the caller passes such texts in the
    label, or none."""
    def value(text):
        return text.replace(b"\\", b"\\\\").replace(b"\r", b"\\r").replace(b"\n", b"\\n")

    return b"[Main]\nnumsections=1\nsection0=%s\n[%s]\nnum=1\nver0=%s\nhash0=%s\n" % (
        value(game), value(game).replace(b"]", b"\\]"), value(label), md5.encode())
