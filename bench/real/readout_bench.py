"""The X/Y readout's lag: from a pointer move made with XTest to the program
painting its readout, for moves all over the screen (over the window and off
it), one at a time with a pause between them.

The paint is seen through the X server's DAMAGE extension
(tools/harness/c/readout_damage.c): the first drawing request that changes the
readout's pixels, as the server carries it out. That adds to the figure only
the damage event's trip back to the watcher (of the order of one round trip,
measured beside it), where reading the labels through the accessibility bus
would add a D-Bus call each time (also measured: the reads that check each
move's numbers afterwards). Each move is checked: the labels, read through
the accessibility bus once the paint was seen, must show the pointer as a
client point of the main window; a move whose numbers the labels do not
show within half a second counts as wrong, one whose paint never came as
missed."""

import os
import random
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import main_window as mw  # noqa: E402
from accessibility import Accessibility  # noqa: E402
from waiting import wait_for  # noqa: E402

MOVES = 100
SCREEN = (1280, 1024)
KEEP_OFF = 80    # px around the readout where no move goes: the pointer's own picture would damage it


def readout_area():
    """The readout's two numbers in client coordinates, with room for four
    digits and a sign: (x, y, width, height)."""
    x1, y1, _, h1 = mw.bounds("Label1")
    _, y2, _, h2 = mw.bounds("Label2")
    return x1, y1, 40, y2 + h2 - y1


def points(origin, count, seed=37):
    """Screen points to move to, each differing from the last in both x and
    y (so both numbers change), none near the readout."""
    x, y, w, h = readout_area()
    left, top = origin[0] + x - KEEP_OFF, origin[1] + y - KEEP_OFF
    right, bottom = origin[0] + x + w + KEEP_OFF, origin[1] + y + h + KEEP_OFF
    rng = random.Random(seed)
    found, last = [], None
    while len(found) < count:
        p = (rng.randrange(0, SCREEN[0]), rng.randrange(0, SCREEN[1]))
        if left <= p[0] < right and top <= p[1] < bottom:
            continue
        if last and (p[0] == last[0] or p[1] == last[1]):
            continue
        found.append(p)
        last = p
    return found


def summary(lags_ms):
    return {"n": len(lags_ms), "median_ms": statistics.median(lags_ms) if lags_ms else None,
            "worst_ms": max(lags_ms) if lags_ms else None}


def measure(procs, tools, env, window_id, origin, moves=MOVES):
    """window_id: the main window's X id; origin: the screen point of its client (0, 0)."""
    a11y = Accessibility()
    wait_for("the program on the accessibility bus", a11y.find_app, 30, 0.2)
    labels = [wait_for("the readout's " + name, lambda n=name: a11y.find(n), 30, 0.2) for name in ("Label1", "Label2")]
    watcher = procs.popen([os.path.join(tools, "readout_damage"), window_id] + [str(n) for n in readout_area()],
                          env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "READY":
        raise RuntimeError("readout_damage did not start")

    def shown():
        for label in labels:
            label.clear_cache()
        return tuple(label.get_name() for label in labels)

    lags, round_trips, reads, missed, wrong = [], [], [], 0, []
    rng = random.Random(38)
    for p in points(origin, moves):
        watcher.stdin.write("MOVE %d %d\n" % p)
        watcher.stdin.flush()
        answer = watcher.stdout.readline().split()
        want = (str(p[0] - origin[0]), str(p[1] - origin[1]))
        deadline = time.monotonic() + 0.5
        while True:
            began = time.monotonic()
            now = shown()
            reads.append((time.monotonic() - began) * 1e3)
            if now == want or time.monotonic() > deadline:
                break
        if not answer or answer[0] != "SEEN":
            missed += 1
        elif now != want:
            wrong.append({"moved_to": p, "wanted": want, "shown": now})
        else:
            lags.append(int(answer[1]) / 1e6)
            round_trips.append(int(answer[2]) / 1e6)
        time.sleep(rng.uniform(0.03, 0.08))   # not in step with any timer of the program
    watcher.stdin.close()
    procs.stop(watcher)
    result = summary(lags)
    result.update(moves=moves, missed=missed, wrong=wrong[:5], wrong_n=len(wrong), lags_ms=[round(v, 3) for v in lags],
                  round_trip_ms=statistics.median(round_trips) if round_trips else None,
                  a11y_read_ms=statistics.median(reads) if reads else None)
    return result


GOAL_MS = 16.0   # one frame


def goal_rows(raw):
    r = raw.get("readout")
    if not r:
        return []
    if r["worst_ms"] is None:
        return ["| X/Y readout: worst lag from a pointer move to its paint | — (%d of %d moves seen) | ≤ %g ms | NOT met |"
                % (r["n"], r["moves"], GOAL_MS)]
    met = r["worst_ms"] <= GOAL_MS and not r["missed"] and not r["wrong_n"]
    return ["| X/Y readout: worst lag from a pointer move to its paint (median %.1f ms) | %.1f ms | ≤ %g ms | %s |"
            % (r["median_ms"], r["worst_ms"], GOAL_MS, "met" if met else "NOT met")]


def figure_rows(raw, idle):
    rows = []
    r = raw.get("readout")
    if r:
        rows.append("| X/Y readout: pointer move (XTest) → the readout painted (DAMAGE), median / worst (ms) | "
                    "%s (n=%d of %d moves; %d missed, %d with wrong numbers) | watching adds about one X round trip "
                    "(XSync %.3f ms); a label read over the accessibility bus takes %.2f ms |"
                    % ("%.2f / %.2f" % (r["median_ms"], r["worst_ms"]) if r["n"] else "—", r["n"], r["moves"],
                       r["missed"], r["wrong_n"], r["round_trip_ms"] or float("nan"), r["a11y_read_ms"] or float("nan")))
    w = idle.get("wakeups")
    if w:
        p, b = w["program"], w["bare"]
        rows.append("| wake-ups while idle, per second: main thread / all threads (voluntary context switches, %.0f s) | "
                    "%.1f / %.1f | XQueryPointer loop %.1f |" % (p["seconds"], p["main_per_s"], p["all_per_s"],
                                                                 b["main_per_s"]))
    return rows
