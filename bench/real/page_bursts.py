"""Pipe bursts with the real pointer timed where a player sees them: by the
page. The program's own pipe timer makes its bursts (the pointer moved and
clicked by XTest, as a player's run); two seconds after each, the bare XTest
burst that waits for each release and the one with one XSync at the end run
on the same page, the program running meanwhile (the page gets its events
through the program's window). Each burst is timed from the first row's
double click to the fifteenth pipe lit by the page's own clock and by the
practice site's record, and by the X server's span (first motion to last
release, RECORD) beside it. The machinery is the background section's
(background_bench.measure) with the program clicking with the real pointer.

The goal: the program's burst by the page's clock within 1.1× of the faster
bare XTest burst that landed whole every time it was made on that desktop."""

import os
import statistics

import background_bench

GOAL = 1.1
BURSTS = int(os.environ.get("REDIV_BENCH_PAGE_BURSTS", "8"))
WAYS = (("xtest", "bare XTest, waiting for each release"), ("xtest_one_sync", "bare XTest, one XSync"))


def measure(procs, tools, program, site, desktop, logdir, wanted=BURSTS):
    return background_bench.measure(procs, tools, program, site, desktop, logdir, wanted, program_args=(),
                                    tag="page-bursts", server_spans=True)


def median(values):
    return statistics.median(values) if values else None


def judged(figures):
    """(ratio, the way it is against, its label) for one desktop's figures:
    the program's median by the page's clock over the faster median of the
    bare XTest ways that landed whole every time (ratio None when either
    side has no whole burst)."""
    program = median(figures.get("program_page_ms", []))
    whole = [(median(figures[way + "_page_ms"]), way, label) for way, label in WAYS
             if figures.get(way + "_page_ms") and not figures.get(way + "_page_broken")]
    if not whole:
        return None, None, "no bare XTest burst landed whole every time"
    best, way, label = min(whole)
    return (program / best if program else None), way, label


def ratio_rows(raw):
    """Rows of the main table: the program against bare XTest by the page."""
    rows = []
    for key, name in desktops(raw):
        r, _, label = judged(raw["page_bursts"][key])
        value = "%.2f×" % r if r is not None else "—"
        verdict = ("met" if r <= GOAL else "NOT met") if r is not None else "no figure"
        rows.append("| pipe burst with the real pointer, timed by the page's clock, %s: program / %s | %s | ≤ %g× | %s |"
                    % (name, label, value, GOAL, verdict))
    return rows


def desktops(raw):
    bursts = raw.get("page_bursts") or {}
    wm = raw.get("window_manager", "the window manager")
    return [(key, name) for key, name in (("bare", "bare Xvfb"), ("managed", "under " + wm)) if key in bursts]


def cell(values, broken, unit_ms=True):
    if not values:
        return "— (0 whole, %d not)" % broken
    m = statistics.median(values)
    return "%.1f (%d whole, %d not)" % (m if unit_ms else m / 1000.0, len(values), broken)


def section(raw):
    """The figures behind those rows, per desktop and burst (ms)."""
    found = desktops(raw)
    if not found:
        return []
    lines = ["", "Pipe bursts with the real pointer timed by the page (the program running throughout; medians, ms; "
             "whole: all fifteen rows lit in order; the X server's span is first motion to last release of the "
             "bursts with all their 60 moves, presses and releases):", "",
             "| desktop | burst | the page's clock | the site's record | X server's span |",
             "| --- | --- | ---: | ---: | ---: |"]
    for key, name in found:
        f = raw["page_bursts"][key]
        for way, label in (("program", "program (real pointer)"),) + WAYS:
            server = f.get(way + "_server_us", [])
            lines.append("| %s | %s | %s | %s | %s |" % (
                name, label, cell(f.get(way + "_page_ms", []), f.get(way + "_page_broken", 0)),
                cell(f.get(way + "_ms", []), f.get(way + "_broken", 0)),
                "%.1f (n=%d)" % (statistics.median(server) / 1000.0, len(server)) if server else "—"))
    return lines
