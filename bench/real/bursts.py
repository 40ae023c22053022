"""What the desktop benchmarks share about the program's bursts and the
machine: the X server's record of every pointer event (xrecord_bursts)
grouped into bursts, what a group was, which run made it, the bursts that
count, and the machine the figures come from."""

import datetime
import os
import platform
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import main_window as mw  # noqa: E402

MAIN_CAPTION = "^" + mw.CAPTION_PREFIX  # the main window's name, for xdotool search (no special characters)
# The window manager the bursts are made under, beside the bare server.
WINDOW_MANAGER = os.environ.get("REDIV_BENCH_WM", "xfwm4")
ROWS = len(mw.PIPE_ROWS)


def log(message):
    sys.stderr.write("desktop-bench: %s\n" % message)
    sys.stderr.flush()


class BurstRecorder:
    def __init__(self, procs, tools, env):
        self.process = procs.popen([os.path.join(tools, "xrecord_bursts")], env=env, stdout=subprocess.PIPE,
                                   text=True)
        if self.process.stdout.readline().strip() != "READY":
            raise RuntimeError("xrecord_bursts did not start")
        self.events = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.process.stdout:
            parts = line.split()
            if len(parts) == 6 and parts[0] == "EV":
                event = (int(parts[1]), int(parts[2]), int(parts[3]), int(parts[4]), int(parts[5]))
                with self.lock:
                    self.events.append(event)

    def groups(self, gap_ns=50_000_000, settled_ns=100_000_000):
        """Finished groups of events: a new group starts after a gap of gap_ns."""
        with self.lock:
            events = list(self.events)
        groups, current = [], []
        for event in events:
            if current and event[2] - current[-1][2] > gap_ns:
                groups.append(current)
                current = []
            current.append(event)
        if current and time.monotonic_ns() - current[-1][2] > settled_ns:
            groups.append(current)
        return groups


def describe_group(group):
    motions = [e for e in group if e[0] == 6]
    presses = [e for e in group if e[0] == 4]
    releases = [e for e in group if e[0] == 5]
    facts = {"moves": len(motions), "presses": len(presses), "releases": len(releases),
             "first_ns": group[0][2], "last_ns": group[-1][2]}
    if motions and releases:
        facts["span_us"] = (releases[-1][2] - motions[0][2]) / 1e3
        facts["server_span_ms"] = releases[-1][1] - motions[0][1]
        facts["ends_at"] = (motions[-1][3], motions[-1][4])
    return facts


def owner(group, runs):
    first = group[0][2]
    for run in runs:
        if run[1] <= first <= run[2] + 20_000_000:
            return run
    return None


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kib = int(f.readline().split()[1])
    xvfb = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "xvfb"], capture_output=True, text=True).stdout
    webkit = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"], capture_output=True,
                            text=True).stdout.strip()
    return {"cpu": model, "cores": os.cpu_count(), "memory_gib": round(mem_kib / 1048576, 1),
            "kernel": platform.release(), "xvfb": xvfb or "?", "webkitgtk": webkit or "?",
            "date": datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
            "load_before": os.getloadavg()[0]}


def good_bursts(items):
    # A burst whose events all reached the recorder in one read has no span;
    # one that did not light every row (the site's record) did not land, and
    # its speed is no figure.
    return [b for b in items if b.get("moves") == 60 and b.get("presses") == 60 and b.get("releases") == 60
            and b.get("span_us", 0) > 0 and b.get("pipes_lit", ROWS) >= ROWS]
