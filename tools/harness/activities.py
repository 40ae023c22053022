"""The program's activities as shell/activities.txt writes them down (the
rows the build turns into the program's table, read the same way)."""

import collections
import os
import re

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shell", "activities.txt")

Activity = collections.namedtuple("Activity", "name box timer handler first_s period_s does")

_IDENTIFIER = r"[A-Za-z_][A-Za-z0-9_]*"
_SECONDS = r"[1-9][0-9]*"
_ROW = re.compile(r'^([^ \t"\\#]+)[ \t]+(%s)[ \t]+(%s)[ \t]+(%s)[ \t]+(%s)[ \t]+(%s)[ \t]+"([^"\\]*)"[ \t]*$'
                  % ((_IDENTIFIER,) * 3 + (_SECONDS,) * 2))


def activities():
    """Every row, in the table's order."""
    rows = []
    with open(PATH, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if re.match(r"^[ \t]*(#|$)", line):
                continue
            match = _ROW.match(line)
            if not match:
                raise ValueError("%s: not a row of seven fields: %s" % (PATH, line))
            name, box, timer, handler, first, period, does = match.groups()
            rows.append(Activity(name, box, timer, handler, int(first), int(period), does))
    return rows


def log_column(name):
    """name as the run log's activity column holds it: padded to the longest
    activity name."""
    return name.ljust(max(len(a.name) for a in activities()))
