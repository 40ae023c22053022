"""What the desktop benchmarks share: the processes a run starts, and the
program started and played up to its start page (by tools/harness/c/autopilot.c).
desktop_bench.py, night_memory.py and background_bench.py use it."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import main_window as mw  # noqa: E402
from processes import stop_process  # noqa: E402
from waiting import wait_for  # noqa: E402
from xdotool import xdotool  # noqa: E402

SCREEN = (1280, 1024)
PARKED = (1240, 980)              # screen point outside the main window


class Processes:
    """Everything started here, ended by PID at the end (children first)."""

    def __init__(self):
        self.started = []

    def popen(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.started.append(process)
        return process

    def stop(self, process, timeout=10):
        stop_process(process, timeout)

    def stop_all(self):
        for process in reversed(self.started):
            try:
                self.stop(process)
            except Exception as e:  # keep ending the others
                sys.stderr.write("bench: could not stop %s: %s\n" % (process.args, e))


def start_program(procs, tools, program, site, xvfb, logdir, tag, args=()):
    """Starts the program and plays the user up to the start page.

    Returns (process, facts) with start->view seconds and the autopilot's
    reaction time."""
    site.reset()
    log_file = open(os.path.join(logdir, "program-%s.log" % tag), "w")
    xdotool(xvfb.env(), "mousemove", SCREEN[0] // 2, SCREEN[1] // 2)
    pilot = procs.popen([os.path.join(tools, "autopilot"), "60"] + [str(n) for n in mw.center("Button1")], env=xvfb.env(), stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE, text=True)
    started = time.monotonic()
    process = procs.popen([program] + list(args), env=xvfb.env(REDIV_GAME_SITE=site.base), stdout=log_file,
                          stderr=subprocess.STDOUT)
    out, err = pilot.communicate(timeout=90)
    if pilot.returncode != 0:
        raise RuntimeError("autopilot failed: %s %s" % (out, err))
    reaction_us = float(re.search(r"REACTION_US (\S+)", out).group(1))
    steps = {m.group(1): int(m.group(2)) / 1e9 for m in re.finditer(r"T (\S+) (\d+)", out)}
    view = wait_for("the start page request", lambda: site.events("view", page="start"), 60, 0.02)[0]
    view_at = view["time"] + site.offset
    return process, {
        "start_to_view_s": view_at - started,
        "reaction_s": reaction_us / 1e6,
        "welcome_up_s": steps["welcome_seen"] - started,
        "notice_answered_to_view_s": view_at - steps["notice_answered"],
        "presses": int(re.search(r"PRESSES (\d+)", out).group(1)),
        "view_at": view_at,
    }
