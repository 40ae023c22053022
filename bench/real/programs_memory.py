#!/usr/bin/env python3
"""The memory of one, two and three programs side by side in the background
(--background-clicks), one per player: each started from its player's
shortcut (tests/e2e/players.py: the settings and --tick arena,map,pipes on
the command line), logged in by hand on one practice site, its three
activities on. Once the last program has logged in and every program has
worked for --settle seconds, the memory of every program's UI process and
of the engine processes it started (WebKit's web and network processes) is
read from /proc: USS (Private_Clean + Private_Dirty, what the process alone
holds), PSS (USS plus its share of the pages it shares) and RSS (every page
it maps). What each more program costs is the growth of the USS of all;
RSS − USS is what a process maps that another process maps too (the shared
libraries, the fonts and the like), counted whole in each RSS.

Writes a section "Several programs" into the file --out names (replacing
one there) and the raw figures beside it (NAME-programs.json). The figures
are memory, not timing: a busy machine does not move them, and the run is
quoted whatever the load. Runs itself inside a D-Bus session of its own;
every process is started and ended by PID.

  programs_memory.py --program build/linux/rediv-bot --site tools/practice-site/practice_site.py \\
      [--settle 60] [--out bench/last-results.md]
"""

import argparse
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import rediv_session as rs  # noqa: E402
import players as pl  # noqa: E402
from background_bench import write_section  # noqa: E402
from night_memory import reading  # noqa: E402
from procfs import shared_kib_of_libraries  # noqa: E402
from dbus_session import run_in_dbus_session  # noqa: E402

HEADING = "### Several programs"
SETTLE_S = 60


def log(message):
    sys.stderr.write("programs-memory: %s\n" % message)
    sys.stderr.flush()


def kind(name):
    """A process's part: the UI process, or WebKit's web or network process."""
    if name.startswith("WebKitWebProces"):
        return "web"
    if name.startswith("WebKitNetworkPr"):
        return "network"
    return "ui" if name.startswith("rediv-bot") else "other"


def measure(program, site_script, settle_s):
    """The readings with one, two and three programs running: [{"programs":
    n, "each": [reading per program], "logged_in": [names]}]."""
    defs = rs.load_practice_site(site_script)
    sessions, points = [], []
    try:
        for player in pl.players(defs):
            since = sessions[0].site.last_seq() if sessions else 0
            session = pl.start_player(program, site_script, player, sessions[0] if sessions else None)
            sessions.append(session)
            session.start()
            pl.log_in(session, player, since)
            log("%s logged in; %d program(s) running" % (player, len(sessions)))
            site = sessions[0].site
            began = site.now()
            time.sleep(settle_s)
            for s in sessions:
                s.check_running()
            record = [e for e in site.events() if e["time"] >= began]
            worked = {p.name: sorted({e["kind"] for e in record if e["user"] == p.name} & {"fight", "pipe_lit", "view"})
                      for p in pl.players(defs)[:len(sessions)]}
            each = [reading(s.program.pid) for s in sessions]
            for r in each:
                for p in [r["ui"]] + r["engine"]:
                    p.pop("mappings", None)
                    try:
                        p["shared_libraries"], p["shared_other"] = shared_kib_of_libraries(p["pid"])
                    except (FileNotFoundError, ProcessLookupError):
                        p["shared_libraries"] = p["shared_other"] = 0
            points.append({"programs": len(sessions), "each": each, "worked": worked, "settle_s": settle_s})
            log("%d program(s): USS of all %.1f MiB" % (len(sessions), total(points[-1], "uss") / 1024))
    finally:
        failed = sys.exc_info()[0]
        for session in reversed(sessions):
            session.__exit__(failed, None, None)
    return points


def processes(point):
    return [p for r in point["each"] for p in [r["ui"]] + r["engine"]]


def total(point, key, part=None):
    return sum(p[key] for p in processes(point) if part is None or kind(p["name"]) == part)


