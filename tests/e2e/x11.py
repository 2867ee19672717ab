"""What the end-to-end tests see of the screen and do to it: top-level
windows by title, closing a window as a window manager would, screenshots.
Runs on Debian's python3 with python3-xlib, against $DISPLAY (Xvfb)."""
import os
import subprocess
import time

from Xlib import X, display, protocol

_display = display.Display()
_NET_WM_NAME = _display.intern_atom("_NET_WM_NAME")
_UTF8 = _display.intern_atom("UTF8_STRING")
_WM_PROTOCOLS = _display.intern_atom("WM_PROTOCOLS")
_WM_DELETE_WINDOW = _display.intern_atom("WM_DELETE_WINDOW")


def _title(window):
    try:
        prop = window.get_full_property(_NET_WM_NAME, _UTF8)
        if prop and prop.value:
            value = prop.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
        name = window.get_wm_name()
        return name.decode("latin-1") if isinstance(name, bytes) else (name or "")
    except Exception:  # the window went away while we looked
        return ""


def shown_windows():
    """Titles and ids of the mapped top-level windows."""
    found = []
    for window in _display.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state != X.IsViewable:
                continue
        except Exception:
            continue
        title = _title(window)
        if title:
            found.append((title, window))
    return found


def titles():
    return sorted(title for title, _ in shown_windows())


def wait_for(title, timeout=15.0):
    """The window with that title, once it is shown; None after the timeout."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for t, window in shown_windows():
            if t == title:
                return window
        time.sleep(0.1)
    return None


def close(window):
    """Asks the window to close, as a window manager's close button does."""
    event = protocol.event.ClientMessage(
        window=window, client_type=_WM_PROTOCOLS,
        data=(32, [_WM_DELETE_WINDOW, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    _display.flush()


def screenshot(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", "root", path], check=True)
