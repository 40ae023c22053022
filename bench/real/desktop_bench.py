#!/usr/bin/env python3
"""Rediv Bot on a real X desktop (Xvfb) against the practice site, each
figure next to the least a program can do for the same job.

  a. Pipe burst (15 rows: 60 moves, 60 presses, 60 releases, the pointer
     saved and put back) made by the running program, against the same burst
     made straight with XTest (tools/harness/c/xtest_burst.c, one final XSync),
     the same with exactly the X requests the program needs for it (one
     look at the stacking, the pointer read before every row, each row sent
     with the next reading: xtest_burst --as-program) and
     chained in one xdotool call.  All three are timed the same way: the
     X server's RECORD extension reports every pointer event as the server
     processes it (tools/harness/c/xrecord_bursts.c), and a burst lasts from its
     first MotionNotify to its last ButtonRelease.  The program is not
     changed or hooked: its own pipe timer makes its bursts.
  b. Idle CPU (utime+stime from /proc/PID/stat) of the program with every
     box clear over 60 s, against a C program that calls XQueryPointer
     every 10 ms (tools/harness/c/idle_query.c), with a count of the X requests
     the program sent meanwhile (tools/harness/c/xrecord_requests.c).
  c. Memory (RSS and PSS from /proc/PID/smaps_rollup) of the UI process once
     the start page has loaded, and the time from process start until the
     practice site sees the request for the start page, against a bare
     WebKitGTK window loading the same page (tools/harness/c/webkit_min.c).  The
     program opens its first page only after the user has answered its
     welcome notice, pressed "Uruchom" and answered that notice;
     tools/harness/c/autopilot.c does this the moment each window is up and
     reports its own reaction time.
  d. A night's memory: the private memory (USS) and PSS of the program and
     of the engine processes it started after 100 and after 3 000 page
     loads, made through its address box and ">>" (bench/real/night_memory.py).

Run through bench/real_desktop.sh, which builds the C programs.  Runs itself
inside a D-Bus session of its own.  Every process is started here and ended
here by its PID.
"""

import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import activities  # noqa: E402
import main_window as mw  # noqa: E402
from dbus_session import run_in_dbus_session  # noqa: E402
from practice_site import PracticeSite  # noqa: E402
from procfs import child_pids, process_name  # noqa: E402
from procfs import memory_kib as memory  # noqa: E402
from waiting import wait_for  # noqa: E402
from xdotool import pointer, windows, xdotool  # noqa: E402
from desktops import Desktop  # noqa: E402
from xvfb import Xvfb  # noqa: E402

from bench_program import PARKED, Processes, start_program  # noqa: E402  (bench/real)
from bursts import (  # noqa: E402,F401  (bench/real; the others' parts read them here too)
    MAIN_CAPTION, WINDOW_MANAGER, BurstRecorder, describe_group, good_bursts, log, machine, owner)
import night_memory  # noqa: E402  (bench/real)
import page_bursts  # noqa: E402  (bench/real)
import readout_bench  # noqa: E402  (bench/real)
import results  # noqa: E402  (bench/real)
import wakeups  # noqa: E402  (bench/real)


ROWS = len(mw.PIPE_ROWS)
SETTLE_S = 3.0                    # after the start page, before memory is read
CLK_TCK = os.sysconf("SC_CLK_TCK")
IDLE_GOAL = 0.2                   # a program that waits for the pointer to move, against one that reads it every 10 ms

CORE_REQUESTS = {
    1: "CreateWindow", 2: "ChangeWindowAttributes", 3: "GetWindowAttributes", 4: "DestroyWindow",
    8: "MapWindow", 10: "UnmapWindow", 12: "ConfigureWindow", 14: "GetGeometry", 15: "QueryTree",
    16: "InternAtom", 18: "ChangeProperty", 19: "DeleteProperty", 20: "GetProperty",
    25: "SendEvent", 38: "QueryPointer", 40: "TranslateCoords", 42: "SetInputFocus",
    43: "GetInputFocus", 53: "CreatePixmap", 54: "FreePixmap", 55: "CreateGC", 56: "ChangeGC",
    60: "FreeGC", 61: "ClearArea", 62: "CopyArea", 65: "PolyLine", 66: "PolySegment",
    70: "PolyFillRectangle", 72: "PutImage", 73: "GetImage", 78: "CreateColormap",
    93: "CreateCursor", 98: "QueryExtension", 104: "Bell", 127: "NoOperation",
}



def median(values):
    return statistics.median(values) if values else float("nan")


def percentile(values, fraction):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(") ", 1)[1].split()
    return int(fields[11]) + int(fields[12])      # utime + stime


def cpu_ns(pid):
    """On-CPU time of all live threads (schedstat, nanoseconds)."""
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


# ------------------------------------------------------------------ starting

def start_baseline(procs, tools, site, xvfb, logdir, tag):
    site.reset()
    log_file = open(os.path.join(logdir, "webkit-min-%s.log" % tag), "w")
    started = time.monotonic()
    process = procs.popen([os.path.join(tools, "webkit_min"), site.base + "/"], env=xvfb.env(),
                          stdout=subprocess.PIPE, stderr=log_file, text=True)
    line = process.stdout.readline()
    if not line.startswith("LOADED"):
        raise RuntimeError("webkit_min did not load the page: %r" % line)
    loaded_at = int(line.split()[1]) / 1e9
    view = wait_for("the start page request", lambda: site.events("view", page="start"), 30, 0.02)[0]
    view_at = view["time"] + site.offset
    return process, {"start_to_view_s": view_at - started, "start_to_loaded_s": loaded_at - started,
                     "view_to_loaded_s": loaded_at - view_at, "view_at": view_at}


