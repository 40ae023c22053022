"""The program's activities as shell/activities.txt writes them down (the
rows the build turns into the program's table, read the same way): each
one's check box and period for the tests, and one reader of the run log's
lines."""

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


def activity(name):
    """The row of the activity the run log calls name."""
    for row in activities():
        if row.name == name:
            return row
    raise LookupError("%s has no activity %s" % (PATH, name))


def box(name):
    """The main window's check box that turns the activity on (CheckBox1...)."""
    return activity(name).box


def period_s(name):
    """The seconds between the activity's turns once they go."""
    return activity(name).period_s


# -- the run log

# One line of the run log (ui/run_log.h):
#   STAMP WHO PAGE — kliknięć: N[, chybione: M (first miss)][; ENDING][ ×K od HH:MM]
#   STAMP WHO — TEXT                  (an error box's, or a notice's: błąd, strona)
# who is an activity's name, "błąd" or a notice's column; ending one of
# "przerwano błędem", "przerwano zamknięciem programu", "pominięto: why".
LogLine = collections.namedtuple("LogLine", "stamp who page clicks missed miss ending repeats since text")

_STAMP = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"
_LINE = re.compile(r"^(%s) (\S+) +(?:(\S+) )?— (.*)$" % _STAMP)
_TURN = re.compile(r"^kliknięć: (\d+)(?:, chybione: (\d+) \((.*?)\))?(?:; (.*?))?(?: ×(\d+) od (\d\d:\d\d))?$")


def log_line(line):
    """A line of the run log as a LogLine, or None for any other line (the
    program's other output). clicks is None on a line that is no turn's;
    repeats is how many turns a repeated line stands for (1 when it is not
    one), since the time of the first of them."""
    match = _LINE.match(line.rstrip("\n"))
    if not match:
        return None
    stamp, who, page, text = match.groups()
    turn = _TURN.match(text)
    if not turn:
        return LogLine(stamp, who, page, None, 0, None, None, 1, None, text)
    clicks, missed, miss, ending, repeats, since = turn.groups()
    return LogLine(stamp, who, page, int(clicks), int(missed or 0), miss, ending, int(repeats or 1), since, text)


def log_lines(output, who=None):
    """The run log's lines in a program's output, in order; who keeps only
    those of one activity (or of "błąd", "strona")."""
    lines = (log_line(line) for line in output.splitlines())
    return [line for line in lines if line is not None and (who is None or line.who == who)]
