"""A whole pipe burst clicked in the background (rediv-bot --background-clicks)
against the same burst made with bare XTest (bench/real/xtest_burst.c), on a
bare Xvfb and again under a window manager (REDIV_BENCH_WM, xfwm4 by
default).

The bare XTest burst the goal is measured against waits after each release
until the X server has handed it on (xtest_burst --wait-release), as the
program does for its own clicks with the real pointer: a window manager that
focuses or raises on a click (xfwm4) grabs each press and holds the release
back until it replays the press, and the burst's next move, sent meanwhile,
carries the release off to where the pointer went (the page gets one press
and a release elsewhere, and no row lights). The burst with one XSync at the
end is made too, and shown beside it.

Neither way is timed until it has sent its events: a click counts once the
page has it. Both are timed by the practice site's record, from the first
row's double click (pipe_open, row 1) to the fifteenth pipe lit (pipe_lit,
row 15); a burst that did not light all fifteen rows in order is no figure,
however fast. The program's own pipe timer makes its bursts; two seconds
after each one the harness makes the XTest bursts on the same page, with the
program running (its background clicks need no pointer, so the XTest burst
moves the real one freely). The ratio is the median of the program's spans
over the median of the waiting XTest burst's spans.

Writes a section "Background clicks" into the file --out names (replacing one
there), and the raw figures beside it (NAME-background.json), unless the run
started above the load limit. Runs itself inside a
D-Bus session of its own; every process is started and ended here by PID."""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bursts  # noqa: E402  (bench/real; it puts tools/harness on the path)
import results  # noqa: E402
from bench_program import PARKED, Processes, start_program  # noqa: E402
import activities  # noqa: E402  (tools/harness)
import main_window as mw  # noqa: E402
from dbus_session import run_in_dbus_session  # noqa: E402
from desktops import Desktop  # noqa: E402
from practice_site import PracticeSite  # noqa: E402
from waiting import wait_for  # noqa: E402
from xdotool import windows, xdotool  # noqa: E402

HEADING = "### Background clicks"
# The bare XTest bursts made after each of the program's: the goal's first.
XTEST_WAYS = (("xtest", ["--wait-release"]), ("xtest_one_sync", []))
ROWS = len(mw.PIPE_ROWS)
LIGHT_GOAL = 0.1   # background / bare XTest on a page as light as a game's
PIPE_KINDS = ("pipe_open", "pipe_lit", "pipe_closed")


def site_clock(e):
    """When the site recorded the page's report (s)."""
    return e["time"]


def page_clock(e):
    """When the page took the event, by its own clock (s); None if it did not say."""
    return e["page_ms"] / 1000.0 if "page_ms" in e else None


CLOCKS = (("", site_clock), ("_page", page_clock))


def spans_of(entries, clock=site_clock):
    """The whole bursts among the pipe entries (in seq order): seconds from
    the first row's opening to the fifteenth row lit, by the clock given,
    and the count of bursts begun that did not light every row in order."""
    spans, broken, run, begun, start = [], 0, 0, False, None
    for e in entries:
        if e["kind"] == "pipe_open" and e["row"] == 1:
            if begun:
                broken += 1
            run, begun, start = 0, True, clock(e)
        elif not begun:
            continue
        elif e["kind"] == "pipe_lit" and e["row"] == run + 1:
            run += 1
            if run == ROWS:
                end = clock(e)
                # A page's clock is its document's own: one that went back is another page's.
                if start is None or end is None or end < start:
                    broken += 1
                else:
                    spans.append(end - start)
                begun = False
        elif e["kind"] == "pipe_open" and e["row"] == run + 1:
            pass
        else:
            broken += 1
            begun = False
    if begun:
        broken += 1
    return spans, broken


def gather(site, seen):
    for e in site.record():
        if e["kind"] in PIPE_KINDS or e["kind"] == "pipe_burst":
            seen[e["seq"]] = e
    return max(seen) if seen else 0


