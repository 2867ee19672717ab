"""Corvane as a screen reader and a keyboard user meet it: the built program
runs in a made-up home under Xvfb with the accessibility bus (AT-SPI, as
Orca reads GTK programs), on a session bus of its own (dbus-run-session).
What the screen reader is given is read back with pyatspi: the names of the
path field and the lists, the ticks after a check and where the keyboard is
then, the game-files table's column names, rows, cells and selection; a name
for every list, table, progress bar and text of the three windows, and each
label naming its own control. Then the same work from the keyboard alone
(xdotool): Find games, a row's details, Copy, Close, and the places dialog,
where Tab goes only where there is something to see."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi

import desktop
import x11

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))
from wad_builder import maps, wad  # noqa: E402
from wine_screen import read_clipboard  # noqa: E402

CORVANE = os.path.abspath(sys.argv.pop(1))
TITLE = "Corvane - by Greyfen Software"
GAME_FILES = "Game files - Corvane"
PLACES = "Places looked in - Corvane"
COLUMNS = ["Verdict", "Game", "Version", "File", "Folder", "Found in", "Size"]

KNOWN = wad(b"IWAD", maps(["MAP01"]))
MOD = wad(b"PWAD", maps(["MAP02", "MAP03"]))


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def wait(condition, timeout=30, what="it"):
    """condition's first true value, asked until the time is up."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = condition()
        except Exception:  # the tree changes under the reader; ask again
            value = None
        if value or time.monotonic() > deadline:
            if not value:
                raise AssertionError("waited %d s for %s" % (timeout, what))
            return value
        time.sleep(0.2)


def find(node, role, name=None):
    """The first accessible under node with the role (and name), depth first."""
    if node is None:
        return None
    if node.getRoleName() == role and (name is None or node.name == name):
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), role, name)
        if found is not None:
            return found
    return None


def walk(node):
    """node and all under it, depth first."""
    if node is None:
        return
    yield node
    if node.getRoleName() in ("table", "tree table"):
        return  # rows and cells: what the tests of the tables read
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i))


