#!/usr/bin/env python3
"""A night's memory: Rediv Bot loads the activities' pages as many times as a
night's timers do (about 3 000), compressed into minutes, and the private
memory (USS: Private_Clean + Private_Dirty) and PSS of its UI process and of
every engine process it started are read after 100 and after all the loads.

Each load goes the way the program's own navigations go: the harness types
the page's address into the address box (Edit1) and presses ">>", through
the X server as a user would (xdotool), and the program hands it to its
browser pane (TWebBrowser::Navigate, the call its timers make).  The next
load begins once the practice site has answered the page and the program's
progress bar is back at 0, which the program shows only when the pane has
reported the load's end.  The pages come in a night's proportions: per ten
minutes thirty map fights (the locations in turn) and thirty steps of the
friends-page walker (pages 1..20 in turn), one arena page and one inbox.

Run by bench/real/desktop_bench.py as one of its parts, or alone:

  night_memory.py --program build/linux/rediv-bot --tools build/linux/bench-real \
      --site tools/practice-site/practice_site.py [--loads 3000] [--out FILE.json]
"""

import argparse
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import main_window as mw  # noqa: E402
from accessibility import Accessibility  # noqa: E402
from procfs import descendant_pids, memory_kib, private_kib_by_mapping, process_name  # noqa: E402
from waiting import wait_for  # noqa: E402
from xdotool import windows, xdotool  # noqa: E402
from bench_program import PARKED, Processes, start_program  # noqa: E402  (bench/real)

HERE = os.path.dirname(os.path.abspath(__file__))
LOCATIONS_FILE = os.path.join(HERE, "..", "..", "tools", "practice-site", "map_locations.txt")

WORLD = "pl-world3"
TOKEN = "0123456789abcdef0123456789abcdef01234567"
USERNAME = "Gracz"
FRIENDS_PAGES = 20          # the walker's default "Liczba stron:"
NIGHT_LOADS = 3000          # a night's page loads at the timers' pace
FIRST_POINT = 100           # loads before the first reading
SETTLE_S = 5.0              # quiet before each reading
LOAD_TIMEOUT_S = 20.0
GOAL_PERCENT = 10.0         # private memory may grow by this much from the first reading to the last


def log(message):
    sys.stderr.write("night-memory: %s\n" % message)
    sys.stderr.flush()


