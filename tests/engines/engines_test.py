"""What Corvane says engines will do with a file, held against what they do.

Each file of ROWS below is made in a folder of its own and started with the
engines players run (Debian's Chocolate Doom, Crispy Doom and DSDA-Doom),
headless; what each does (runs it, as which game, or fails, with its error)
is held against the "engines" field of `corvane-identify --json`. Where
Corvane says to give the file another name, the engines start it under that
name too, and each must run it. The whole table is printed every run.

The engines' columns of ROWS are what Debian 12's engines did when this was
written; with those versions installed they are checked as well, so that a
change in how the engines are judged here can't pass unseen.

    engines_test.py [--engines-only] CORVANE_IDENTIFY BUNDLED_HASHES_INI REAL_IWADS_DIR ENGINES_DIR

--engines-only measures and prints the engines' side alone. Exit status 0
all agree, 1 some disagree, 77 skipped (the engines or the real IWADs aren't
here; the reason is printed).
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from wad_builder import maps, wad, zipped  # noqa: E402


def real(name):
    """The real file as it is."""
    return name, None


def changed(name, change):
    """The real file, changed: change(its bytes) -> the bytes written."""
    return name, change


def crafted(data):
    return None, lambda _: data


def flip_directory_offset(data):
    # A bit of the offset's high byte: the directory now lies far past the end.
    return data[:11] + bytes([data[11] ^ 0x40]) + data[12:]


WEB_PAGE = b"<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head><body>Not Found</body></html>\n"
NO_MAP = wad(b"IWAD", [("PLAYPAL", b"\0" * 768 * 14), ("COLORMAP", b"\0" * 256 * 34), ("ENDOOM", b" " * 4000)])
MOD = wad(b"PWAD", maps(["MAP01"]))

Row = collections.namedtuple("Row", "label name source chocolate crispy dsda")

# Each engine's column: "runs: <the title it shows>" or "fails: <part of its error line>".
ROWS = [
    Row("freedoom1.wad", "freedoom1.wad", real("freedoom1.wad"),
        "runs: Freedoom: Phase 1", "runs: Freedoom: Phase 1", "runs: The Ultimate DOOM"),
    Row("freedoom2.wad", "freedoom2.wad", real("freedoom2.wad"),
        "runs: Freedoom: Phase 2", "runs: Freedoom: Phase 2", "runs: DOOM 2: Hell on Earth"),
    Row("freedm.wad", "freedm.wad", real("freedm.wad"),
        "runs: FreeDM", "runs: FreeDM", "runs: DOOM 2: Hell on Earth"),
    # Renamed: Chocolate and Crispy go by the name, DSDA by the maps (and by the
    # name only for the mission: TNT, Plutonia, HacX, Chex, Heretic, Hexen).
    Row("freedoom1 as doom2.wad", "doom2.wad", real("freedoom1.wad"),
        "fails: d_dm2ttl not found", "fails: MAP01 not found", "runs: The Ultimate DOOM"),
    Row("freedoom1 as tnt.wad", "tnt.wad", real("freedoom1.wad"),
        "fails: d_dm2ttl not found", "fails: d_dm2ttl not found", "runs: The Ultimate DOOM"),
    Row("freedoom1 as chex.wad", "chex.wad", real("freedoom1.wad"),
        "fails: chex.deh", "runs: Freedoom: Phase 1", "runs: Chex(R) Quest"),
    Row("freedoom1 as doom1.wad", "doom1.wad", real("freedoom1.wad"),
        "runs: Freedoom: Phase 1", "runs: Freedoom: Phase 1", "runs: The Ultimate DOOM"),
    Row("freedoom1 as doom.wad", "doom.wad", real("freedoom1.wad"),
        "runs: Freedoom: Phase 1", "runs: Freedoom: Phase 1", "runs: The Ultimate DOOM"),
    Row("freedoom2 as doom.wad", "doom.wad", real("freedoom2.wad"),
        "fails: d_intro not found", "fails: d_intro not found", "runs: DOOM 2: Hell on Earth"),
    Row("freedoom2 as doom1.wad", "doom1.wad", real("freedoom2.wad"),
        "fails: d_intro not found", "fails: d_intro not found", "runs: DOOM 2: Hell on Earth"),
    Row("freedoom2 as chex.wad", "chex.wad", real("freedoom2.wad"),
        "fails: chex.deh", "fails: d_intro not found", "runs: DOOM 2: Hell on Earth"),
    Row("freedoom2 as tnt.wad", "tnt.wad", real("freedoom2.wad"),
        "runs: Freedoom: Phase 2", "runs: Freedoom: Phase 2", "runs: Final DOOM - TNT: Evilution"),
    Row("freedoom2 as plutonia.wad", "plutonia.wad", real("freedoom2.wad"),
        "runs: Freedoom: Phase 2", "runs: Freedoom: Phase 2", "runs: Final DOOM - The Plutonia Experiment"),
    Row("freedoom2 as hacx.wad", "hacx.wad", real("freedoom2.wad"),
        "runs: Freedoom: Phase 2", "runs: Freedoom: Phase 2", "runs: HACX - Twitch 'n Kill"),
    Row("freedoom2 as heretic.wad", "heretic.wad", real("freedoom2.wad"),
        "runs: Freedoom: Phase 2", "runs: Freedoom: Phase 2", "fails: FONTA_S not found"),
    Row("freedoom2 as hexen.wad", "hexen.wad", real("freedoom2.wad"),
        "runs: Freedoom: Phase 2", "runs: Freedoom: Phase 2", "fails: The Hexen v1.0 IWAD is not supported"),
    Row("freedoom2 as mygame.wad", "mygame.wad", real("freedoom2.wad"),
        "runs: Freedoom: Phase 2", "runs: Freedoom: Phase 2", "runs: DOOM 2: Hell on Earth"),
    Row("freedm as doom.wad", "doom.wad", real("freedm.wad"),
        "fails: d_intro not found", "fails: d_intro not found", "runs: DOOM 2: Hell on Earth"),
    # Changed copies.
    Row("freedoom2 + 12 bytes", "freedoom2.wad", changed("freedoom2.wad", lambda d: d + b"\0" * 12),
        "runs: Freedoom: Phase 2", "runs: Freedoom: Phase 2", "runs: DOOM 2: Hell on Earth"),
    Row("freedoom1, header word PWAD", "freedoom1.wad", changed("freedoom1.wad", lambda d: b"PWAD" + d[4:]),
        "runs: Freedoom: Phase 1", "runs: Freedoom: Phase 1", "runs: The Ultimate DOOM"),
    Row("freedoom2 cut to half", "freedoom2.wad", changed("freedoom2.wad", lambda d: d[:len(d) // 2]),
        "fails: PNAMES not found", "fails: MAP01 not found", "fails: failed to read directory"),
    Row("freedoom2, directory offset damaged", "freedoom2.wad", changed("freedoom2.wad", flip_directory_offset),
        "fails: PNAMES not found", "fails: MAP01 not found", "fails: failed to read directory"),
    # Not a WAD at all. The zip is stored: what the engines read as its
    # directory doesn't change with zlib's version.
    Row("freedoom1.wad in a zip", "freedoom1.zip",
        changed("freedoom1.wad", lambda d: zipped([("freedoom1.wad", d)], zipfile.ZIP_STORED)),
        "fails: Unknown or invalid IWAD file", "fails: Unknown or invalid IWAD file", "fails: PNAMES not found"),
    Row("empty, named doom2.wad", "doom2.wad", crafted(b""),
        "fails: doesn't have IWAD or PWAD id", "fails: doesn't have IWAD or PWAD id", "fails: read failed: EOF"),
    Row("web page saved as doom.wad", "doom.wad", crafted(WEB_PAGE),
        "fails: doesn't have IWAD or PWAD id", "fails: doesn't have IWAD or PWAD id",
        "fails: failed to read directory"),
    # Made here, small.
    Row("IWAD with no map", "nomaps.wad", crafted(NO_MAP),
        "fails: Unknown or invalid IWAD file", "fails: Unknown or invalid IWAD file", "fails: PNAMES not found"),
    Row("mod with MAP01 only, as IWAD", "mymod.wad", crafted(MOD),
        "fails: PNAMES not found", "fails: MAP09 not found", "fails: PNAMES not found"),
]

# The versions that gave the engines' columns above (Debian 12).
TABLE_VERSIONS = {"chocolate-doom": "3.0.1+really3.0.0+git1471-1", "crispy-doom": "5.12.0-1",
                  "dsda-doom": "0.25.6+dfsg-1"}

# How an engine is judged. Each logs "ST_Init:" last in its start-up, before
# the game loop, whose first tic shows the title screen and looks up its music
# (a second later in Chocolate and Crispy, which wait that long for the screen
# to settle): a file without that music fails there. An engine runs the file
# when it is still running `grace` seconds after ST_Init, or TITLE_SHOWN
# seconds after it logs that its title screen came (Crispy logs the music's
# lookup, "S_ChangeMusic:"). The first demo would tell more, but it starts
# only after the title screen's 5 to 11 seconds.
Engine = collections.namedtuple("Engine", "name short binary args title started title_screen grace")
BANNER = re.compile(r"^=+\n\s*(\S.*?)\s*\n=+$", re.M)  # Chocolate and Crispy
PLAYING = re.compile(r"^Playing: (.+)$", re.M)  # DSDA
ENGINES = [
    Engine("Chocolate Doom", "chocolate", "chocolate-doom", [], BANNER, "ST_Init:", None, 4.0),
    Engine("Crispy Doom", "crispy", "crispy-doom", [], BANNER, "ST_Init:", "S_ChangeMusic:", 4.0),
    # -verbose: the start-up's steps, ST_Init among them, only logged then.
    Engine("DSDA-Doom", "dsda", "dsda-doom", ["-verbose"], PLAYING, "ST_Init:", None, 3.0),
]
TITLE_SHOWN = 1.0
# An engine that neither starts nor fails in this time runs the file.
LONGEST = 30
# Lines on standard error that are no error.
NOT_ERRORS = re.compile(r"warning|^I_InitSound:|^S_ChangeMusic:|^P_SetupLevel:|^CheckIWAD: IWAD tag .* not present$"
                        r"|^Unknown Game Version", re.I)

# Games as engines show them and as Corvane names them: (family, mission).
# The family is the game whose maps the file must hold (Doom's E1M1..., Doom
# II's MAP01...); the mission is the game within it that DSDA takes from the
# file's name (AddIWAD in its d_main.c: tnt.wad, plutonia.wad, hacx.wad,
# chex.wad), keeping the family that the maps give.
DOOM, DOOM2 = ("Doom", "Doom"), ("Doom II", "Doom II")
GAMES = {
    # Chocolate and Crispy: the title in the ===== banner.
    "DOOM Shareware": DOOM, "DOOM Registered": DOOM, "The Ultimate DOOM": DOOM, "Freedoom: Phase 1": DOOM,
    "DOOM 2: Hell on Earth": DOOM2, "Freedoom: Phase 2": DOOM2, "FreeDM": DOOM2,
    "DOOM 2: TNT - Evilution": ("Doom II", "TNT"), "DOOM 2: Plutonia Experiment": ("Doom II", "Plutonia"),
    # DSDA: its "Playing: ..." line ("Public DOOM": no game it knows).
    "Chex(R) Quest": ("Doom", "Chex Quest"), "Final DOOM - TNT: Evilution": ("Doom II", "TNT"),
    "Final DOOM - The Plutonia Experiment": ("Doom II", "Plutonia"), "HACX - Twitch 'n Kill": ("Doom II", "HacX"),
    "Heretic": ("Heretic", "Heretic"), "Hexen": ("Hexen", "Hexen"), "Public DOOM": ("no game", "no game"),
    # Corvane's names (the hash list's, and the editions of Doom).
    "Doom": DOOM, "Doom (shareware)": DOOM, "Doom (registered)": DOOM, "The Ultimate Doom": DOOM,
    "Doom II": DOOM2, "Final Doom: TNT Evilution": ("Doom II", "TNT"),
    "Final Doom: The Plutonia Experiment": ("Doom II", "Plutonia"), "HacX": ("Doom II", "HacX"),
    "Chex Quest": ("Doom", "Chex Quest"), "Strife": ("Strife", "Strife"),
}

Outcome = collections.namedtuple("Outcome", "runs title error")


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engines-only", action="store_true", help="the engines' side alone, without Corvane")
    parser.add_argument("program")
    parser.add_argument("hashes")
    parser.add_argument("real")
    parser.add_argument("engines_dir")
    return parser.parse_args()


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(77)


def make(row, real_dir, folder):
    """The row's file in a folder of its own; its path."""
    os.makedirs(folder)
    path = os.path.join(folder, row.name)
    name, change = row.source
    source = name and os.path.join(real_dir, name)
    if change is None:
        try:
            os.link(source, path)  # no copy of the big file where the folders are on one disk
        except OSError:
            shutil.copyfile(source, path)
        return path
    data = b""
    if source:
        with open(source, "rb") as f:
            data = f.read()
    with open(path, "wb") as f:
        f.write(change(data))
    return path