def labels_of(node):
    """The names of the labels a screen reader reads for node."""
    return [relation.getTarget(i).name for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def focused(top):
    """The accessible under top that has the keyboard's focus."""
    for node in walk(top):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def cell_text(table, row, column):
    """What a screen reader says for a cell: its name, or that of the parts of
    a cell made of a mark and a text."""
    cell = table.getAccessibleAt(row, column)
    parts = [cell.getChildAtIndex(i).name for i in range(cell.childCount)]
    return cell.name or " ".join(p for p in parts if p)


class ScreenReaderCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="corvane-a11y-")
        self.games = os.path.join(self.folder, "home", ".local", "share", "games", "doom")
        os.makedirs(self.games)
        for name, data in (("known.wad", KNOWN), ("mymod.wad", MOD)):
            with open(os.path.join(self.games, name), "wb") as f:
                f.write(data)
        with open(os.path.join(self.folder, "hashes.ini"), "w") as f:
            # The game found comes after another in its list.
            f.write("[Main]\nnumsections=2\nsection0=Test Game\nsection1=Another Game\n"
                    "[Test Game]\nnum=1\nver0=1.0\nhash0=%s\n"
                    "[Another Game]\nnum=1\nver0=0.9\nhash0=%s\n"
                    % (hashlib.md5(KNOWN).hexdigest(), hashlib.md5(b"another").hexdigest()))
        env = desktop.places_only_in(self.folder, {k: v for k, v in os.environ.items() if k != "NO_AT_BRIDGE"})
        env.update(GTK_A11Y="atspi")
        self.proc = subprocess.Popen([CORVANE], cwd=self.folder, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.app = wait(self.application, what="the program on the accessibility bus")

    def tearDown(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            desktop.wait_for_end(self.proc)
        shutil.rmtree(self.folder, ignore_errors=True)

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "corvane" and find(app, "frame", TITLE):
                return app
        return None

    def game_files_table(self):
        frame = wait(lambda: find(self.app, "frame", GAME_FILES), what="the game-files window")
        return frame, wait(lambda: find(frame, "table", "Game files"), what="the table")

    def rows(self, table, count):
        """The table's rows as a screen reader reads them, once it has count."""
        t = wait(lambda: table.queryTable().nRows == count and table.queryTable(),
                 what="%d rows" % count)
        return [[cell_text(t, r, c) for c in range(t.nColumns)] for r in range(t.nRows)]

    def test_every_control_and_table_is_read(self):
        # The path field is named by its box's title, the lists by theirs.
        field = find(self.app, "text", "Select IWAD File")
        self.assertIsNotNone(field, "the path field has no name")
        for name in ("Game Name", "Version"):
            self.assertIsNotNone(find(self.app, "table", name), "no list named %s" % name)

        # A check: the ticked game and version say so.
        field.queryEditableText().setTextContents(os.path.join(self.games, "known.wad"))
        find(self.app, "push button", "Check").queryAction().doAction(0)
        for name, text in (("Game Name", "Test Game"), ("Version", "1.0")):
            table = find(self.app, "table", name).queryTable()
            ticked = wait(lambda: [table.getAccessibleAt(r, 1).name for r in range(table.nRows)
                                   if table.getAccessibleAt(r, 0).getState().contains(pyatspi.STATE_CHECKED)],
                          what="a tick in %s" % name)
            self.assertEqual(ticked, [text])
        # The keyboard is on the game found, which is read out with its tick.
        games = find(self.app, "table", "Game Name")
        self.assertTrue(games.getState().contains(pyatspi.STATE_FOCUSED), "the game list has no focus")
        t = games.queryTable()
        focused = [r for r in range(t.nRows) for c in range(t.nColumns)
                   if t.getAccessibleAt(r, c).getState().contains(pyatspi.STATE_FOCUSED)]
        self.assertEqual(len(set(focused)), 1, "no row or many with the focus")
        row = focused[0]
        self.assertEqual(t.getAccessibleAt(row, 1).name, "Test Game")
        self.assertTrue(t.getAccessibleAt(row, 0).getState().contains(pyatspi.STATE_CHECKED))

        # The game-files table: its columns by name, each row's cells, the
        # verdict as words.
        find(self.app, "push button", "Find games\u2026").queryAction().doAction(0)
        frame, table = self.game_files_table()
        t = table.queryTable()
        self.assertEqual([t.getColumnDescription(c) or t.getColumnHeader(c).name for c in range(t.nColumns)],
                         COLUMNS)
        rows = self.rows(table, 2)
        self.assertEqual([row[0] for row in rows], ["Known", "Not valid"])
        self.assertEqual([row[3] for row in rows], ["known.wad", "mymod.wad"])
        self.assertEqual(rows[0][1:3], ["Test Game", "1.0"])
        self.assertEqual(rows[1][1], "Doom II")
        self.assertEqual(rows[0][4], self.games)

        # A row selected is said to be, and its details are there to read.
        self.assertTrue(t.addRowSelection(1))
        wait(lambda: t.isRowSelected(1), what="the row selected")
        details = find(frame, "text", "Details of the selected file").queryText()
        text = wait(lambda: details.getText(0, -1), what="the details")
        self.assertTrue(text.startswith("File: " + os.path.join(self.games, "mymod.wad") +
                                        "\nThis IWAD is NOT valid!\n"), text)

    def test_every_list_and_text_is_named_and_each_label_names_its_own(self):
        find(self.app, "push button", "Find games\u2026").queryAction().doAction(0)
        self.game_files_table()
        main = find(self.app, "frame", TITLE)
        frame = find(self.app, "frame", GAME_FILES)
        self.places_dialog(frame)
        dialog = wait(lambda: find(self.app, "frame", PLACES), what="the places dialog")
        for top in (main, frame, dialog):
            for node in walk(top):
                role = node.getRoleName()
                if role in ("table", "tree table", "list", "list box", "progress bar", "text"):
                    self.assertTrue(node.name, "a %s in %s has no name" % (role, top.name))
                # A label names its own control, which carries its name (a
                # box's title its box, a list's title the list): never the
                # next box, a progress bar, a table or another window.
                for relation in node.getRelationSet():
                    kind = relation.getRelationType()
                    if kind not in (pyatspi.RELATION_LABEL_FOR, pyatspi.RELATION_LABELLED_BY):
                        continue
                    for i in range(relation.getNTargets()):
                        other = relation.getTarget(i)
                        self.assertEqual(other.name, node.name, "%s %r is %s %s %r" % (
                            role, node.name, "label for" if kind == pyatspi.RELATION_LABEL_FOR else "labelled by",
                            other.getRoleName(), other.name))
        for name in ("Select IWAD File", "Result", "Help and Links"):
            self.assertEqual(labels_of(find(main, "panel", name)), [name])
        self.assertEqual(labels_of(find(main, "table", "Game Name")), ["Game Name"])
        self.assertEqual(labels_of(frame), [])
        self.assertIsNotNone(find(frame, "progress bar", "Progress"))
        self.assertEqual(labels_of(find(dialog, "table", "Places where games are installed, looked in:")),
                         ["Places where games are installed, looked in:"])
        self.assertIsNotNone(find(dialog, "table", "Places not on this computer"))

    def test_tab_goes_only_where_there_is_something_to_see(self):
        find(self.app, "push button", "Find games\u2026").queryAction().doAction(0)
        self.game_files_table()
        frame = find(self.app, "frame", GAME_FILES)
        self.places_dialog(frame)
        dialog = wait(lambda: find(self.app, "frame", PLACES), what="the places dialog")
        pane = find(dialog, "toggle button")
        self.assertIsNotNone(pane, "no folded list of places not on this computer")
        self.assertFalse(pane.getState().contains(pyatspi.STATE_EXPANDED))
        seen = []
        for _ in range(6):
            xdotool("key", "Tab")
            focus = wait(lambda: focused(dialog), what="the focus in the dialog")
            seen.append("%s %r" % (focus.getRoleName(), focus.name))
            self.assertTrue(focus.getState().contains(pyatspi.STATE_SHOWING), "Tab went to a hidden " + seen[-1])
        self.assertIn("push button 'OK'", seen)
        # Closed, the keyboard is back on the button that opened it.
        xdotool("key", "Escape")
        wait(lambda: find(self.app, "frame", PLACES) is None, what="the dialog closed")
        focus = wait(lambda: focused(frame), what="the focus back in the window")
        self.assertEqual((focus.getRoleName(), focus.name), ("push button", "Places looked in\u2026"))

    def places_dialog(self, frame):
        """Opens the places dialog from the keyboard (its mnemonic), as it is
        modal: an accessible action would wait for it to close."""
        window = wait(lambda: x11.wait_for(GAME_FILES, timeout=1), what="the game-files window")
        wait(lambda: find(frame, "push button", "Places looked in\u2026").getState().contains(pyatspi.STATE_SHOWING),
             what="the search done")
        xdotool("windowfocus", "--sync", window.id)
        xdotool("key", "alt+p")
        dialog = wait(lambda: x11.wait_for(PLACES, timeout=1), what="the places dialog's window")
        xdotool("windowfocus", "--sync", dialog.id)

    def test_keyboard_alone(self):
        main = wait(lambda: x11.wait_for(TITLE, timeout=1), what="the main window")
        xdotool("windowfocus", "--sync", main.id)
        xdotool("key", "alt+f")  # the mnemonic of "Find games…"
        window = wait(lambda: x11.wait_for(GAME_FILES, timeout=1), what="the game-files window")
        xdotool("windowfocus", "--sync", window.id)
        _, table = self.game_files_table()
        self.rows(table, 2)
        # The table has the focus: Down goes to the first row, then the next.
        xdotool("key", "Down")
        xdotool("key", "Down")
        frame = find(self.app, "frame", GAME_FILES)
        details = find(frame, "text", "Details of the selected file").queryText()
        wait(lambda: "mymod.wad" in details.getText(0, -1), what="the second row's details")
        xdotool("key", "ctrl+c")
        copied = wait(lambda: read_clipboard(), what="the copied row")
        self.assertTrue(copied.startswith("NOT VALID  mod (PWAD) for Doom II"), copied)
        self.assertIn("1 file: 1 not valid", copied)
        # Escape closes the window; the main window stays.
        xdotool("key", "Escape")
        wait(lambda: find(self.app, "frame", GAME_FILES) is None, what="the window closed")
        self.assertIsNotNone(x11.wait_for(TITLE, timeout=1))
        self.assertIsNone(self.proc.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