def report(raw):
    points = raw["points"]
    machine = raw["machine"]
    mib = lambda kib: "%.1f" % (kib / 1024)
    lines = [HEADING, "",
             "One, two and three programs side by side, clicking in the background, each started from its "
             "player's shortcut (the settings and `--tick arena,map,pipes` on the command line), logged in by hand "
             "as its own player on one practice site, its three activities on; memory read once the last one has "
             "logged in and all have worked for %d s (%s; WebKitGTK %s; load average %.2f at the start). "
             "One reading each: a web process's USS moves by several MiB with the page it has just loaded."
             % (points[0]["settle_s"], machine["date"], machine["webkitgtk"], machine["load_before"]), "",
             "| programs | USS of all (MiB) | USS each more program adds (MiB) | UI processes | web processes "
             "| network processes | PSS of all (MiB) | RSS of all (MiB) | RSS − USS: mapped shared (MiB) "
             "| of it shared libraries (MiB) |",
             "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
    before = 0
    for point in points:
        uss = total(point, "uss")
        lines.append("| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            point["programs"], mib(uss), mib(uss - before) if before else "—",
            mib(total(point, "uss", "ui")), mib(total(point, "uss", "web")), mib(total(point, "uss", "network")),
            mib(total(point, "pss")), mib(total(point, "rss")), mib(total(point, "rss") - uss),
            mib(total(point, "shared_libraries"))))
        before = uss
    last = points[-1]
    lines += ["", "Each process with %d programs running (MiB):" % last["programs"], "",
              "| program | process | USS | PSS | RSS | PSS − USS: its share of what it shares |",
              "| --- | --- | ---: | ---: | ---: | ---: |"]
    for name, r in zip(last["worked"], last["each"]):
        for p in [r["ui"]] + r["engine"]:
            lines.append("| %s | %s | %s | %s | %s | %s |" % (name, p["name"], mib(p["uss"]), mib(p["pss"]),
                                                             mib(p["rss"]), mib(p["pss"] - p["uss"])))
    if len(points) >= 2:
        added = [total(b, "uss") - total(a, "uss") for a, b in zip(points, points[1:])]
        one = [r for r in last["each"]]
        parts = {part: sum(total({"each": [r]}, "uss", part) for r in one) / len(one) for part in ("ui", "web", "network")}
        lines += ["", "Each more program adds %s MiB of private memory (%s), about what the first one takes alone "
                  "(%s MiB): its UI process %s, its web process %s and its network process %s MiB on average. "
                  "What the programs share is what they map of the same files, the shared libraries above all "
                  "(%s MiB of each program's RSS), which the system holds once however many run; a process's PSS "
                  "counts its part of those pages, shared with every process that maps them (on this machine also "
                  "other people's programs of the same libraries), so PSS − USS says little of the programs "
                  "themselves." % (
                      " and ".join(mib(a) for a in added),
                      "second, third" if len(added) == 2 else "each",
                      mib(total(points[0], "uss")), mib(parts["ui"]), mib(parts["web"]), mib(parts["network"]),
                      mib(total(last, "shared_libraries") / len(one)))]
    lines += ["", "What each program's player did on the site in the last %d s: %s." % (last["settle_s"], "; ".join(
        "%s %s" % (name, ", ".join(kinds) or "nothing") for name, kinds in last["worked"].items()))]
    return "\n".join(lines) + "\n"


def main(argv=None):
    import desktop_bench as db
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--settle", type=int, default=int(os.environ.get("REDIV_BENCH_PROGRAMS_SETTLE_S", SETTLE_S)))
    parser.add_argument("--out")
    args = parser.parse_args(argv)
    run_in_dbus_session("bench")
    raw = {"machine": db.machine()}
    raw["points"] = measure(args.program, args.site, args.settle)
    raw["machine"]["load_after"] = os.getloadavg()[0]
    text = report(raw)
    print(text)
    if args.out:
        write_section(text, args.out, HEADING)
        with open(os.path.splitext(args.out)[0] + "-programs.json", "w") as f:
            json.dump(raw, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
