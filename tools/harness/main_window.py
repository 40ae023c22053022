"""The program's main window for the desktop harnesses (tests/e2e, tests/soak,
tests/wine, bench/real): its controls as tests/main_window_layout.txt writes
them down, the points the program itself clicks on the pane's pages, and the
window's caption and client origin as the running desktop has them (the X
server, or under Wine the window probe's answer)."""

import collections
import functools
import os
import re
import shlex
import subprocess

LAYOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "main_window_layout.txt")

CAPTION_PREFIX = "Rediv Bot - "   # the main window's caption begins so
NOTICE_CAPTION = "Rediv Bot"      # every notice and box of the program
CLIENT_SIZE = (1160, 649)
PLACE = (31, 177)                 # the window's outer corner where it fits the screen

# The program's own click points on the pane's pages (client points).
PIPE_ROWS = [(280, 180 + 25 * k) for k in range(1, 16)]
LIGHT_BUTTON = (280, 424)
FIGHT_BUTTON = (127, 452)

Control = collections.namedtuple("Control", "name kind parent bounds tab text")

# Kinds that are windows of their own on a desktop (pictures and labels are
# drawn by their parent), and those of them that Tab stops at.
WINDOWED = {"SpeedButton", "Panel", "Memo", "Browser", "Edit", "CheckBox", "ComboBox", "ProgressBar", "Button"}
TAB_STOPS = {"Memo", "Browser", "Edit", "CheckBox", "ComboBox", "Button"}


@functools.lru_cache(maxsize=None)
def controls():
    """Every line of the layout, in its order (read once)."""
    rows = []
    with open(LAYOUT, encoding="utf-8") as f:
        for line in f:
            fields = shlex.split(line, comments=True)
            if not fields:
                continue
            name, kind, parent, left, top, width, height, tab, text = fields
            rows.append(Control(name, kind, parent, (int(left), int(top), int(width), int(height)),
                                None if tab == "-" else int(tab), None if text == "-" else text))
    return tuple(rows)


def by_name():
    return {c.name: c for c in controls()}


def form_bounds(control):
    """Bounds in the main window's client area (a panel's children are in the panel's)."""
    table = by_name()
    left, top, width, height = control.bounds
    parent = table.get(control.parent)
    if parent is not None and control.kind != "EditLabel":
        left, top = left + parent.bounds[0], top + parent.bounds[1]
    return left, top, width, height


def bounds(name):
    """A control's bounds in the client area, by its name in the layout."""
    return form_bounds(by_name()[name])


def center(name):
    left, top, width, height = bounds(name)
    return left + width // 2, top + height // 2


def box_point(name):
    """The client point a user clicks to tick a check box: on its box, at its left."""
    left, top, width, height = bounds(name)
    return left + 6, top + height // 2


def text_point(name):
    """A client point inside an edit box's text, left of its middle."""
    left, top, width, height = bounds(name)
    return left + 20, top + height // 2


def pane():
    """The part of the browser pane the client area shows: (width, height)."""
    left, top, width, height = by_name()["WebBrowser1"].bounds
    return width, height + top


PAGE_OFFSET_Y = -by_name()["WebBrowser1"].bounds[1]   # the pane's top rows lie under the window's top edge


def page_point(client_x, client_y):
    """The page point under a client point."""
    return client_x, client_y + PAGE_OFFSET_Y


def edit_at(client_x, client_y):
    """The name of the main window's edit box at a client point, or None."""
    for control in controls():
        if control.kind == "Edit" and control.parent == "Form1":
            left, top, width, height = control.bounds
            if left <= client_x < left + width and top <= client_y < top + height:
                return control.name
    return None


def windows_in_tab_order():
    """The windowed controls in tab order: by their form-level control's place
    in the window's order, then by their own place in their parent's; those
    with no place come last, in table order."""
    table = by_name()

    def key(c):
        path = []
        node = c
        while node is not None:
            path.insert(0, node.tab if node.tab is not None else 1 << 30)
            node = table.get(node.parent)
        return path

    windowed = [c for c in controls() if c.kind in WINDOWED]
    return sorted(windowed, key=key)   # sorted() keeps table order among equals


def tab_walk(start):
    """The controls Tab visits from start, in order, once round."""
    stops = [c for c in windows_in_tab_order() if c.kind in TAB_STOPS]
    names = [c.name for c in stops]
    at = names.index(start)
    return stops[at:] + stops[:at]


# -- the window on a running desktop

class Placed(collections.namedtuple("Placed", "id caption origin")):
    """The main window as a desktop shows it: its id there, its caption and
    the screen point of its client area's corner."""

    def screen_point(self, client_x, client_y):
        return self.origin[0] + client_x, self.origin[1] + client_y


def is_main_caption(caption):
    return caption.startswith(CAPTION_PREFIX)


def _xwininfo(env, window):
    return subprocess.run(["xwininfo", "-id", str(window)], env=env, capture_output=True, text=True,
                          timeout=30).stdout


def _origin(info, window):
    x = re.search(r"Absolute upper-left X:\s+(-?\d+)", info)
    y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info)
    if not x or not y:
        raise RuntimeError("xwininfo -id %s told no position: %s" % (window, info.strip()))
    return int(x.group(1)), int(y.group(1))


def on_x(env, window):
    """The main window with this X window id, placed as the X server has it now."""
    info = _xwininfo(env, window)
    caption = re.search(r'Window id: \S+ "(.*)"', info)
    return Placed(int(window), caption.group(1) if caption else "", _origin(info, window))


def outer_corner(env, window):
    """The screen point of the main window's outer corner as the X server and
    the window manager have it: the client area's corner less the frame the
    window manager tells of in _NET_FRAME_EXTENTS (none without one)."""
    left, top = _origin(_xwininfo(env, window), window)
    extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=env, capture_output=True,
                             text=True, timeout=30).stdout
    found = re.search(r"=\s*(\d+),\s*\d+,\s*(\d+),\s*\d+", extents)
    if found:
        left, top = left - int(found.group(1)), top - int(found.group(2))
    return left, top


def on_wine(window):
    """The main window from the window probe's answer for it."""
    return Placed(window["hwnd"], window["text"], tuple(window["client_origin"]))