def start(engine, path):
    """The engine started on the file as a player would, headless, with a
    fresh home; what it did."""
    home = tempfile.mkdtemp(prefix="corvane-engine-home-")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DOOMWADDIR", "DOOMWADPATH") and not k.startswith("XDG_")}
    env.update(HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    # timeout ends the engine should this test itself be killed; stdbuf keeps
    # each line as it comes (Chocolate's output is lost otherwise).
    command = ["timeout", "-k", "5", str(LONGEST + 10), "stdbuf", "-oL", "-eL", "/usr/games/" + engine.binary,
               "-iwad", path, "-nosound", "-nomusic"] + engine.args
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
                runs = True  # still running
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
        return Outcome(True, title, None)
    folder = os.path.dirname(path) + os.sep
    errors = [line.strip().replace(folder, "") for line in lines["err"]
              if line.strip() and not NOT_ERRORS.search(line)]
    return Outcome(False, title, errors[0] if errors else ended(status))


def ended(status):
    """How a process ended, said from its exit status (timeout's: 128 + the
    signal that ended the engine)."""
    signals = {s.value: s.name for s in signal.Signals}
    if -status in signals or status - 128 in signals:
        return "killed by " + signals.get(-status, signals.get(status - 128))
    return "exit status %d before its game started" % status


def cell(outcome):
    if outcome is None:
        return ""
    if outcome.runs:
        return "runs: %s" % (outcome.title or "(no title shown)")
    return "fails: " + outcome.error


def as_recorded(outcome, recorded):
    verdict, _, said = recorded.partition(": ")
    if outcome.runs:
        return verdict == "runs" and outcome.title == said
    return verdict == "fails" and said in outcome.error


def corvane_verdict(program, hashes, path):
    """The JSON object corvane-identify gives for the file. One run a file:
    the rows' hard links to one real file would be one file to a single run."""
    done = subprocess.run([program, "--json", "--list", hashes, path], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    if done.returncode not in (0, 1):
        sys.exit("corvane-identify failed on %s (exit status %d): %s" % (path, done.returncode, done.stderr.decode()))
    objects = json.loads(done.stdout)
    if [o.get("path") for o in objects] != [path]:
        sys.exit("corvane-identify gave not one object for %s: %s" % (path, done.stdout.decode()))
    return objects[0]


def corvane_cell(verdict):
    engines = engines_field(verdict)
    if engines is None:
        return "no engines field"
    if engines.get("refused"):
        return "refused: %s" % engines["refused"]
    text = str(engines.get("game"))
    if engines.get("taken_for"):
        text += ", taken for %s" % engines["taken_for"]
    if engines.get("fail"):
        text += "; fail: " + ", ".join(engines["fail"])
    if engines.get("name_to_give"):
        text += "; name it " + engines["name_to_give"]
    return text


def family(name, what):
    if name not in GAMES:
        raise LookupError("%s %r: a game the table GAMES doesn't know" % (what, name))
    return GAMES[name]


def engines_field(verdict):
    """The "engines" field of a JSON object, None where it has none."""
    engines = verdict.get("engines")
    return engines if verdict.get("format") == 2 and isinstance(engines, dict) else None


def file_name(name):
    return isinstance(name, str) and name not in ("", ".", "..") and os.path.basename(name) == name


def disagreements(engines, results):
    """What each engine did against what Corvane says it does; [(engine, why)]."""
    found = []
    known = [e.name for e in ENGINES]
    fail = engines.get("fail") or []
    for name in fail:
        if name not in known:
            found.append((None, "fail names %r, no engine of %s" % (name, ", ".join(known))))
    if engines.get("name_to_give") is not None and not file_name(engines["name_to_give"]):
        found.append((None, "name_to_give %r is no file name" % engines["name_to_give"]))
    game, refused, taken_for = engines.get("game"), engines.get("refused"), engines.get("taken_for")
    if not refused and not game:
        found.append((None, "Corvane gives neither a game nor a refusal"))
        return found
    for engine, outcome in zip(ENGINES, results):
        said = "refused (%s)" % refused if refused else "fails" if engine.name in fail else "runs"
        if outcome.runs != (said == "runs"):
            found.append((engine, "%s; Corvane says %s" % (cell(outcome), said)))
            continue
        if not outcome.runs:
            continue
        try:
            want = family(game, "Corvane's game")
            shown = family(outcome.title, "%s's title" % engine.name)
            # DSDA keeps the family the maps give and takes the mission from the name.
            mission = engine.name == "DSDA-Doom" and taken_for and family(taken_for, "taken_for")
        except LookupError as e:
            found.append((engine, str(e)))
            continue
        if mission and mission[0] == want[0]:
            if shown[1] != mission[1]:
                found.append((engine, "runs it as %s; Corvane says it is taken for %s" % (outcome.title, taken_for)))
        elif shown[0] != want[0]:
            found.append((engine, "runs it as %s (%s); Corvane says %s (%s)"
                          % (outcome.title, shown[0], game, want[0])))
    return found


def mark(cells, engine):
    """Marks an engine's cell as disagreeing with Corvane."""
    if engine:
        j = ENGINES.index(engine)
        if not cells[j].startswith("* "):
            cells[j] = "* " + cells[j]


def table(rows):
    """rows: [[cells]] -> aligned lines, the first row the header."""
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    lines = [" | ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip() for r in rows]
    lines.insert(1, "-+-".join("-" * w for w in widths))
    return "\n".join(lines)


def installed_versions():
    """Each engine's package version, "?" where dpkg doesn't know it."""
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
    versions = installed_versions()
    check_table = versions == TABLE_VERSIONS
    print("Engines: " + ", ".join("%s %s" % item for item in versions.items()))
    if not check_table:
        print("Not Debian 12's engines: the engines' columns of the test's table are not checked here.")

    began = time.monotonic()
    try:
        # Beside the real files, where the rows link to them rather than copy.
        work = tempfile.mkdtemp(prefix="engines-", dir=os.path.dirname(os.path.abspath(args.real)))
    except OSError:
        work = tempfile.mkdtemp(prefix="corvane-engines-")
    try:
        paths = [make(row, args.real, os.path.join(work, "%02d" % i)) for i, row in enumerate(ROWS)]
        verdicts = None if args.engines_only else [corvane_verdict(args.program, args.hashes, p) for p in paths]
        # The runs: each row's file, and under the name Corvane gives it,
        # unless a row is that already (the real file under its own name).
        runs = [(i, path) for i, path in enumerate(paths)]
        advice = {}  # row: (the name Corvane gives, the run of the file so named)
        for i, verdict in enumerate(verdicts or []):
            name = (engines_field(verdict) or {}).get("name_to_give")
            if not file_name(name):
                continue
            same = [j for j, row in enumerate(ROWS) if (row.source, row.name) == (ROWS[i].source, name)]
            if same:
                advice[i] = name, same[0]
                continue
            folder = os.path.join(work, "%02d-renamed" % i)
            os.makedirs(folder)
            renamed = os.path.join(folder, name)
            os.link(paths[i], renamed)
            advice[i] = name, ("renamed", i)
            runs.append((("renamed", i), renamed))
        # Two at a time: a core each.
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            futures = {(key, e.name): pool.submit(start, e, path) for key, path in runs for e in ENGINES}
            results = {key: f.result() for key, f in futures.items()}
    finally:
        shutil.rmtree(work, ignore_errors=True)

    header = ["file"] + [e.name for e in ENGINES] + ([] if args.engines_only else ["Corvane"])
    lines, problems, without_field = [header], [], 0
    for i, row in enumerate(ROWS):
        outcomes = [results[(i, e.name)] for e in ENGINES]
        cells = [cell(o) for o in outcomes]
        if check_table:
            for j, (engine, outcome) in enumerate(zip(ENGINES, outcomes)):
                recorded = getattr(row, engine.short)
                if not as_recorded(outcome, recorded):
                    cells[j] = "! " + cells[j]
                    problems.append("%s: %s did not do what the table says (%s): %s"
                                    % (row.label, engine.name, recorded, cell(outcome)))
        engines = engines_field(verdicts[i]) if verdicts else None
        if verdicts and engines is None:
            without_field += 1
        elif engines is not None:
            for engine, why in disagreements(engines, outcomes):
                mark(cells, engine)
                problems.append("%s: %s%s" % (row.label, engine.name + ": " if engine else "", why))
        if verdicts:
            cells.append(corvane_cell(verdicts[i]))
        lines.append([row.label] + cells)
        if i in advice:
            # Under the name Corvane gives, every engine runs it as its game.
            name, run = advice[i]
            outcomes = [results[(run, e.name)] for e in ENGINES]
            cells = [cell(o) for o in outcomes]
            for engine, why in disagreements(dict(engines, refused=None, fail=[], taken_for=None), outcomes):
                mark(cells, engine)
                problems.append("%s, under the name Corvane gives (%s): %s%s"
                                % (row.label, name, engine.name + ": " if engine else "", why))
            lines.append(["  renamed " + name] + cells + ["(the name Corvane gives)"])
    if without_field:
        problems.insert(0, "Corvane gives no engines field (with \"format\": 2) for %d of %d files"
                        % (without_field, len(ROWS)))
    print(table(lines))
    print("* disagrees with Corvane" + ("; ! not what Debian 12's engine did when the table was written"
                                        if check_table else ""))
    print("%d files, %d engine runs in %.0f s" % (len(ROWS), len(results), time.monotonic() - began))
    if problems:
        print("\nDisagreements (%d):" % len(problems))
        for p in problems:
            print("  " + p)
        if without_field:
            print("(--engines-only shows the engines' side alone)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