def pipe_steps(entries):
    """The pipe entries in order, a light page's report of a burst (pipe_burst)
    given as its steps: each takes the report's seq, and its time by the
    page's clock only (the site saw the burst only once it was over)."""
    steps = []
    for e in entries:
        if e["kind"] == "pipe_burst":
            steps += [{"seq": e["seq"], "kind": kind, "row": row, "page_ms": ms, "time": None}
                      for kind, row, ms in e["steps"]]
        else:
            steps.append(e)
    return steps


def ends_a_burst(e):
    return ((e["kind"] == "pipe_lit" and e["row"] == ROWS) or
            (e["kind"] == "pipe_burst" and any(kind == "pipe_lit" and row == ROWS for kind, row, _ in e["steps"])))


def measure(procs, tools, program, site, desktop, logdir, wanted, program_args=("--background-clicks",),
            tag="background", clocks=CLOCKS, server_spans=False):
    """The program's bursts (made with program_args) and after each the bare
    XTest ones, on desktop; server_spans: the X server's span of each burst
    is recorded too (xrecord_bursts: first motion to last release)."""
    env = desktop.env()
    process, _ = start_program(procs, tools, program, site, desktop, logdir, tag + "-" + desktop.name,
                                  args=list(program_args))
    main = wait_for("the main window", lambda: windows(env, bursts.MAIN_CAPTION), 30, 0.2)[0]
    window = mw.on_x(env, main)
    xdotool(env, "mousemove", *window.screen_point(*mw.box_point(activities.box("fajki"))), "click", 1)
    xdotool(env, "mousemove", *PARKED)
    recorder = bursts.BurstRecorder(procs, tools, env) if server_spans else None   # before the first burst begins
    friends_view = wait_for("the first friends page", lambda: site.events("view", page="friends"), 60, 0.2)[0]
    runs = []   # (way, begin_ns, end_ns, {}): each XTest burst, for the recorder's groups
    seen = {}
    xtest_ranges = {way: [] for way, _ in XTEST_WAYS}   # (after seq, up to seq): each XTest burst's entries
    program_made = 0
    deadline = time.monotonic() + 30 + 18 * wanted
    last = gather(site, seen)
    while program_made < wanted and time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError("the program ended during the background benchmark")
        def burst_done():
            gather(site, seen)
            return any(e["seq"] > last and ends_a_burst(e) for e in seen.values())
        # The program's next burst: its fifteenth pipe lit.
        try:
            wait_for("a program burst", burst_done, 14, 0.1)
        except AssertionError:
            last = gather(site, seen)
            continue
        program_made += 1
        bursts.log("background burst %d/%d on %s" % (program_made, wanted, desktop.name))
        time.sleep(1.5)
        for way, options in XTEST_WAYS:
            # Parked well apart from every burst: the X server's record of
            # a burst has no other move in it.
            xdotool(env, "mousemove", *PARKED)
            time.sleep(2.0)
            before = gather(site, seen)
            begin = time.monotonic_ns()
            subprocess.run([os.path.join(tools, "xtest_burst")] + options + [str(n) for n in window.origin],
                           env=env, capture_output=True, check=True)
            runs.append((way, begin, time.monotonic_ns(), {}))
            time.sleep(2.0)   # its pipes reach the site, lit or not
            last = gather(site, seen)
            xtest_ranges[way].append((before, last))
    procs.stop(process)
    entries = [seen[seq] for seq in sorted(seen)]
    figures = {}
    if recorder:
        time.sleep(0.2)
        counted_from = int((friends_view["time"] + site.offset) * 1e9)
        # Bursts come seconds apart; one slowed inside (a busy machine) stays one.
        figures.update(server_figures(recorder.groups(gap_ns=1_000_000_000, settled_ns=0), runs, counted_from))
        procs.stop(recorder.process)

    def xtest_owned(e):
        return any(a < e["seq"] <= b for ranges in xtest_ranges.values() for a, b in ranges)
    for suffix, clock in clocks:
        program_spans, program_broken = spans_of(pipe_steps([e for e in entries if not xtest_owned(e)]), clock)
        figures.update({"program%s_ms" % suffix: [round(1000 * s, 1) for s in program_spans],
                        "program%s_broken" % suffix: program_broken})
        for way, ranges in xtest_ranges.items():
            xtest_spans, xtest_broken = [], 0
            for a, b in ranges:
                spans, broken = spans_of(pipe_steps([e for e in entries if a < e["seq"] <= b]), clock)
                xtest_spans += spans
                xtest_broken += broken + (0 if spans or broken else 1)  # nothing at all reached the page
            figures.update({"%s%s_ms" % (way, suffix): [round(1000 * s, 1) for s in xtest_spans],
                            "%s%s_broken" % (way, suffix): xtest_broken, way + "_made": len(ranges)})
    return figures