def memory_of(pid):
    ui = memory(pid)
    helpers = {}
    for child in child_pids(pid):
        try:
            m = memory(child)
        except (FileNotFoundError, ProcessLookupError):
            continue
        name = process_name(child)
        helpers[name] = {k: helpers.get(name, {}).get(k, 0) + v for k, v in m.items()}
    return {"ui": ui, "helpers": helpers}


def bench_startup(procs, tools, program, site, xvfb, logdir, runs):
    results = {"program": [], "baseline": []}
    keep = None
    for run in range(runs):
        process, facts = start_baseline(procs, tools, site, xvfb, logdir, str(run))
        time.sleep(max(0.0, facts["view_at"] + SETTLE_S - time.monotonic()))
        facts["memory"] = memory_of(process.pid)
        procs.stop(process)
        results["baseline"].append(facts)
        log("webkit_min run %d: start->request %.3f s, PSS %d KiB" % (
            run, facts["start_to_view_s"], facts["memory"]["ui"]["pss"]))

        process, facts = start_program(procs, tools, program, site, xvfb, logdir, str(run))
        time.sleep(max(0.0, facts["view_at"] + SETTLE_S - time.monotonic()))
        facts["memory"] = memory_of(process.pid)
        results["program"].append(facts)
        log("program run %d: start->request %.3f s (autopilot %.1f ms), PSS %d KiB" % (
            run, facts["start_to_view_s"], facts["reaction_s"] * 1e3, facts["memory"]["ui"]["pss"]))
        if run == runs - 1:
            keep = process
        else:
            procs.stop(process)
    return results, keep


# ------------------------------------------------------------------ idle CPU

def extension_names(env):
    out = subprocess.run(["xdpyinfo", "-queryExtensions"], env=env, capture_output=True, text=True).stdout
    return {int(m.group(2)): m.group(1) for m in re.finditer(r"^\s+(\S+)\s+\(opcode: (\d+)", out, re.M)}


def thread_cpu_ns(pid):
    found = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                name = f.read().strip()
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                found[int(tid)] = (name, int(f.read().split()[0]))
        except (FileNotFoundError, ProcessLookupError):
            pass
    return found


def perf_by_library(pid, seconds, frequency=10000):
    """CPU time of one thread by library (perf cpu-clock samples), in µs per 10 ms tick."""
    if not shutil.which("perf"):
        return None
    data = "/tmp/rediv-bench-perf-%d.data" % pid
    try:
        subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", str(frequency), "-t", str(pid), "-o", data,
                        "--", "sleep", str(seconds)], capture_output=True, timeout=seconds + 30, check=True)
        out = subprocess.run(["perf", "report", "-i", data, "--no-children", "--sort", "dso", "--stdio", "-g",
                              "none", "-F", "sample,dso"], capture_output=True, text=True, timeout=60).stdout
    except (subprocess.SubprocessError, OSError):
        return None
    finally:
        if os.path.exists(data):
            os.remove(data)
    ticks = seconds * 100.0
    rows = []
    for line in out.splitlines():
        m = re.match(r"\s*(\d+)\s+(\S.*?)\s*$", line)
        if m and not line.lstrip().startswith("#"):
            rows.append((m.group(2), int(m.group(1)) / frequency * 1e6 / ticks))
    return sorted(rows, key=lambda r: -r[1])


def bench_idle(procs, tools, program_process, xvfb, seconds):
    env = xvfb.env()
    xdotool(env, "mousemove", *PARKED)
    bare = procs.popen([os.path.join(tools, "idle_query"), "10"], env=env, stdout=subprocess.PIPE, text=True)
    gtk = procs.popen([os.path.join(tools, "idle_gtk")], env=env, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL)
    main_window = windows(env, MAIN_CAPTION)[0]
    time.sleep(3.0)
    requests = procs.popen([os.path.join(tools, "xrecord_requests"), str(seconds), main_window], env=env,
                           stdout=subprocess.PIPE, text=True)
    if requests.stdout.readline().strip() != "READY":
        raise RuntimeError("xrecord_requests did not start")
    pids = {"program": program_process.pid, "bare": bare.pid, "gtk": gtk.pid}
    t0 = time.monotonic()
    before = {k: (cpu_ticks(p), cpu_ns(p)) for k, p in pids.items()}
    threads_before = thread_cpu_ns(program_process.pid)
    switches_before = {k: wakeups.switches(p) for k, p in pids.items()}
    time.sleep(seconds)
    after = {k: (cpu_ticks(p), cpu_ns(p)) for k, p in pids.items()}
    threads_after = thread_cpu_ns(program_process.pid)
    switches_after = {k: wakeups.switches(p) for k, p in pids.items()}
    elapsed = time.monotonic() - t0
    out, _ = requests.communicate(timeout=30)
    names = extension_names(env)
    counts = []
    for m in re.finditer(r"REQ (\d+) (\d+) (\d+)", out):
        major, minor, count = int(m.group(1)), int(m.group(2)), int(m.group(3))
        name = CORE_REQUESTS.get(major, "core %d" % major) if major < 128 else "%s minor %d" % (
            names.get(major, "ext %d" % major), minor)
        counts.append({"request": name, "major": major, "minor": minor, "count": count})
    total = re.search(r"TOTAL (\d+) SECONDS (\S+)", out)
    result = {"seconds": elapsed, "requests": sorted(counts, key=lambda c: -c["count"]),
              "requests_total": int(total.group(1)), "requests_seconds": float(total.group(2)),
              "wakeups": {k: wakeups.per_second(p, switches_before[k], switches_after[k], elapsed)
                          for k, p in pids.items()}}
    for key in pids:
        ticks = after[key][0] - before[key][0]
        ns = after[key][1] - before[key][1]
        result[key] = {"cpu_s": ticks / CLK_TCK, "cpu_percent": 100.0 * ticks / CLK_TCK / elapsed,
                       "schedstat_cpu_s": ns / 1e9, "schedstat_percent": 100.0 * ns / 1e9 / elapsed}
    result["program_threads"] = sorted(
        ({"thread": name, "cpu_ms": (threads_after[tid][1] - ns) / 1e6}
         for tid, (name, ns) in threads_before.items() if tid in threads_after),
        key=lambda t: -t["cpu_ms"])[:6]
    # Where the time goes, after the measured window (perf itself costs a little).
    log("perf of the idle program and of the XQueryPointer loop")
    result["perf_program"] = perf_by_library(program_process.pid, 10)
    result["perf_bare"] = perf_by_library(bare.pid, 10)
    procs.stop(bare)
    procs.stop(gtk)
    return result