def locations():
    found = []
    with open(LOCATIONS_FILE, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                found.append(line.split()[0])
    return found


def night_pages(count):
    """The addresses of count loads, as a night's timers open them: per ten
    minutes one arena page and its inbox, then thirty map fights between
    thirty friends pages."""
    fights = ["/Game/Fight/Index/%s/?w=%s" % (loc, WORLD) for loc in locations()]
    arena = "/Game/Ranking/Character/?w=%s&token=%s&username=%s&arena=true" % (WORLD, TOKEN, USERNAME)
    inbox = "/Game/Messages/ListMessages/?box=inbox&w=%s" % WORLD
    pages, fight, friend = [], 0, 0
    while len(pages) < count:
        pages += [arena, inbox]
        for _ in range(30):
            pages.append(fights[fight % len(fights)])
            friend_page = friend % FRIENDS_PAGES + 1
            pages.append("/Game/Social/Index/friend/?page=%d&w=%s&box=inbox&order=od" % (friend_page, WORLD))
            fight += 1
            friend += 1
    return pages[:count]


def reading(pid):
    """USS, PSS and RSS (KiB) of the UI process and of each process it started."""
    found = {"ui": dict(memory_kib(pid), pid=pid, name=process_name(pid)), "engine": []}
    for child in descendant_pids(pid):
        try:
            found["engine"].append(dict(memory_kib(child), pid=child, name=process_name(child)))
        except (FileNotFoundError, ProcessLookupError):
            continue
    every = [found["ui"]] + found["engine"]
    for p in every:
        try:
            p["mappings"] = {k: v for k, v in private_kib_by_mapping(p["pid"]).items() if v}
        except (FileNotFoundError, ProcessLookupError):
            p["mappings"] = {}
    found["total"] = {key: sum(p[key] for p in every) for key in ("uss", "pss", "rss")}
    return found


class Driver:
    """Types an address into the address box and presses ">>", then waits
    until the site has answered it and the pane has reported its end."""

    def __init__(self, env, site, window):
        self.env = env
        self.site = site
        self.edit = window.screen_point(*mw.text_point("Edit1"))
        self.go = window.screen_point(*mw.center("SpeedButton1"))
        self.a11y = Accessibility()
        wait_for("the program on the accessibility bus", self.a11y.find_app, 30, 0.2)
        self.bar = wait_for("the progress bar", lambda: self.a11y.find("ProgressBar1"), 30, 0.2)

    def progress(self):
        self.bar.clear_cache()
        return self.a11y.Atspi.Value.get_current_value(self.bar)

    def load(self, path):
        self.site.reset()
        started = time.monotonic()
        # (xdotool's type takes every word after it as text: the click on
        # ">>" is a call of its own)
        xdotool(self.env, "mousemove", *self.edit, "click", 1, "key", "--clearmodifiers", "ctrl+a",
                "type", "--delay", 0, self.site.base + path)
        xdotool(self.env, "mousemove", *self.go, "click", 1, "mousemove", *PARKED)
        typed = time.monotonic()
        deadline = started + LOAD_TIMEOUT_S
        while not [e for e in self.site.events("view") if e.get("path") == path]:
            if time.monotonic() > deadline:
                raise RuntimeError("the site was not asked for %s" % path)
            time.sleep(0.005)
        answered = time.monotonic()
        while self.progress() != 0:
            if time.monotonic() > deadline:
                raise RuntimeError("the pane did not end the load of %s" % path)
            time.sleep(0.005)
        return {"typed_s": typed - started, "answered_s": answered - typed, "ended_s": time.monotonic() - answered}


def run(start_program, procs, tools, program, site, xvfb, logdir, loads, checkpoints=()):
    """Starts the program (start_program as bench_program's), makes the loads
    and returns the readings: after FIRST_POINT loads, at each checkpoint and
    after the last."""
    env = xvfb.env()
    process, _ = start_program(procs, tools, program, site, xvfb, logdir, "night")
    main = wait_for("the main window", lambda: windows(env, "^" + mw.CAPTION_PREFIX), 30, 0.2)[0]
    driver = Driver(env, site, mw.on_x(env, main))
    points = sorted({FIRST_POINT, loads} | {c for c in checkpoints if FIRST_POINT < c < loads})
    pages = night_pages(loads)
    readings, times = [], []
    loading_s = 0.0
    done = 0
    for point in points:
        began = time.monotonic()
        while done < point:
            times.append(driver.load(pages[done]))
            done += 1
            if process.poll() is not None:
                raise RuntimeError("the program ended after %d loads" % done)
        loading_s += time.monotonic() - began
        time.sleep(SETTLE_S)
        r = reading(process.pid)
        r.update(loads=done, loading_s=loading_s)
        readings.append(r)
        log("%d loads in %.0f s: USS %.1f MiB, PSS %.1f MiB (UI %.1f / %.1f)" % (
            done, loading_s, r["total"]["uss"] / 1024, r["total"]["pss"] / 1024,
            r["ui"]["uss"] / 1024, r["ui"]["pss"] / 1024))
    procs.stop(process)
    # By mapping only where the report compares them: the first reading and the last.
    for r in readings[1:-1]:
        for p in [r["ui"]] + r["engine"]:
            p.pop("mappings", None)
    per_load = sorted(t["typed_s"] + t["answered_s"] + t["ended_s"] for t in times)
    return {"typed_s_median": sorted(t["typed_s"] for t in times)[len(times) // 2],
            "ended_s_median": sorted(t["ended_s"] for t in times)[len(times) // 2],
            "loads": loads, "settle_s": SETTLE_S, "readings": readings,
            "load_s_median": per_load[len(per_load) // 2], "load_s_p90": per_load[int(0.9 * (len(per_load) - 1))],
            "pages": sorted(set(pages), key=pages.index)}


def growth(first, last):
    return 100.0 * (last - first) / first if first else float("nan")


def grown_most(first, last, count=5):
    """The mappings whose private memory changed most from the first reading
    to the last, over the processes that lived through both: [(process
    name, mapping, KiB)]."""
    later = {p["pid"]: p for p in [last["ui"]] + last["engine"]}
    changes = []
    for p in [first["ui"]] + first["engine"]:
        q = later.get(p["pid"])
        if q is None or "mappings" not in p or "mappings" not in q:
            continue
        for name in set(p["mappings"]) | set(q["mappings"]):
            change = q["mappings"].get(name, 0) - p["mappings"].get(name, 0)
            if change:
                changes.append((p["name"], name, change))
    return sorted(changes, key=lambda c: -abs(c[2]))[:count]


def summary_lines(night):
    """The report's section on a night's memory (markdown lines)."""
    first, last = night["readings"][0], night["readings"][-1]
    lines = []
    add = lines.append
    add("A night's memory: %d page loads through the address box and \">>\" (%.0f s, median %.0f ms a load), "
        "memory read %.0f s after the last load of each point:"
        % (last["loads"], last["loading_s"], night["load_s_median"] * 1e3, night["settle_s"]))
    add("")
    add("| process | USS after %d (MiB) | USS after %d (MiB) | growth | PSS after %d (MiB) | PSS after %d (MiB) "
        "| growth |" % (first["loads"], last["loads"], first["loads"], last["loads"]))
    add("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")

    def row(name, a, b):
        add("| %s | %.1f | %.1f | %+.1f %% | %.1f | %.1f | %+.1f %% |" % (
            name, a["uss"] / 1024, b["uss"] / 1024, growth(a["uss"], b["uss"]), a["pss"] / 1024,
            b["pss"] / 1024, growth(a["pss"], b["pss"])))

    row("UI process (rediv-bot)", first["ui"], last["ui"])
    later = {p["pid"]: p for p in last["engine"]}
    for p in first["engine"]:
        if p["pid"] in later:
            row("%s (pid %d)" % (p["name"], p["pid"]), p, later[p["pid"]])
        else:
            add("| %s (pid %d) | %.1f | ended | | %.1f | ended | |" % (p["name"], p["pid"], p["uss"] / 1024,
                                                                   p["pss"] / 1024))
    earlier = {p["pid"] for p in first["engine"]}
    for p in last["engine"]:
        if p["pid"] not in earlier:
            add("| %s (pid %d, started later) | — | %.1f | | — | %.1f | |" % (p["name"], p["pid"], p["uss"] / 1024,
                                                                          p["pss"] / 1024))
    row("all", first["total"], last["total"])
    moved = grown_most(first, last)
    if moved:
        add("")
        add("Private memory that moved most from %d to %d loads (KiB, by mapping): " % (first["loads"], last["loads"])
            + "; ".join("%s %s %+d" % (proc, os.path.basename(name) if name.startswith("/") else name, kib)
                        for proc, name, kib in moved) + ".")
    if len(night["readings"]) > 2:
        add("")
        add("Private memory of all along the way (MiB): " + ", ".join(
            "%d loads %.1f" % (r["loads"], r["total"]["uss"] / 1024) for r in night["readings"]) + ".")
    return lines


def verdict(night):
    first, last = night["readings"][0], night["readings"][-1]
    g = growth(first["total"]["uss"], last["total"]["uss"])
    return g, "met" if g <= GOAL_PERCENT else "NOT met"


def main(argv=None):
    from dbus_session import run_in_dbus_session
    from practice_site import PracticeSite
    from xvfb import Xvfb
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tools", required=True, help="folder with the C programs built from tools/harness/c")
    parser.add_argument("--site", required=True)
    parser.add_argument("--loads", type=int, default=int(os.environ.get("REDIV_BENCH_NIGHT_LOADS", str(NIGHT_LOADS))))
    parser.add_argument("--every", type=int, default=500, help="a reading every this many loads too")
    parser.add_argument("--out", help="JSON file for the readings")
    args = parser.parse_args(argv)
    run_in_dbus_session("night")
    procs = Processes()
    xvfb = site = None
    try:
        xvfb = Xvfb()
        site = PracticeSite(args.site, login=False)   # the night's memory, not the login
        site.calibrate()
        night = run(start_program, procs, args.tools, args.program, site, xvfb, "/tmp", args.loads,
                    range(args.every, args.loads, args.every))
    finally:
        procs.stop_all()
        for started in (site, xvfb):
            if started:
                started.stop()
    if args.out:
        with open(args.out, "w") as f:
            json.dump(night, f, indent=1)
    print("\n".join(summary_lines(night)))
    g, met = verdict(night)
    print("\nprivate memory of all: %+.1f %% (goal ≤ %g %%: %s)" % (g, GOAL_PERCENT, met))
    return 0


if __name__ == "__main__":
    sys.exit(main())
