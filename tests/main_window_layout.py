"""The main window's controls as tests/main_window_layout.txt writes them down,
for the desktop suites (tests/e2e, tests/wine)."""

import collections
import os
import shlex

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "main_window_layout.txt")

Control = collections.namedtuple("Control", "name kind parent bounds tab text")

# Kinds that are windows of their own on a desktop (pictures and labels are
# drawn by their parent), and those of them that Tab stops at.
WINDOWED = {"SpeedButton", "Panel", "Memo", "Browser", "Edit", "CheckBox", "ComboBox", "ProgressBar", "Button"}
TAB_STOPS = {"Memo", "Browser", "Edit", "CheckBox", "ComboBox", "Button"}


def controls():
    """Every line of the table, in its order."""
    rows = []
    with open(PATH, encoding="utf-8") as f:
        for line in f:
            fields = shlex.split(line, comments=True)
            if not fields:
                continue
            name, kind, parent, left, top, width, height, tab, text = fields
            rows.append(Control(name, kind, parent, (int(left), int(top), int(width), int(height)),
                                None if tab == "-" else int(tab), None if text == "-" else text))
    return rows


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