# ------------------------------------------------------------------ pipe bursts


def xdotool_burst_args(window):
    args = []
    for row in mw.PIPE_ROWS:
        for point in (window.screen_point(*row), window.screen_point(*mw.LIGHT_BUTTON)):
            args += ["mousemove", point[0], point[1], "click", "--repeat", 2, "--delay", 0, 1,
                     "mousemove", "restore"]
    return args


def bench_bursts(procs, tools, program, site, xvfb, logdir, wanted, deadline_s, alternatives_first_after=0):
    """xvfb: a desktops.Desktop (bare or managed). alternatives_first_after:
    the alternatives begin only after this many program bursts, and only
    the program bursts that come before the first alternative count. Under a window manager an alternative whose
    release went astray leaves the page with a press and no release, which
    would spoil the program bursts after it."""
    env = xvfb.env()
    process, _ = start_program(procs, tools, program, site, xvfb, logdir, "bursts-" + xvfb.name)
    main = wait_for("the main window", lambda: windows(env, MAIN_CAPTION), 30, 0.2)[0]
    window = mw.on_x(env, main)
    log("client origin %s on %s" % (window.origin, xvfb.name))
    xdotool(env, "mousemove", *window.screen_point(*mw.box_point(activities.box("fajki"))), "click", 1)
    xdotool(env, "mousemove", *PARKED)
    recorder = BurstRecorder(procs, tools, env)
    runs = []          # (label, begin_ns, end_ns, own figures): own has "pair", the program burst it follows
    origin = [str(n) for n in window.origin]
    alternatives = [
        ("xtest", [os.path.join(tools, "xtest_burst")] + origin),
        ("xtest_like_program", [os.path.join(tools, "xtest_burst"), "--query-each", "--flush-each"] + origin),
        ("xtest_as_program", [os.path.join(tools, "xtest_burst"), "--as-program"] + origin),
        ("xdotool", ["xdotool"] + [str(a) for a in xdotool_burst_args(window)]),
    ]
    seen_program = 0
    deadline = time.monotonic() + deadline_s
    # Bursts count once the pane shows a friends page (the walker's first
    # page comes 20 s after the box is ticked).
    friends_view = wait_for("the first friends page", lambda: site.events("view", page="friends"), 60, 0.2)[0]
    counted_from = int((friends_view["time"] + site.offset) * 1e9)

    counted_until = None  # from the first alternative on, program bursts are not counted

    def program_groups_now():
        return [g for g in recorder.groups() if not owner(g, runs) and g[0][2] > counted_from]

    def counted(group):
        return group[0][2] > counted_from and (counted_until is None or group[0][2] < counted_until)

    lit = LitRecord(site)
    pointer_faults = []
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError("the program ended during the burst benchmark")
        program_groups = program_groups_now()
        if len(program_groups) >= wanted + alternatives_first_after:
            break
        if len(program_groups) > seen_program:
            seen_program = len(program_groups)
            pair = seen_program - 1
            if seen_program <= alternatives_first_after:
                log("program burst %d/%d before the alternatives" % (seen_program, alternatives_first_after))
                continue
            if counted_until is None and alternatives_first_after:
                counted_until = time.monotonic_ns()
            log("program burst %d/%d" % (seen_program, wanted))
            time.sleep(2.0)
            lit.gather()
            for label, args in alternatives:
                # The program's UI process is held still while an alternative
                # runs, as it is during its own burst (its handler runs to the
                # end before it reads any event): the X server then does the
                # same work for both, with nobody drawing in between.
                lit_before = lit.gather()
                os.kill(process.pid, signal.SIGSTOP)
                try:
                    begin = time.monotonic_ns()
                    out = subprocess.run(args, env=env, capture_output=True, text=True, check=True).stdout
                    end = time.monotonic_ns()
                finally:
                    os.kill(process.pid, signal.SIGCONT)
                own = {"wall_us": (end - begin) / 1e3, "pair": pair}
                m = re.search(r"BURST (\S+)", out)
                if m:
                    own["own_us"] = float(m.group(1))
                runs.append((label, begin, end, own))
                here = pointer(env)
                if here != PARKED:
                    pointer_faults.append((label, here))
                    own["pointer_left_at"] = here
                # The page gets the clicks once the program runs again: the
                # next alternative waits until they have lit what they will
                # (all the pipes, or no more for half a second).
                own["pipes_lit"] = lit.since(lit_before)
        time.sleep(0.05)
    time.sleep(2.0)   # the last burst's pipes reach the site
    groups = recorder.groups()
    procs.stop(recorder.process)
    lit.gather()
    lit_ns = [int((e["time"] + site.offset) * 1e9) for e in lit.entries()]
    procs.stop(process)
    results = {"program": [], "xtest": [], "xtest_like_program": [], "xtest_as_program": [], "xdotool": []}
    starts = sorted(g[0][2] for g in groups)
    for group in groups:
        facts = describe_group(group)
        # The pipes a burst lit: those the site recorded after its first
        # event and before the next burst began.
        later = [t for t in starts if t > group[0][2]]
        until = later[0] if later else float("inf")
        facts["pipes_lit"] = sum(1 for t in lit_ns if group[0][2] <= t < until)
        run = owner(group, runs)
        if run:
            facts.update(run[3])
            results[run[0]].append(facts)
        elif counted(group):
            facts["pair"] = len(results["program"])
            results["program"].append(facts)
    results["pipe_lit_events"] = len(lit_ns)
    results["pointer_faults_of_alternatives"] = pointer_faults
    return results