def server_figures(groups, runs, counted_from):
    """The X server's span (µs) of each whole burst (60 moves, presses and
    releases) among the recorder's groups: the XTest ones by the time they
    ran, the others the program's (those after its first friends page)."""
    figures = {"program_server_us": []}
    for way, _ in XTEST_WAYS:
        figures[way + "_server_us"] = []
    for group in groups:
        facts = bursts.describe_group(group)
        if not bursts.good_bursts([dict(facts, pipes_lit=ROWS)]):
            continue
        run = bursts.owner(group, runs)
        if run:
            figures[run[0] + "_server_us"].append(round(facts["span_us"], 1))
        elif group[0][2] > counted_from:
            figures["program_server_us"].append(round(facts["span_us"], 1))
    return figures


def row(name, figures, suffix="", clock_name="the site's record", goal=0.5):
    def cell(way):
        spans = figures.get(way + suffix + "_ms", [])
        made = "%d whole, %d not" % (len(spans), figures.get(way + suffix + "_broken", 0))
        return (statistics.median(spans) if spans else None), ("%.1f (%s)" % (statistics.median(spans), made)
                                                                if spans else "— (%s)" % made)
    p, program = cell("program")
    x, xtest = cell("xtest")
    _, one_sync = cell("xtest_one_sync")
    ratio = "%.2f×" % (p / x) if p and x else "— (no whole bare XTest burst)"
    met = ("met" if p / x <= goal else "NOT met") if p and x else ""
    return "| %s | %s | %s | %s | %s | ≤ %g× | %s | %s |" % (name, clock_name, program, xtest, ratio, goal, met,
                                                             one_sync)


def report(raw):
    m = raw["machine"]
    lines = [HEADING + ", %s" % m["date"], "",
             "A whole pipe burst (15 rows, each double-clicked and its light button double-clicked) clicked in "
             "the background (`--background-clicks`: events made inside the program for the pane, the pointer "
             "untouched) against the same burst made with bare XTest, sending nothing after each release until "
             "the X server has handed it on (as the program waits with the real pointer: under a window "
             "manager that grabs each press, a move sent before carries the release off), and beside it the "
             "bare XTest burst with one XSync at the end. All are timed by the page, two ways: by the page's own "
             "clock (performance.now() in the page's handlers of the first row's double click and of the "
             "fifteenth pipe lit, which the page sends with its reports), and by the practice site's record "
             "of those two reports, which adds to every press and release the trip of its report through the "
             "engine's network process to the site, the same for every way of clicking. Medians, ms; a burst "
             "that did not light every row in order is no figure.",
             "",
             "Machine: %s, %d cores; WebKitGTK %s (load average %.2f at the start; runs started above %g are not "
             "quoted)." % (m["cpu"], m["cores"], m["webkitgtk"], m["load_before"], m["load_limit"]),
             "",
             "| desktop | timed by | background burst (ms) | bare XTest burst, waiting for each release (ms) | "
             "background / bare XTest | goal | | bare XTest burst, one XSync (ms) |",
             "| --- | --- | ---: | ---: | ---: | ---: | --- | ---: |"]
    wm = raw["window_manager"]
    for name, key in (("bare Xvfb", "bare"), ("under %s" % wm, "managed")):
        lines.append(row(name, raw[key], "_page", "the page's clock"))
        lines.append(row(name, raw[key]))
    light = [(name, key) for name, key in (("bare Xvfb, light page", "bare_light"),
                                           ("under %s, light page" % wm, "managed_light")) if key in raw]
    for name, key in light:
        lines.append(row(name, raw[key], "_page", "the page's clock", LIGHT_GOAL))
    if light:
        lines += ["", "The light page is the same friends page as a game's would be: it reports nothing of each "
                  "press, release or pipe, but counts them and sends them once the buttons have rested for 300 ms "
                  "(practice site, /__control/friends-page?variant=light), so only the page's clock times it; its "
                  "goal is ≤ %g×." % LIGHT_GOAL]
    return "\n".join(lines) + "\n"


