"""What Corvane says each engine will do with a file, held against what the
engines do.

The cases are generated: names (every engine's own names, names that end as
another game's, endings players' files have: none, .WAD, .iwad, .bak,
.part, ~, .pk3, a trailing dot; case mixes) crossed with shapes of the real
Freedoom files (as they are; cut by a few bytes, by more, at a lump's end; a
lump removed or renamed; a lump pointing past the end; the header's word
switched; a negative lump count; the BFG Edition's title) and small files
made here, sampled with a fixed seed. Each case is a file in a folder of its
own, started headless and with no display in Debian's Chocolate Doom, Crispy
Doom and DSDA-Doom; whether each starts it (and as which game), fails with an
error or crashes is held against the "each" list of the "engines" field of
`corvane-identify --json`. The agreement table is printed every run.

    engines_test.py [--engines-only] [--cases N] [--seed S] CORVANE_IDENTIFY HASHES_INI REAL_IWADS_DIR ENGINES_DIR

Exit status 0 all agree, 1 some disagree, 77 skipped (the engines or the
real IWADs aren't here; the reason is printed).
"""
import argparse
import collections
import concurrent.futures
import json
import os
import random
import re
import selectors
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from wad_builder import maps, wad, zipped  # noqa: E402

# ---------------------------------------------------------------- the grammar

# Names engines know (their own tables), and names that end as another game's.
OWN_NAMES = ["doom2.wad", "plutonia.wad", "tnt.wad", "doom.wad", "doom1.wad", "doom2f.wad", "chex.wad", "hacx.wad",
             "freedm.wad", "freedoom1.wad", "freedoom2.wad", "rekkrsa.wad", "heretic.wad", "heretic1.wad",
             "hexen.wad", "strife1.wad", "doomu.wad", "bfgdoom2.wad"]
ENDING_AS_ANOTHER = ["mytnt.wad", "myplutonia.wad", "xhacx.wad", "xchex.wad", "myheretic.wad", "myhexen.wad",
                     "mygame.wad"]
# How a name is changed: as players' files are left lying around.
ENDINGS = [
    ("as it is", lambda n: n),
    ("upper case", lambda n: n.upper()),
    ("mixed case", lambda n: n[:1].upper() + n[1:-3] + "Wad"),
    (".iwad", lambda n: n[:-4] + ".iwad"),
    ("no dot", lambda n: n[:-4] + "wad"),
    (".bak", lambda n: n + ".bak"),
    (".part", lambda n: n + ".part"),
    ("~", lambda n: n + "~"),
    (".pk3", lambda n: n[:-4] + ".pk3"),
    ("trailing dot", lambda n: n + "."),
    ("no ending", lambda n: n[:-4]),
]


def directory(data):
    """[(position, size, name)] and the directory's offset."""
    _, count, offset = struct.unpack("<4sii", data[:12])
    entries = [struct.unpack("<ii8s", data[offset + 16 * i:offset + 16 * i + 16]) for i in range(count)]
    return entries, offset


def with_directory(data, entries):
    """The file with its directory rewritten (at the same place, its count in the header)."""
    _, _, offset = struct.unpack("<4sii", data[:12])
    body = data[:offset]
    table = b"".join(struct.pack("<ii8s", p, s, n) for p, s, n in entries)
    return data[:4] + struct.pack("<ii", len(entries), offset) + body[12:] + table


def lump_name(name):
    return name.encode().ljust(8, b"\0")


def without(lump):
    def change(data):
        entries, _ = directory(data)
        return with_directory(data, [e for e in entries if e[2].rstrip(b"\0") != lump.encode()])
    return change


def renamed(lump, to):
    def change(data):
        entries, _ = directory(data)
        return with_directory(data, [(p, s, lump_name(to) if n.rstrip(b"\0") == lump.encode() else n)
                                     for p, s, n in entries])
    return change


def past_end(lump):
    """The lump's entry points past the file's end, a page and more away."""
    def change(data):
        entries, _ = directory(data)
        far = len(data) + 65536
        return with_directory(data, [(far if n.rstrip(b"\0") == lump.encode() else p, s, n) for p, s, n in entries])
    return change