class LitRecord:
    """The site's record of lit pipes, gathered as the run goes: the site
    keeps only its newest entries (MAX_RECORD), and a run's bursts outgrow
    them, so neither the record's length nor its oldest entries can be
    relied on at the end."""

    def __init__(self, site):
        self.site = site
        self.lit = {}        # seq -> entry
        self.last_seq = 0    # the newest entry of any kind seen

    def gather(self):
        """Takes in what the site records now; returns the newest entry's seq."""
        record = self.site.record()
        for e in record:
            if e["kind"] == "pipe_lit":
                self.lit[e["seq"]] = e
        if record:
            self.last_seq = max(self.last_seq, record[-1]["seq"])
        return self.last_seq

    def entries(self):
        return [self.lit[seq] for seq in sorted(self.lit)]

    def since(self, seq, settle_s=0.5, limit_s=3.0):
        """The pipes lit after entry seq, once all of a burst's are in or no
        more come for settle_s."""
        deadline = time.monotonic() + limit_s
        count, changed = 0, time.monotonic()
        while time.monotonic() < deadline:
            self.gather()
            now = sum(1 for k in self.lit if k > seq)
            if now != count:
                count, changed = now, time.monotonic()
            if count >= ROWS or time.monotonic() - changed >= settle_s:
                break
            time.sleep(0.05)
        return count



# ------------------------------------------------------------------ report



def summarise_managed(bursts):
    """The bursts made under a window manager: how many of each kind landed
    whole, their spans, and the program against each alternative."""
    s = {}
    for key in ("program", "xtest", "xtest_like_program", "xtest_as_program", "xdotool"):
        made = [g for g in bursts.get(key, []) if g.get("presses") == 60]
        good = good_bursts(made)
        s[key] = {"made": len(made), "landed": len(good), "span_us": median([g["span_us"] for g in good]),
                  "wall_us": median([g["wall_us"] for g in good if "wall_us" in g]),
                  "lit": [g.get("pipes_lit") for g in made]}
    return s


