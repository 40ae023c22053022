"""The desktop benchmarks' main figures side by side, from one run's raw
figures (desktop_bench.py's and background_bench.py's): how the program
waits while idle, how its pipe bursts reach the page, how fast its readout
follows the pointer, each against its goal. Written at the top of the
results file, unless either run may not be quoted.

Usage: glance.py --main RAW.json --background RAW.json [--out FILE.md]"""

import argparse
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_bench  # noqa: E402
import page_bursts  # noqa: E402
import readout_bench  # noqa: E402
import results  # noqa: E402

HEADING = "### At a glance"
BACKGROUND_GOAL = 0.1


def median(values):
    return statistics.median(values) if values else None


def verdict(ok):
    return "met" if ok else "NOT met"


def idle_rows(main):
    idle = main["idle"]
    program, bare = idle["program"]["cpu_percent"], idle["bare"]["cpu_percent"]
    r = program / bare if bare else float("inf")
    sched = idle["program"]["schedstat_percent"] / idle["bare"]["schedstat_percent"]
    per_tick = idle["requests_total"] / (idle["requests_seconds"] * 100)
    names = ", ".join("%s %d" % (c["request"], c["count"]) for c in idle["requests"][:3]) or "none"
    rows = ["| idle CPU: program / a bare loop reading the pointer every 10 ms | %.2f× (%.3f %% against %.3f %% of "
            "a core, utime+stime; by schedstat %.2f×) | ≤ %g× | %s |"
            % (r, program, bare, sched, desktop_bench.IDLE_GOAL, verdict(r <= desktop_bench.IDLE_GOAL)),
            "| X requests while idle, per 10 ms | %.2f (%s) | none while the pointer is still | %s |"
            % (per_tick, names, verdict(idle["requests_total"] == 0))]
    w = idle.get("wakeups")
    if w:
        rows.append("| wake-ups while idle, per second: the program's main thread (all its threads) / the bare loop | "
                    "%.1f (%.1f) / %.1f | — | |" % (w["program"]["main_per_s"], w["program"]["all_per_s"],
                                                    w["bare"]["main_per_s"]))
    return rows


def burst_rows(main):
    s = desktop_bench.summarise(main)
    rows = ["| pipe burst with the real pointer: program / bare XTest, by the X server's span, bare Xvfb | %.2f× "
            "(%.1f ms against %.1f ms) | shown beside | |" % (median(s["pair_xtest"]) or float("nan"),
                                                              s["program_span_us"] / 1000, s["xtest_span_us"] / 1000)]
    for key, name in page_bursts.desktops(main):
        f = main["page_bursts"][key]
        r, way, label = page_bursts.judged(f)
        if r is None:
            rows.append("| the same, timed by the page, %s | — (%s) | ≤ %g× a bare XTest burst that lands whole | "
                        "no figure |" % (name, label, page_bursts.GOAL))
            continue
        rows.append("| the same, timed by the page, %s | %.2f× (%.1f ms against %.1f ms, %s) | ≤ %g× a bare XTest "
                    "burst that lands whole | %s |" % (name, r, median(f["program_page_ms"]),
                                                       median(f[way + "_page_ms"]), label, page_bursts.GOAL,
                                                       verdict(r <= page_bursts.GOAL)))
    return rows


def background_rows(background):
    rows = []
    wm = background.get("window_manager", "the window manager")
    for key, name in (("bare", "bare Xvfb"), ("managed", "under " + wm)):
        light, full = background.get(key + "_light"), background.get(key)
        if not light:
            continue
        p, x = median(light.get("program_page_ms", [])), median(light.get("xtest_page_ms", []))
        beside = ""
        if full and median(full.get("program_page_ms", [])) and median(full.get("xtest_page_ms", [])):
            fp, fx = median(full["program_page_ms"]), median(full["xtest_page_ms"])
            beside = "; on today's page %.2f× (%.1f against %.1f ms)" % (fp / fx, fp, fx)
        if p and x:
            rows.append("| background burst / bare XTest waiting for each release, by the page, light page, %s | "
                        "%.2f× (%.1f against %.1f ms%s) | ≤ %g× | %s |"
                        % (name, p / x, p, x, beside, BACKGROUND_GOAL, verdict(p / x <= BACKGROUND_GOAL)))
        else:
            rows.append("| background burst / bare XTest waiting for each release, by the page, light page, %s | — "
                        "(no whole burst of one of them%s) | ≤ %g× | no figure |" % (name, beside, BACKGROUND_GOAL))
    return rows


def readout_rows(main):
    r = main.get("readout")
    if not r:
        return []
    if not r["n"]:
        return ["| X/Y readout: pointer move → the readout painted, median / worst | — (%d missed, %d wrong of %d) | "
                "≤ %g ms | NOT met |" % (r["missed"], r["wrong_n"], r["moves"], readout_bench.GOAL_MS)]
    ok = r["worst_ms"] <= readout_bench.GOAL_MS and not r["missed"] and not r["wrong_n"]
    return ["| X/Y readout: pointer move → the readout painted, median / worst | %.1f / %.1f ms (%d moves, %d missed, "
            "%d wrong) | ≤ %g ms | %s |" % (r["median_ms"], r["worst_ms"], r["moves"], r["missed"], r["wrong_n"],
                                            readout_bench.GOAL_MS, verdict(ok))]


def report(main, background):
    m, b = main["machine"], background["machine"]
    lines = [HEADING + ", %s" % m["date"], "",
             "One run of `make bench`: the desktop benchmarks (load average %.2f at the start, %.2f at the end) and "
             "the background clicks (%.2f at the start, %.2f at the end), on %s, %d cores."
             % (m["load_before"], m.get("load_after", float("nan")), b["load_before"],
                b.get("load_after", float("nan")), m["cpu"], m["cores"]), "",
             "| figure | now | goal | |", "| --- | --- | --- | --- |"]
    lines += idle_rows(main) + burst_rows(main) + background_rows(background) + readout_rows(main)
    return "\n".join(lines) + "\n"


def write_on_top(text, out):
    old = results.without_section(open(out, encoding="utf-8").read() if os.path.exists(out) else "", HEADING)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text + ("\n" + old.lstrip("\n") if old.strip() else ""))


def main(argv=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--main", required=True)
    parser.add_argument("--background", required=True)
    parser.add_argument("--out")
    args = parser.parse_args(argv)
    raws = []
    for path in (args.main, args.background):
        if not os.path.exists(path):
            sys.stderr.write("glance: no raw figures in %s (that part of the run did not end)\n" % path)
            return 3
        with open(path) as f:
            raws.append(json.load(f))
    text = report(*raws)
    print(text)
    refused = [r for r in map(results.refusal, raws) if r]
    if refused:
        sys.stderr.write("glance: %s; %s is left as it was\n" % (refused[0], args.out))
        return 3
    if args.out:
        write_on_top(text, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
