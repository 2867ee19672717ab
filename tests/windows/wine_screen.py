"""What gui_test.py reads off the screen of a program under Wine, where no
control is an X window of its own: the pixels of a top-level window, its
framed white controls (text fields, buttons), the check boxes of its check
lists and whether each is ticked, the kind of icon a message box shows; and
pasting text through the X clipboard, which Wine takes when the program
pastes (Ctrl+V).

Read off Wine's own look (no theme): white controls in a 1-pixel grey frame,
13-pixel grey check boxes with a black tick. Xvfb has no compositor, so the
root window's pixels are what is shown."""
import threading
import time

from Xlib import X, Xatom, display
from Xlib.protocol import event

_display = display.Display()
_root = _display.screen().root

WHITE = 250  # at least: a control's face
DARK = 100   # below: text, ticks


def _frame(v):
    """The grey of control frames and check boxes."""
    return 150 <= v < 210


def _edge(v):
    """A control's frame: grey, or black around the focused button."""
    return v < 210


class Shot:
    """The pixels of one top-level window, as grey levels and as RGB."""

    def __init__(self, window_id):
        g = _display.create_resource_object("window", window_id).get_geometry()
        self.w, self.h = g.width, g.height
        data = _root.get_image(g.x, g.y, g.width, g.height, X.ZPixmap, 0xFFFFFFFF).data
        if len(data) != self.w * self.h * 4:
            raise RuntimeError("unexpected pixel format: %d bytes for %dx%d" % (len(data), self.w, self.h))
        self.bgrx = data
        self.grey = bytes((data[i] + data[i + 1] + data[i + 2]) // 3 for i in range(0, len(data), 4))

    def at(self, x, y):
        return self.grey[y * self.w + x]

    def runs(self, y, test, min_len):
        """(first, last) x of each run of pixels on row y that pass test."""
        row, found, x = self.grey[y * self.w:(y + 1) * self.w], [], 0
        while x < self.w:
            if not test(row[x]):
                x += 1
                continue
            first = x
            while x < self.w and test(row[x]):
                x += 1
            if x - first >= min_len:
                found.append((first, x - 1))
        return found


def controls(shot):
    """(left, top, right, bottom) of each white control in a grey frame, at
    least 30 pixels wide (fields, buttons), top to bottom."""
    found = []
    for y in range(shot.h - 2):
        for first, last in shot.runs(y, _edge, 30):
            inner = first + 1  # clear of the text and the focus rectangle inside
            if shot.at(inner, y + 1) < WHITE or shot.at(inner, y - 1) >= WHITE:
                continue
            bottom = y + 1
            while bottom < shot.h and shot.at(inner, bottom) >= WHITE:
                bottom += 1
            if bottom < shot.h and _edge(shot.at(inner, bottom)) and bottom - y > 8:
                found.append((first, y, last, bottom))
    return found


def check_lists(shot):
    """The check lists, left to right: for each, the shown rows top to bottom
    as True (ticked) or False."""
    columns = {}
    for y in range(shot.h - 8):
        for first, last in shot.runs(y, _frame, 7):
            n = last - first + 1  # the outline's straight part; corners are lighter
            left, right, bottom = first - 1, last + 1, y + n + 1
            if n > 15 or left < 0 or right >= shot.w or bottom >= shot.h:
                continue
            if not (all(_frame(shot.at(x, bottom)) for x in range(first, last + 1))
                    and all(_frame(shot.at(left, j)) and _frame(shot.at(right, j))
                            for j in range(y + 1, bottom))):
                continue
            inside = [shot.at(x, j) for j in range(y + 2, bottom - 1) for x in range(first + 1, last)]
            # Scroll bar arrows have the same frame on a grey face.
            if sum(v >= WHITE for v in inside) < len(inside) * 0.6:
                continue
            columns.setdefault(left, []).append((y, n + 2, sum(v < DARK for v in inside) >= 4))
    lists = []
    for _, boxes in sorted(columns.items()):
        boxes.sort()
        # Rows follow each other; a scroll bar's two arrows are far apart.
        if all(b[0] - a[0] <= 2 * a[1] for a, b in zip(boxes, boxes[1:])):
            lists.append([ticked for _, _, ticked in boxes])
    return lists


def icon_kind(shot):
    """"error" (red), "warning" (yellow) or None, by the colours of a message box's icon."""
    red = yellow = 0
    data = shot.bgrx
    for i in range(0, len(data), 4):
        b, g, r = data[i], data[i + 1], data[i + 2]
        red += r > 170 and g < 90 and b < 90
        yellow += r > 200 and g > 140 and b < 90
    if red >= 100 and red > yellow:
        return "error"
    if yellow >= 100:
        return "warning"
    return None


def read_clipboard(timeout=5.0):
    """The text on the X clipboard (which Wine's programs write to), or None."""
    d = display.Display()
    try:
        window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        clipboard, utf8, prop = (d.intern_atom(n) for n in ("CLIPBOARD", "UTF8_STRING", "CORVANE_CLIPBOARD"))
        window.convert_selection(clipboard, utf8, prop, X.CurrentTime)
        d.flush()
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            while d.pending_events():
                e = d.next_event()
                if e.type != X.SelectionNotify:
                    continue
                if e.property == X.NONE:
                    return None
                value = window.get_full_property(prop, X.AnyPropertyType)
                return value.value.decode("utf-8") if value else None
            time.sleep(0.05)
        return None
    finally:
        d.close()


class Clipboard:
    """Owns the X clipboard, holding text, until closed; Wine asks for it as
    UTF8_STRING when a program pastes."""

    def __init__(self, text):
        self._text = text.encode("utf-8")
        self._stop = threading.Event()
        self.asked = threading.Event()
        self.taken = threading.Event()
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        if not self._ready.wait(5):
            raise RuntimeError("couldn't take the X clipboard")

    def _serve(self):
        d = display.Display()  # its own connection: Xlib connections aren't shared across threads
        owner = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        clipboard, targets, utf8 = (d.intern_atom(n) for n in ("CLIPBOARD", "TARGETS", "UTF8_STRING"))
        owner.set_selection_owner(clipboard, X.CurrentTime)
        d.sync()
        if d.get_selection_owner(clipboard) == owner:
            self._ready.set()
        while not self._stop.is_set():
            while d.pending_events():
                e = d.next_event()
                if e.type != X.SelectionRequest:
                    continue
                self.asked.set()
                prop = e.property or e.target
                if e.target == targets:
                    e.requestor.change_property(prop, Xatom.ATOM, 32, [targets, utf8])
                elif e.target == utf8:
                    e.requestor.change_property(prop, utf8, 8, self._text)
                else:
                    prop = X.NONE
                e.requestor.send_event(event.SelectionNotify(
                    time=e.time, requestor=e.requestor, selection=e.selection,
                    target=e.target, property=prop))
                d.flush()
                if e.target == utf8:
                    self.taken.set()
            time.sleep(0.02)
        owner.destroy()
        d.close()

    def close(self):
        self._stop.set()
        self._thread.join(5)