def summarise(raw):
    s = {}
    b = raw["bursts"]
    for key in ("program", "xtest", "xtest_like_program", "xtest_as_program", "xdotool"):
        good = good_bursts(b.get(key, []))
        s[key + "_span_us"] = median([g["span_us"] for g in good])
        s[key + "_span_p90_us"] = percentile([g["span_us"] for g in good], 0.9)
        s[key + "_server_ms_mean"] = statistics.mean([g["server_span_ms"] for g in good]) if good else float("nan")
        s[key + "_n"] = len(good)
        s[key + "_bad"] = len(b.get(key, [])) - len(good)
    s["xtest_own_us"] = median([g["own_us"] for g in good_bursts(b["xtest"]) if "own_us" in g])
    s["xdotool_wall_us"] = median([g["wall_us"] for g in good_bursts(b["xdotool"])])
    s["program_put_back"] = sum(1 for g in good_bursts(b["program"]) if tuple(g.get("ends_at") or ()) == PARKED)
    for key in ("program", "xtest", "xtest_like_program", "xdotool"):
        lit = [g["pipes_lit"] for g in good_bursts(b[key]) if "pipes_lit" in g]
        s[key + "_lit"] = "%s (median %s)" % (", ".join(map(str, lit)), median(lit)) if lit else "—"
        s[key + "_faults"] = sum(1 for g in b[key] if "pointer_left_at" in g)
    # Each alternative against the program burst it ran right after.
    program = {g["pair"]: g for g in good_bursts(b["program"]) if "pair" in g}

    def pairs(key, of):
        return [of(program[g["pair"]], g) for g in good_bursts(b[key]) if g.get("pair") in program]
    s["pair_xtest"] = pairs("xtest", lambda p, a: p["span_us"] / a["span_us"])
    s["pair_xtest_like_program"] = pairs("xtest_like_program", lambda p, a: p["span_us"] / a["span_us"])
    s["pair_xdotool_wall"] = pairs("xdotool", lambda p, a: a["wall_us"] / p["span_us"])
    s["pair_xdotool_span"] = pairs("xdotool", lambda p, a: a["span_us"] / p["span_us"])
    st = raw["startup"]
    for key in ("program", "baseline"):
        s[key + "_start_s"] = median([r["start_to_view_s"] for r in st[key]])
        s[key + "_pss_kib"] = median([r["memory"]["ui"]["pss"] for r in st[key]])
        s[key + "_rss_kib"] = median([r["memory"]["ui"]["rss"] for r in st[key]])
        s[key + "_all_pss_kib"] = median([r["memory"]["ui"]["pss"] + sum(h["pss"] for h in r["memory"]["helpers"].values())
                                          for r in st[key]])
    s["reaction_ms"] = median([r["reaction_s"] for r in st["program"]]) * 1e3
    s["program_welcome_s"] = median([r["welcome_up_s"] for r in st["program"]])
    s["program_answered_to_view_s"] = median([r["notice_answered_to_view_s"] for r in st["program"]])
    s["program_starts"] = ", ".join("%.3f" % r["start_to_view_s"] for r in st["program"])
    s["baseline_starts"] = ", ".join("%.3f" % r["start_to_view_s"] for r in st["baseline"])
    s["program_start_less_reaction_s"] = median([r["start_to_view_s"] - r["reaction_s"] for r in st["program"]])
    s["baseline_loaded_s"] = median([r["start_to_loaded_s"] for r in st["baseline"]])
    idle = raw["idle"]
    s["idle_program_pct"] = idle["program"]["cpu_percent"]
    s["idle_bare_pct"] = idle["bare"]["cpu_percent"]
    s["idle_program_sched_pct"] = idle["program"]["schedstat_percent"]
    s["idle_bare_sched_pct"] = idle["bare"]["schedstat_percent"]
    s["idle_gtk_pct"] = idle["gtk"]["cpu_percent"]
    s["idle_gtk_sched_pct"] = idle["gtk"]["schedstat_percent"]
    if "bursts_managed" in raw:
        s["managed"] = summarise_managed(raw["bursts_managed"])
    return s


def ratio(a, b):
    return a / b if b else float("inf")


def verdict(value, goal, lower_is_better=True):
    ok = value <= goal if lower_is_better else value >= goal
    return "met" if ok else "NOT met"