def cut_at_lump(data):
    """Cut at the end of the lump half way through the directory: no directory left."""
    entries, _ = directory(data)
    p, s, _ = entries[len(entries) // 2]
    return data[:p + s]


def bfg_title(data):
    """Doom II's shape in the BFG Edition: no TITLEPIC, a DMENUPIC; the Freedoom marker gone."""
    entries, _ = directory(data)
    out = []
    for p, s, n in entries:
        name = n.rstrip(b"\0")
        if name == b"FREEDOOM":
            continue
        out.append((p, s, lump_name("DMENUPIC") if name == b"TITLEPIC" else n))
    return with_directory(data, out)


WEB_PAGE = b"<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head><body>Not Found</body></html>\n"
NO_MAP = wad(b"IWAD", [("PLAYPAL", b"\0" * 768 * 14), ("COLORMAP", b"\0" * 256 * 34), ("ENDOOM", b" " * 4000)])

# (label, the real file it starts from or None, change(bytes) -> bytes or None)
DOOM2_LUMPS = ["PLAYPAL", "PNAMES", "TEXTURE1", "TITLEPIC", "STBAR", "STCFN065", "STFST01", "D_DM2TTL", "DEMO1",
               "DEMO2", "DEMO4", "MAP01", "MAP05", "MAP09", "MAP21", "ENDOOM", "FREEDOOM", "DEHACKED", "F_END",
               "S_START", "M_RDTHIS"]
DOOM1_LUMPS = ["TITLEPIC", "D_INTRO", "E1M1", "E2M5", "E4M1", "DEMO1", "DEMO4", "STKEYS3", "COLORMAP"]


def shapes():
    out = []
    for real in ("freedoom1.wad", "freedoom2.wad", "freedm.wad"):
        out.append(("%s" % real, real, None))
        out.append(("%s, header PWAD" % real, real, lambda d: b"PWAD" + d[4:]))
    for cut in (1, 7, 16, 17, 100, 5000, 3000000):
        out.append(("freedoom2 cut by %d" % cut, "freedoom2.wad", lambda d, c=cut: d[:-c]))
    out.append(("freedoom1 cut by 16", "freedoom1.wad", lambda d: d[:-16]))
    out.append(("freedoom2 cut at a lump's end", "freedoom2.wad", cut_at_lump))
    out.append(("freedoom2, lump count -1", "freedoom2.wad", lambda d: d[:4] + struct.pack("<i", -1) + d[8:]))
    for lump in DOOM2_LUMPS:
        out.append(("freedoom2 without %s" % lump, "freedoom2.wad", without(lump)))
    for lump in DOOM1_LUMPS:
        out.append(("freedoom1 without %s" % lump, "freedoom1.wad", without(lump)))
    for lump, to in (("MAP01", "MAP99"), ("TITLEPIC", "TITLEPIX"), ("E1M1", "E1M0")):
        real = "freedoom1.wad" if lump.startswith("E") else "freedoom2.wad"
        out.append(("%s with %s renamed %s" % (real[:-4], lump, to), real, renamed(lump, to)))
    for lump in ("DEMO2", "TITLEPIC", "MAP07", "ENDOOM"):
        out.append(("freedoom2 with %s past the end" % lump, "freedoom2.wad", past_end(lump)))
    out.append(("freedoom2 in the BFG Edition's shape", "freedoom2.wad", bfg_title))
    out.append(("freedoom1.wad in a zip", "freedoom1.wad",
                lambda d: zipped([("freedoom1.wad", d)], zipfile.ZIP_STORED)))
    out.append(("empty", None, lambda _: b""))
    out.append(("web page", None, lambda _: WEB_PAGE))
    out.append(("IWAD with no map", None, lambda _: NO_MAP))
    out.append(("mod with MAP01", None, lambda _: wad(b"PWAD", maps(["MAP01"]))))
    out.append(("mod with MAP01 and FREEDOOM", None, lambda _: wad(b"PWAD", maps(["MAP01"]) + [("FREEDOOM", b"")])))
    out.append(("mod with the shareware credits", None, lambda _: wad(b"PWAD", maps(["E1M1"]) + [("CREDIT", b"c" * 64)])))
    return out


def own_name(label, real):
    return real or "mygame.wad"


def cases(count, seed):
    """(label, name, real, change): each shape under its own name, then names
    crossed with shapes and endings, sampled."""
    rng = random.Random(seed)
    all_shapes = shapes()
    out = [(label, own_name(label, real), real, change) for label, real, change in all_shapes]
    names = OWN_NAMES + ENDING_AS_ANOTHER
    # Every name and every ending at least once on the real Freedoom files.
    for name in names:
        real = rng.choice(("freedoom1.wad", "freedoom2.wad", "freedm.wad"))
        out.append(("%s as %s" % (real[:-4], name), name, real, None))
    for ending, make in ENDINGS[1:]:
        real = rng.choice(("freedoom1.wad", "freedoom2.wad", "freedm.wad"))
        name = make(real)
        out.append(("%s, %s" % (real[:-4], ending), name, real, None))
    while len(out) < count:
        label, real, change = rng.choice(all_shapes)
        ending, make = rng.choice(ENDINGS)
        name = make(rng.choice(names + [own_name(label, real)]))
        out.append(("%s as %s" % (label, name), name, real, change))
    return out[:max(count, len(all_shapes))]

# ----------------------------------------------------------- the engines' side

# How an engine is judged. Each logs "ST_Init:" last in its start-up, before
# the game loop, whose first tics show the title screen and look up its
# music (a second later in Chocolate and Crispy, which wait that long for the
# screen to settle): a file without them fails there. An engine starts the
# file when it is still running `grace` seconds after ST_Init, or TITLE_SHOWN
# seconds after it logs its title screen's music.
Engine = collections.namedtuple("Engine", "name binary args title started title_screen grace")
BANNER = re.compile(r"^=+\n\s*(\S.*?)\s*\n=+$", re.M)  # Chocolate and Crispy
PLAYING = re.compile(r"^Playing: (.+)$", re.M)  # DSDA
ENGINES = [
    Engine("Chocolate Doom", "chocolate-doom", [], BANNER, "ST_Init:", None, 3.0),
    Engine("Crispy Doom", "crispy-doom", [], BANNER, "ST_Init:", "S_ChangeMusic:", 3.0),
    # -verbose: the start-up's steps, ST_Init among them, only logged then.
    Engine("DSDA-Doom", "dsda-doom", ["-verbose"], PLAYING, "ST_Init:", None, 2.5),
]
TITLE_SHOWN = 1.0
LONGEST = 30
NOT_ERRORS = re.compile(r"warning|^I_InitSound:|^I_SDL_|^I_InitMusic|^Exit Sequence|^ALSA lib|^portmidiplayer:|^Failed to get I/O port permissions|^S_ChangeMusic:|^P_SetupLevel:|^CheckIWAD: IWAD tag .* not present$"
                        r"|^Unknown Game Version", re.I)
CRASH_SIGNALS = {signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT, signal.SIGFPE, signal.SIGILL}

# Games as engines show them and as Corvane names them: (family, mission).
DOOM, DOOM2 = ("Doom", "Doom"), ("Doom II", "Doom II")
GAMES = {
    "DOOM Shareware": DOOM, "DOOM Registered": DOOM, "The Ultimate DOOM": DOOM, "Freedoom: Phase 1": DOOM,
    "DOOM 2: Hell on Earth": DOOM2, "DOOM 2: Hell on Earth (BFG Edition)": DOOM2, "Freedoom: Phase 2": DOOM2, "FreeDM": DOOM2,
    "DOOM 2: TNT - Evilution": ("Doom II", "TNT"), "DOOM 2: Plutonia Experiment": ("Doom II", "Plutonia"),
    "Chex(R) Quest": ("Doom", "Chex Quest"), "Final DOOM - TNT: Evilution": ("Doom II", "TNT"),
    "Final DOOM - The Plutonia Experiment": ("Doom II", "Plutonia"), "HACX - Twitch 'n Kill": ("Doom II", "HacX"),
    "Heretic": ("Heretic", "Heretic"), "Hexen": ("Hexen", "Hexen"), "Public DOOM": ("no game", "no game"),
    "Doom": DOOM, "Doom (shareware)": DOOM, "Doom (registered)": DOOM, "The Ultimate Doom": DOOM,
    "Doom II": DOOM2, "Final Doom: TNT Evilution": ("Doom II", "TNT"),
    "Final Doom: The Plutonia Experiment": ("Doom II", "Plutonia"), "HacX": ("Doom II", "HacX"),
    "Chex Quest": ("Doom", "Chex Quest"), "Strife": ("Strife", "Strife"),
}
# The engines whose title names the mission the name gave (Chocolate and
# Crispy name Freedoom by its data, whatever the name).
SHOWS_MISSION = {"DSDA-Doom"}

Outcome = collections.namedtuple("Outcome", "runs title error crashed")


def start(engine, path):
    """The engine started on the file as a player would, headless and with
    no display (an error would otherwise wait in a message box), with a fresh
    home; what it did."""
    home = tempfile.mkdtemp(prefix="corvane-engine-home-")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DOOMWADDIR", "DOOMWADPATH", "DISPLAY", "WAYLAND_DISPLAY") and not k.startswith("XDG_")}
    env.update(HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    command = ["timeout", "-k", "5", str(LONGEST + 10), "stdbuf", "-oL", "-eL", "/usr/games/" + engine.binary,
               "-iwad", path] + engine.args
    proc = subprocess.Popen(command, cwd=home, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True)
    lines = {"out": [], "err": []}
    streams = selectors.DefaultSelector()
    streams.register(proc.stdout, selectors.EVENT_READ, "out")
    streams.register(proc.stderr, selectors.EVENT_READ, "err")
    end = time.monotonic() + LONGEST
    runs = False
    try:
        while streams.get_map():
            left = end - time.monotonic()
            if left <= 0:
                runs = True
                break
            for key, _ in streams.select(left):
                line = key.fileobj.readline()
                if not line:
                    streams.unregister(key.fileobj)
                    continue
                text = line.decode("utf-8", "replace").rstrip("\r\n")
                lines[key.data].append(text)
                if text.startswith(engine.started):
                    end = min(end, time.monotonic() + engine.grace)
                if engine.title_screen and text.startswith(engine.title_screen):
                    end = min(end, time.monotonic() + TITLE_SHOWN)
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
        status = proc.wait()
        proc.stdout.close()
        proc.stderr.close()
        shutil.rmtree(home, ignore_errors=True)
    out = "\n".join(lines["out"])
    title = engine.title.search(out)
    title = title.group(1).strip() if title else None
    if runs:
        return Outcome(True, title, None, False)
    # DSDA-Doom catches the fault and says so.
    crashed = killed_by(status) in CRASH_SIGNALS or any("has crashed" in line for line in lines["err"])
    folder = os.path.dirname(path) + os.sep
    errors = [line.strip().replace(folder, "") for line in lines["err"]
              if line.strip() and not NOT_ERRORS.search(line)]
    sig = killed_by(status)
    error = ("crashed (%s)" % (sig.name if sig in CRASH_SIGNALS else "its own report")) if crashed \
        else errors[0] if errors else ended(status)
    return Outcome(False, title, error, crashed)


def killed_by(status):
    """The signal that ended the engine, under timeout (128 + the signal) or not."""
    for value in (-status, status - 128):
        try:
            return signal.Signals(value)
        except ValueError:
            pass
    return None


def ended(status):
    sig = killed_by(status)
    return "killed by " + sig.name if sig else "exit status %d before its game started" % status


def cell(outcome):
    if outcome.runs:
        return "runs: %s" % (outcome.title or "(no title shown)")
    return "fails: " + outcome.error

# ------------------------------------------------------------- Corvane's side


def corvane_verdicts(program, hashes, paths):
    """The JSON object corvane-identify gives for each path, one run a file
    (the cases' hard links to one real file would be one file to a run)."""
    def one(path):
        done = subprocess.run([program, "--json", "--list", hashes, path], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        if done.returncode not in (0, 1):
            sys.exit("corvane-identify failed on %s (exit status %d): %s"
                     % (path, done.returncode, done.stderr.decode()))
        objects = json.loads(done.stdout)
        if [o.get("path") for o in objects] != [path]:
            sys.exit("corvane-identify gave not one object for %s: %s" % (path, done.stdout.decode()))
        return objects[0]
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        return list(pool.map(one, paths))


def corvane_each(verdict):
    engines = verdict.get("engines")
    if verdict.get("format") != 3 or not isinstance(engines, dict) or not isinstance(engines.get("each"), list):
        return None
    return {e.get("engine"): e for e in engines["each"]}


def corvane_cell(word):
    if word is None:
        return "(no word)"
    text = word.get("outcome", "?")
    if word.get("game"):
        text += ": " + word["game"]
    if word.get("why"):
        text += " (" + word["why"] + ")"
    return text


def disagreement(engine, outcome, word, memory_dependent=False):
    """Why the engine's outcome and Corvane's word for it disagree, by kind;
    None where they agree."""
    if word is None:
        return "no word", "Corvane gives no word for %s" % engine.name
    said = word.get("outcome")
    if said not in ("plays", "fails later", "refuses", "crashes"):
        return "bad word", "outcome %r" % said
    starts = said in ("plays", "fails later")
    if outcome.runs != starts:
        kind = "says it starts, it fails" if starts else "says it fails, it starts"
        return kind, "%s; Corvane: %s" % (cell(outcome), corvane_cell(word))
    if not outcome.runs:
        # A negative lump count is a negative allocation, and a lump past the
        # end is read from past the file's mapping: whether the engine faults
        # or stops on an error depends on how its memory lies that run.
        if (said == "crashes") != outcome.crashed and not memory_dependent:
            return "crash or error", "%s; Corvane: %s" % (cell(outcome), corvane_cell(word))
        return None
    try:
        shown = GAMES[outcome.title]
        want = GAMES[word.get("game")]
    except KeyError as e:
        return "unknown game", "a game the table GAMES doesn't know: %s" % e
    if shown[0] != want[0] or (engine.name in SHOWS_MISSION and shown[1] != want[1]):
        return "another game", "runs it as %s; Corvane: %s" % (outcome.title, word.get("game"))
    return None

# --------------------------------------------------------------------- the run


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engines-only", action="store_true", help="the engines' side alone, without Corvane")
    parser.add_argument("--cases", type=int, default=110, help="how many cases (at least one a shape)")
    parser.add_argument("--seed", type=int, default=33, help="the sample's seed")
    parser.add_argument("--jobs", type=int, default=6, help="engines started at once (they mostly wait)")
    parser.add_argument("program")
    parser.add_argument("hashes")
    parser.add_argument("real")
    parser.add_argument("engines_dir")
    return parser.parse_args()


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(77)


def make(case, real_dir, folder, cache):
    label, name, real, change = case
    os.makedirs(folder)
    path = os.path.join(folder, name)
    source = real and os.path.join(real_dir, real)
    if change is None:
        try:
            os.link(source, path)
        except OSError:
            shutil.copyfile(source, path)
        return path
    if source and source not in cache:
        with open(source, "rb") as f:
            cache[source] = f.read()
    with open(path, "wb") as f:
        f.write(change(cache[source] if source else b""))
    return path


def table(rows):
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    lines = [" | ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip() for r in rows]
    lines.insert(1, "-+-".join("-" * w for w in widths))
    return "\n".join(lines)


def installed_versions():
    versions = {}
    for engine in ENGINES:
        try:
            done = subprocess.run(["dpkg-query", "-W", "-f=${Version}", engine.binary], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
            versions[engine.binary] = done.stdout.decode() if done.returncode == 0 else "?"
        except FileNotFoundError:
            versions[engine.binary] = "?"
    return versions


def main():
    args = parse_args()
    skipped = os.path.join(args.engines_dir, "SKIPPED")
    if os.path.exists(skipped):
        with open(skipped) as f:
            skip("the engines can't be installed here: " + f.read().strip())
    for engine in ENGINES:
        if not os.access("/usr/games/" + engine.binary, os.X_OK):
            skip("/usr/games/%s isn't installed (scripts/install_engines.sh installs it)" % engine.binary)
    for name in ("freedoom1.wad", "freedoom2.wad", "freedm.wad"):
        if not os.path.isfile(os.path.join(args.real, name)):
            skip("the real IWADs were not fetched into %s (scripts/fetch_real_iwads.sh)" % args.real)
    print("Engines: " + ", ".join("%s %s" % item for item in installed_versions().items()))

    began = time.monotonic()
    chosen = cases(args.cases, args.seed)
    try:
        work = tempfile.mkdtemp(prefix="engines-", dir=os.path.dirname(os.path.abspath(args.real)))
    except OSError:
        work = tempfile.mkdtemp(prefix="corvane-engines-")
    try:
        cache = {}
        paths = [make(c, args.real, os.path.join(work, "%03d" % i), cache) for i, c in enumerate(chosen)]
        cache.clear()
        verdicts = None if args.engines_only else corvane_verdicts(args.program, args.hashes, paths)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = {(i, e.name): pool.submit(start, e, path) for i, path in enumerate(paths) for e in ENGINES}
            results = {key: f.result() for key, f in futures.items()}
    finally:
        shutil.rmtree(work, ignore_errors=True)

    header = ["case", "name"] + [e.name for e in ENGINES]
    lines, problems, kinds = [header], [], collections.Counter()
    for i, (label, name, _, _) in enumerate(chosen):
        cells = []
        each = corvane_each(verdicts[i]) if verdicts else None
        for engine in ENGINES:
            outcome = results[(i, engine.name)]
            text = cell(outcome)
            if verdicts:
                found = disagreement(engine, outcome, each.get(engine.name) if each else None,
                                     "lump count -" in label or "past the end" in label)
                if found:
                    kinds[(engine.name, found[0])] += 1
                    problems.append("%s (%s): %s: %s" % (label, name, engine.name, found[1]))
                    text = "* " + text
            cells.append(text[:70])
        lines.append([label[:48], name[:24]] + cells)
    print(table(lines))
    runs = len(results)
    print("* disagrees with Corvane")
    print("%d cases, %d engine runs in %.0f s" % (len(chosen), runs, time.monotonic() - began))
    if verdicts:
        print("Agreement: %d of %d engine runs" % (runs - sum(kinds.values()), runs))
    if problems:
        print("\nDisagreements by kind:")
        for (engine, kind), n in sorted(kinds.items()):
            print("  %-15s %-28s %d" % (engine, kind, n))
        print("\nDisagreements (%d):" % len(problems))
        for p in problems:
            print("  " + p)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