def write_section(text, out, heading=HEADING):
    """Puts a section into the results file in place of the one it had under
    that heading (or at its end)."""
    old = results.without_section(open(out, encoding="utf-8").read() if os.path.exists(out) else "", heading)
    with open(out, "w", encoding="utf-8") as f:
        f.write(old.rstrip("\n") + ("\n\n" if old.strip() else "") + text)


def main(argv=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--tools")
    parser.add_argument("--site")
    parser.add_argument("--out")
    parser.add_argument("--raw")
    parser.add_argument("--bursts", type=int, default=int(os.environ.get("REDIV_BENCH_BG_BURSTS", "8")))
    parser.add_argument("--max-load", type=float, default=float(os.environ.get("REDIV_BENCH_MAX_LOAD", "2.0")))
    args = parser.parse_args(argv)
    run_in_dbus_session("bench")
    # Spans move with the machine's load: a run is quoted only when it starts
    # on a quiet machine (as the other desktop benchmarks).
    deadline = time.monotonic() + 120
    while os.getloadavg()[0] > args.max_load and time.monotonic() < deadline:
        time.sleep(5)
    logdir = os.path.dirname(os.path.abspath(args.raw)) if args.raw else "/tmp"
    raw = {"machine": bursts.machine()}
    raw["machine"]["load_limit"] = args.max_load
    procs = Processes()
    desktop = site = None
    try:
        site = PracticeSite(args.site, login=False)   # the bench times bursts, not the login
        site.calibrate()
        site.reset()
        desktop = Desktop("bare")
        for key in ("bare", "managed"):
            if key == "managed":
                desktop.stop()
                raw["window_manager"] = bursts.WINDOW_MANAGER
                desktop = Desktop(bursts.WINDOW_MANAGER)
            site.reset()
            raw[key] = measure(procs, args.tools, args.program, site, desktop, logdir, args.bursts)
            site.friends_variant("light")
            try:
                raw[key + "_light"] = measure(procs, args.tools, args.program, site, desktop, logdir, args.bursts,
                                              tag="background-light", clocks=CLOCKS[1:])
            finally:
                site.friends_variant("full")
    finally:
        procs.stop_all()
        for started in (site, desktop):
            if started:
                started.stop()
    raw["machine"]["load_after"] = os.getloadavg()[0]
    if args.raw:
        with open(args.raw, "w") as f:
            json.dump(raw, f, indent=1)
    text = report(raw)
    print(text)
    if args.out:
        refused = results.refusal(raw)
        if refused:
            bursts.log("%s; %s is left as it was" % (refused, args.out))
            return 3
        write_section(text, args.out)
        with open(os.path.splitext(args.out)[0] + "-background.json", "w") as f:
            json.dump(raw, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