def report(raw, s):
    m = raw["machine"]
    idle = raw["idle"]
    # Burst ratios: the median of the ratios of each program burst to the
    # alternative made right after it (the goals use these).
    r_burst = median(s["pair_xtest"])
    r_burst_like = median(s["pair_xtest_like_program"])
    r_xdo = median(s["pair_xdotool_span"])
    r_xdo_wall = median(s["pair_xdotool_wall"])
    r_burst_same = ratio(s["program_span_us"], s["xtest_as_program_span_us"])
    r_idle = ratio(s["idle_program_pct"], s["idle_bare_pct"])
    r_idle_sched = ratio(s["idle_program_sched_pct"], s["idle_bare_sched_pct"])
    r_pss = ratio(s["program_pss_kib"], s["baseline_pss_kib"])
    r_rss = ratio(s["program_rss_kib"], s["baseline_rss_kib"])
    r_start = ratio(s["program_start_s"], s["baseline_start_s"])
    r_start_fair = ratio(s["program_start_less_reaction_s"], s["baseline_start_s"])
    lines = []
    add = lines.append
    add("### Real desktop (Xvfb), %s" % m["date"])
    add("")
    add("Compares the running program with the least a program can do for the same job: its pipe bursts with "
        "bare XTest bursts and one chained xdotool call, its idle CPU with an XQueryPointer loop, its memory and "
        "start-up with a bare WebKitGTK window loading the same page.")
    add("")
    add("Machine: %s, %d cores, %.1f GiB; Linux %s; Xvfb %s; WebKitGTK %s (load average %.2f at the start, "
        "%.2f at the end; runs started above %.1f are not quoted)."
        % (m["cpu"], m["cores"], m["memory_gib"], m["kernel"], m["xvfb"], m["webkitgtk"], m["load_before"],
           m.get("load_after", float("nan")), m.get("load_limit", float("nan"))))
    add("")
    add("Burst ratios are medians of per-pair ratios: each program burst against the alternative made right after "
        "it (%d, %d and %d pairs)." % (len(s["pair_xtest"]), len(s["pair_xtest_like_program"]),
                                       len(s["pair_xdotool_wall"])))
    add("")
    add("| ratio | value | goal | |")
    add("| --- | ---: | ---: | --- |")
    add("| pipe burst: program / bare XTest with one XSync at the end (the goal's) | %.2f× | ≤ 1.2× | %s |"
        % (r_burst, verdict(r_burst, 1.2)))
    add("| pipe burst: program / bare XTest reading the pointer before every row and flushing after every event "
        "| %.2f× | — | |" % r_burst_like)
    add("| pipe burst: one xdotool call, the whole call / the program's span (the goal's) | %.1f× | ≥ 5× | %s |"
        % (r_xdo_wall, verdict(r_xdo_wall, 5, False)))
    add("| pipe burst: xdotool / program, server span against server span (like for like) | %.1f× | — | |" % r_xdo)
    add("| pipe burst: program / bare XTest making the program's X requests | %.2f× | — | |" % r_burst_same)
    lines += page_bursts.ratio_rows(raw)
    lines += readout_bench.goal_rows(raw)
    add("| idle CPU: program / XQueryPointer loop (utime+stime) | %.2f× | ≤ %g× | %s |"
        % (r_idle, IDLE_GOAL, verdict(r_idle, IDLE_GOAL)))
    add("| idle CPU: same, from schedstat (ns) | %.2f× | ≤ %g× | %s |"
        % (r_idle_sched, IDLE_GOAL, verdict(r_idle_sched, IDLE_GOAL)))
    add("| memory, UI process PSS: program / bare WebKitGTK window | %.2f× | ≤ 1.2× | %s |" % (r_pss, verdict(r_pss, 1.2)))
    add("| memory, UI process RSS: program / bare WebKitGTK window | %.2f× | ≤ 1.2× | %s |" % (r_rss, verdict(r_rss, 1.2)))
    add("| start → start page requested: program / bare window | %.2f× | ≤ 1.3× | %s |" % (r_start, verdict(r_start, 1.3)))
    add("| same, less the autopilot's reaction time | %.2f× | ≤ 1.3× | %s |" % (r_start_fair, verdict(r_start_fair, 1.3)))
    night = raw.get("night_memory")
    if night:
        grown, met = night_memory.verdict(night)
        add("| a night's memory: growth of the private memory (USS) of the program and its engine processes from "
            "%d to %d page loads | %+.1f %% | ≤ %g %% | %s |" % (night["readings"][0]["loads"],
                                                                night["readings"][-1]["loads"], grown,
                                                                night_memory.GOAL_PERCENT, met))
    add("")
    add("| figure | program | alternative |")
    add("| --- | ---: | ---: |")
    add("| pipe burst, median span first move → last release (µs; n) | %.0f (n=%d, p90 %.0f) | bare XTest %.0f (n=%d, p90 %.0f) |"
        % (s["program_span_us"], s["program_n"], s["program_span_p90_us"], s["xtest_span_us"], s["xtest_n"],
           s["xtest_span_p90_us"]))
    add("| same, mean of the server's ms time stamps | %.2f ms | bare XTest %.2f ms |"
        % (s["program_server_ms_mean"], s["xtest_server_ms_mean"]))
    add("| bare XTest burst timed by itself (query → XSync, µs) | | %.0f |" % s["xtest_own_us"])
    add("| bare XTest, pointer read before every row and a flush after every event (µs) | | %.0f (n=%d) |"
        % (s["xtest_like_program_span_us"], s["xtest_like_program_n"]))
    add("| bare XTest making the program's X requests: one look at the stacking before the first move, the pointer "
        "read before every row, each row sent with the next reading (µs) | | %.0f (n=%d) |"
        % (s["xtest_as_program_span_us"], s["xtest_as_program_n"]))
    add("| xdotool, one chained call: span (µs) / whole call (µs) | | %.0f / %.0f (n=%d) |"
        % (s["xdotool_span_us"], s["xdotool_wall_us"], s["xdotool_n"]))
    add("| program bursts ending with the pointer back on its parked point | %d of %d | |"
        % (s["program_put_back"], s["program_n"]))
    add("| bursts dropped for a wrong event count (not 60 moves, 60 presses, 60 releases) or no span (read at once) "
        "| %d | bare XTest %d, "
        "XTest as the program %d, xdotool %d |" % (s["program_bad"], s["xtest_bad"], s["xtest_like_program_bad"],
                                                   s["xdotool_bad"]))
    add("| pipes lit per burst (site's record; 15 due) | %s | bare XTest %s; XTest as the program %s; xdotool %s |"
        % (s["program_lit"], s["xtest_lit"], s["xtest_like_program_lit"], s["xdotool_lit"]))
    add("| alternatives that left the pointer off its parked point | | bare XTest %d, XTest as the program %d, "
        "xdotool %d |" % (s["xtest_faults"], s["xtest_like_program_faults"], s["xdotool_faults"]))
    add("| idle CPU over %.0f s, utime+stime (%%) | %.3f | %.3f |" % (idle["seconds"], s["idle_program_pct"], s["idle_bare_pct"]))
    add("| idle CPU, schedstat (%%) | %.3f | %.3f |" % (s["idle_program_sched_pct"], s["idle_bare_sched_pct"]))
    add("| idle CPU of the least GTK readout (idle_gtk.c), utime+stime / schedstat (%%) | | %.3f / %.3f |"
        % (s["idle_gtk_pct"], s["idle_gtk_sched_pct"]))
    per_tick = idle["requests_total"] / (idle["requests_seconds"] * 100)
    add("| X requests sent while idle (per 10 ms tick) | %d (%.2f) | 1 QueryPointer per tick |"
        % (idle["requests_total"], per_tick))
    add("| UI process PSS / RSS after the start page (MiB) | %.1f / %.1f | %.1f / %.1f |"
        % (s["program_pss_kib"] / 1024, s["program_rss_kib"] / 1024, s["baseline_pss_kib"] / 1024,
           s["baseline_rss_kib"] / 1024))
    add("| PSS of the UI process and WebKit's helpers (MiB) | %.1f | %.1f |"
        % (s["program_all_pss_kib"] / 1024, s["baseline_all_pss_kib"] / 1024))
    add("| start → start page requested (s, median of %d) | %.3f | %.3f |"
        % (len(raw["startup"]["program"]), s["program_start_s"], s["baseline_start_s"]))
    add("| every run (s) | %s | %s |" % (s["program_starts"], s["baseline_starts"]))
    add("| program: start → welcome notice up; last notice answered → start page requested (s) | %.3f; %.3f | |"
        % (s["program_welcome_s"], s["program_answered_to_view_s"]))
    add("| autopilot's reaction time inside that (ms) | %.1f | — |" % s["reaction_ms"])
    add("| bare window: start → page loaded (s) | | %.3f |" % s["baseline_loaded_s"])
    lines += readout_bench.figure_rows(raw, idle)
    add("")
    add("Requests the program sent while idle: " + ", ".join(
        "%s %d" % (c["request"], c["count"]) for c in idle["requests"][:12]) + ".")
    add("Program threads by CPU while idle: " + ", ".join(
        "%s %.1f ms" % (t["thread"], t["cpu_ms"]) for t in idle["program_threads"]) + ".")
    if idle.get("perf_program") and idle.get("perf_bare"):
        add("")
        add("Idle CPU by library, µs per 10 ms tick (perf, main thread, 10 s after the window):")
        add("")
        add("| library | program | XQueryPointer loop |")
        add("| --- | ---: | ---: |")
        bare = dict(idle["perf_bare"])
        shown = set()
        for name, us in idle["perf_program"][:10]:
            add("| %s | %.2f | %s |" % (name, us, "%.2f" % bare[name] if name in bare else "—"))
            shown.add(name)
        for name, us in idle["perf_bare"]:
            if name not in shown and us >= 0.05:
                add("| %s | — | %.2f |" % (name, us))
        add("| all | %.2f | %.2f |" % (sum(u for _, u in idle["perf_program"]), sum(bare.values())))
    lines += page_bursts.section(raw)
    if night:
        add("")
        lines += night_memory.summary_lines(night)
    if "managed" in s:
        wm = s["managed"]
        add("")
        add("Under %s (the same bursts on a display the window manager frames, focuses and raises on a click; a "
            "burst counts only when all fifteen rows lit, by the site's record):" % raw.get("window_manager", "?"))
        add("")
        add("| burst | made | landed whole | median span of those (µs) | pipes lit per burst |")
        add("| --- | ---: | ---: | ---: | --- |")
        names = {"program": "program", "xtest": "bare XTest, one XSync", "xtest_like_program":
                 "bare XTest, pointer read before every row", "xtest_as_program": "bare XTest, the program's requests",
                 "xdotool": "one xdotool call (span)"}
        for key, name in names.items():
            w = wm[key]
            add("| %s | %d | %d | %s | %s |" % (name, w["made"], w["landed"],
                                               "%.0f" % w["span_us"] if w["landed"] else "—",
                                               ", ".join(str(n) for n in w["lit"]) or "—"))
        p, x, d = wm["program"], wm["xtest"], wm["xdotool"]
        add("")
        add("Program / bare XTest: %s; one xdotool call, whole call / the program's span: %s."
            % ("%.2f×" % ratio(p["span_us"], x["span_us"]) if p["landed"] and x["landed"] else
               "no figure (bare XTest landed %d of %d)" % (x["landed"], x["made"]),
               "%.1f×" % ratio(d["wall_us"], p["span_us"]) if p["landed"] and d["landed"] else
               "no figure (xdotool landed %d of %d)" % (d["landed"], d["made"])))
    add("")
    add("How: each burst is timed by the X server's RECORD extension as it processes the pointer events "
        "(first MotionNotify to last ButtonRelease, read with CLOCK_MONOTONIC by tools/harness/c/xrecord_bursts.c), "
        "the same way for the program's own pipe-timer bursts and for the alternatives made between them on the "
        "same display over the same friends page, with the program's UI process stopped (SIGSTOP) while an "
        "alternative runs, as it is busy in its handler during its own burst. The burst goal (≤ 1.2×) is measured "
        "against the bare XTest burst with one XSync at the end; the variants that read the pointer before every "
        "row, flushing after every event or making exactly the program's X requests, are shown beside it. The xdotool goal (≥ 5×) uses "
        "the whole call (a program using xdotool pays for starting it) against the program's server span; the "
        "span against span ratio is shown beside it. Idle CPU: /proc/PID/stat of the UI process only. Memory: "
        "/proc/PID/smaps_rollup %.0f s after the start page was requested. Start-up: process start to the practice "
        "site's record of the start page request; for the program that includes answering two notices and pressing "
        "\"Uruchom\", done by tools/harness/c/autopilot.c the moment each window is up." % SETTLE_S)
    if night:
        lines[-1] += (" A night's memory: each load's address typed into the address box and \">>\" pressed "
                      "(xdotool), the next load once the site has answered the page and the program's progress bar "
                      "is back at 0; USS is Private_Clean + Private_Dirty of /proc/PID/smaps_rollup of the UI "
                      "process and of every process below it, read %.0f s after the last load of a point, and the "
                      "goal (≤ %g %%) is on their sum; PSS moves with what other programs on the machine share of "
                      "the same libraries, so it is shown, not judged." % (night["settle_s"],
                                                                          night_memory.GOAL_PERCENT))
    return "\n".join(lines)


def main(argv=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--tools", help="folder with the C programs built from tools/harness/c")
    parser.add_argument("--site")
    parser.add_argument("--out", help="markdown file to write")
    parser.add_argument("--raw", help="JSON file for the raw figures")
    parser.add_argument("--bursts", type=int, default=int(os.environ.get("REDIV_BENCH_BURSTS", "20")))
    parser.add_argument("--idle-seconds", type=float, default=float(os.environ.get("REDIV_BENCH_IDLE_S", "60")))
    parser.add_argument("--startup-runs", type=int, default=int(os.environ.get("REDIV_BENCH_STARTS", "5")))
    parser.add_argument("--night-loads", type=int,
                        default=int(os.environ.get("REDIV_BENCH_NIGHT_LOADS", str(night_memory.NIGHT_LOADS))),
                        help="page loads of the night's memory (%d or fewer leaves it out)" % night_memory.FIRST_POINT)
    parser.add_argument("--from-raw", help="only write the report again from a JSON file of an earlier run")
    parser.add_argument("--max-load", type=float, default=float(os.environ.get("REDIV_BENCH_MAX_LOAD", "2.0")),
                        help="a run starts only once the load average is below this (waits up to 2 minutes)")
    args = parser.parse_args(argv)
    if args.from_raw:
        with open(args.from_raw) as f:
            raw = json.load(f)
        text = report(raw, summarise(raw))
        print(text)
        return quote(raw, text, args.out)
    run_in_dbus_session("bench")
    logdir = os.path.dirname(os.path.abspath(args.raw)) if args.raw else "/tmp"
    # Burst spans move with the machine's load: a run is quoted only when it
    # starts on a quiet machine.
    log("load average %.2f" % os.getloadavg()[0])
    deadline = time.monotonic() + 120
    while os.getloadavg()[0] > args.max_load and time.monotonic() < deadline:
        time.sleep(5)
    if os.getloadavg()[0] > args.max_load:
        log("the load average is %.2f, above %g (REDIV_BENCH_MAX_LOAD): not measuring"
            % (os.getloadavg()[0], args.max_load))
        return 2
    procs = Processes()
    raw = {"machine": machine()}
    raw["machine"]["load_limit"] = args.max_load
    xvfb_a = xvfb_b = site = None
    try:
        xvfb_a = Desktop("bare")
        xvfb_b = Xvfb()
        site = PracticeSite(args.site, login=False)   # the bench measures bursts, not the login
        site.calibrate()
        site.reset()
        log("displays %s (bursts) and %s (start-up, memory, idle); site %s"
            % (xvfb_a.display, xvfb_b.display, site.base))
        raw["startup"], idle_program = bench_startup(procs, args.tools, args.program, site, xvfb_b, logdir,
                                                     args.startup_runs)
        log("idle CPU for %.0f s" % args.idle_seconds)
        raw["idle"] = bench_idle(procs, args.tools, idle_program, xvfb_b, args.idle_seconds)
        log("the readout's lag")
        main_id = windows(xvfb_b.env(), MAIN_CAPTION)[0]
        raw["readout"] = readout_bench.measure(procs, args.tools, xvfb_b.env(), main_id,
                                               mw.on_x(xvfb_b.env(), main_id).origin)
        procs.stop(idle_program)
        if args.night_loads > night_memory.FIRST_POINT:
            log("a night's memory: %d loads" % args.night_loads)
            raw["night_memory"] = night_memory.run(start_program, procs, args.tools, args.program, site, xvfb_b,
                                                   logdir, args.night_loads, range(500, args.night_loads, 500))
        log("pipe bursts")
        raw["bursts"] = bench_bursts(procs, args.tools, args.program, site, xvfb_a, logdir, args.bursts,
                                     40 + 12 * args.bursts)
        log("pipe bursts timed by the page")
        raw["page_bursts"] = {"bare": page_bursts.measure(procs, args.tools, args.program, site, xvfb_a, logdir)}
        xvfb_a.stop()
        log("pipe bursts under %s" % WINDOW_MANAGER)
        xvfb_a = Desktop(WINDOW_MANAGER)
        raw["window_manager"] = WINDOW_MANAGER
        managed = max(5, args.bursts // 2)
        raw["bursts_managed"] = bench_bursts(procs, args.tools, args.program, site, xvfb_a, logdir, managed,
                                             40 + 24 * managed, alternatives_first_after=managed)
        log("pipe bursts timed by the page under %s" % WINDOW_MANAGER)
        raw["page_bursts"]["managed"] = page_bursts.measure(procs, args.tools, args.program, site, xvfb_a, logdir)
    finally:
        procs.stop_all()
        for started in (site, xvfb_b, xvfb_a):
            if started:
                started.stop()
    raw["machine"]["load_after"] = os.getloadavg()[0]
    if args.raw:
        with open(args.raw, "w") as f:
            json.dump(raw, f, indent=1)
    summary = summarise(raw)
    text = report(raw, summary)
    print(text)
    return quote(raw, text, args.out)


def quote(raw, text, out):
    """The quoted figures and the raw ones they come from, side by side in
    out and its .json; a run that may not be quoted is said so instead."""
    if not out:
        return 0
    refused = results.keep(raw, text, out)
    if refused:
        log("%s; %s is left as it was" % (refused, out))
        return 3
    return 0


if __name__ == "__main__":
    sys.exit(main())
