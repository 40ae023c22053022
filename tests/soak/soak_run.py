#!/usr/bin/env python3
"""Soak and fault run of Rediv Bot on a real X desktop against the practice site.

All three activities run at once (arena with the practice arena's positions,
map fights, pipe lighting with the friends walker) while the run brings in
faults one after another:

  bad position   Edit2 holds "abc": the arena's error box must come up, never
                 two at a time; then Edit2 is set right and the arena fights.
  site down      the practice site is stopped and later started again on the
                 same port; the program must go on where it left off.
  hanging pages  the site is started with --hang on the fight and friends
                 pages, so the pages the cycles open never finish loading
                 and no cycle may click: every activity waits for the site,
                 trying a page now and then; later without it, and the
                 activities go on.

Throughout, the pointer is parked outside the window and sampled: after every
cycle it must be back where the user left it.  Boxes titled "Rediv Bot" are
counted, read through the accessibility bus (each one's text must be read
before it is closed with Enter), and every press the X server sees is
recorded.  At the end the practice site's records are matched against the
cycles due in the time each activity had while the site was up, and the UI
process's memory after a warm-up and at the end is compared.

Usage: soak_run.py --program PATH --recorder PATH --site PATH [--minutes M] [--report FILE]
  --recorder: rediv_xrecord_events (tools/harness/c/xrecord_bursts.c) of the build.
Runs itself inside a D-Bus session of its own.  Every process is started here
and ended here by its PID.  Exit status 0 when every check passed.
"""

import argparse
import collections
import os
import random
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import main_window as mw  # noqa: E402
from dbus_session import run_in_dbus_session  # noqa: E402
from procfs import memory_kib  # noqa: E402
from processes import stop_process  # noqa: E402
from waiting import wait_for  # noqa: E402
from xdotool import pointer, windows, xdotool  # noqa: E402
from xvfb import Xvfb  # noqa: E402
from soak_facts import (  # noqa: E402
    ARENA_ATTACK, ARENA_BOX, ARENA_NAME, ARENA_NOTICE, ATTACK_X, ATTACK_Y, BOX_READ_LIMIT, BOX_TITLE,
    ERROR_TEXT, FRIENDS_PAGES, HANG_SECONDS, MAP_BOX, NICK_X, NICK_Y, PAGES_EDIT, PARKED, PIPES_BOX,
    PIPE_PERIOD, POINTER_AWAY_LIMIT, SCREEN, STARTED, TICK, URUCHOM, log)
from soak_recorders import Presses, Site  # noqa: E402
from soak_boxes import BoxReader  # noqa: E402
from soak_checks import SoakChecks  # noqa: E402
from soak_report import SoakReport  # noqa: E402


class Soak(SoakChecks, SoakReport):
    """The run: the program set up, then each phase with its fault."""

    def __init__(self, program, recorder, site_script, minutes):
        self.program_path = program
        self.recorder = recorder
        self.site_script = site_script
        self.minutes = minutes
        self.failures = []
        self.notes = []
        self.box_samples_max = 0
        self.boxes = collections.Counter()        # kind -> boxes seen
        self.box_texts = []
        self.open_boxes = {}                      # window id -> [first seen, kind once read]
        self.box_spans = []                       # (opened, closed): the window takes no input meanwhile
        self.hold_boxes = 0.0                     # how long a box is left open before Enter
        self.pointer_away_since = None
        self.parked = False
        self.hand_moves = []           # when the harness itself moved the pointer
        self.typing = []               # (begin, end): when the harness itself typed
        self.pointer_faults = []
        self.pointer_samples = 0
        self.pointer_away_samples = 0
        self.phases = []                          # (name, begin, end)
        self.memory = []
        self.site_down = []                       # (begin, end)
        self.site_gaps = []                       # (begin, end): every time the site was not serving
        self.site_waits = []                      # (begin, end): every activity waited for the site, as the program says
        self.hangs = []                           # (begin, end): the site hangs the cycles' pages
        self.warm_memory = None                   # index of the first sample after the warm-up
        self.unread_boxes = []
        self.on_since = {}
        self.arena_fixed_at = None
        self.ended = None
        self.rows = []

    # -- desktop

    def xdotool(self, *args, check=True):
        return xdotool(self.env, *args, check=check)

    def pointer(self):
        return pointer(self.env)

    def windows(self, pattern):
        return windows(self.env, pattern)

    def click(self, client):
        self.parked = False            # the harness has the pointer until it parks it
        self.xdotool("mousemove", *self.placed.screen_point(*client), "click", 1)
        self.hand_moves.append(time.monotonic())

    def type_into(self, client, text):
        self.click(client)
        began = time.monotonic()
        self.xdotool("key", "ctrl+a")
        self.xdotool("type", "--delay", 30, text)
        self.typing.append((began, time.monotonic()))

    def park(self):
        self.xdotool("mousemove", *PARKED)
        self.hand_moves.append(time.monotonic())
        self.pointer_away_since = None
        self.parked = True

    # -- one look at everything

    def look(self):
        if self.program.poll() is not None:
            raise RuntimeError("the program ended (code %s)" % self.program.returncode)
        boxes = self.windows("^%s$" % re.escape(BOX_TITLE))
        self.box_samples_max = max(self.box_samples_max, len(boxes))
        if len(boxes) > 1:
            self.fail("%d boxes at once at %.1f s" % (len(boxes), time.monotonic() - STARTED))
        now = time.monotonic()
        for box in boxes:
            self.open_boxes.setdefault(box, [now, None])
        for box in list(self.open_boxes):
            if box not in boxes:
                self.box_spans.append((self.open_boxes.pop(box)[0], now))
                continue
            opened, kind = self.open_boxes[box]
            if kind is None:
                # A box is closed only once its text has been read.
                texts = self.a11y.box_texts()
                if texts is None and time.monotonic() - opened < BOX_READ_LIMIT:
                    continue
                kind = self.classify(texts)
                if texts is None:
                    self.unread_boxes.append(round(opened - STARTED, 1))
                    self.fail("the text of the box that opened at %.1f s could not be read in %.0f s"
                              % (opened - STARTED, BOX_READ_LIMIT))
                self.open_boxes[box][1] = kind
                log("box %s (opened at %.1f s): %s" % (box, opened - STARTED, kind))
                self.boxes[kind] += 1
                self.box_texts.append((round(opened - STARTED, 1), kind, texts))
            if time.monotonic() - opened >= self.hold_boxes:
                self.xdotool("windowfocus", box, check=False)
                self.xdotool("key", "Return", check=False)
        self.sample_pointer()

    def classify(self, texts):
        if texts is None:
            return "unread"
        joined = " | ".join(texts)
        if ERROR_TEXT in joined:
            return "error"
        if ARENA_NOTICE in joined:
            return "arena_notice"
        if "Uruchomiony" in joined:
            return "started"
        return "other: %s" % joined

    def sample_pointer(self):
        if not self.parked:
            return
        here = self.pointer()
        self.pointer_samples += 1
        now = time.monotonic()
        if here == PARKED:
            self.pointer_away_since = None
            return
        self.pointer_away_samples += 1
        if self.pointer_away_since is None:
            self.pointer_away_since = (now, here)
        elif now - self.pointer_away_since[0] > POINTER_AWAY_LIMIT:
            self.pointer_faults.append((round(now - STARTED, 1), here))
            self.fail("the pointer was left at %s (parked at %s) at %.1f s" % (here, PARKED, now - STARTED))
            self.park()

    def wait(self, seconds):
        end = time.monotonic() + seconds
        last_collect = time.monotonic()
        while time.monotonic() < end:
            self.look()
            if time.monotonic() - last_collect > 20:
                self.site.collect()
                self.sample_memory()
                last_collect = time.monotonic()
            time.sleep(TICK)

    def wait_until(self, what, check, timeout):
        return wait_for(what, lambda: self.look() or check(), timeout, TICK)

    def fail(self, message):
        log("FAIL " + message)
        self.failures.append(message)

    def sample_memory(self):
        m = memory_kib(self.program.pid)
        self.memory.append((time.monotonic(), m["rss"], m["pss"]))

    def phase(self, name, seconds):
        begin = time.monotonic()
        log("phase %s (%.0f s)" % (name, seconds))
        self.wait(seconds)
        self.phases.append((name, begin, time.monotonic()))

    # -- setup

    def start(self):
        self.xvfb = Xvfb()
        self.env = self.xvfb.env()
        os.environ["DISPLAY"] = self.xvfb.display          # for the accessibility bus
        self.site = Site(self.site_script)
        self.log_file = open(os.path.join(os.environ.get("REDIV_SOAK_LOGDIR", "/tmp"),
                                          "rediv-soak-%d.log" % os.getpid()), "w")
        self.xdotool("mousemove", SCREEN[0] // 2, SCREEN[1] // 2)
        self.presses = Presses(self.recorder, self.env)
        self.program = subprocess.Popen([self.program_path], env=dict(self.env, REDIV_GAME_SITE=self.site.base),
                                        stdout=self.log_file, stderr=subprocess.STDOUT)
        self.a11y = BoxReader()
        if not self.a11y.available:
            raise RuntimeError("PyGObject with the AT-SPI typelib is missing: box texts cannot be read")
        log("display %s, site %s, program PID %d" % (self.xvfb.display, self.site.base, self.program.pid))

    def stop(self):
        if hasattr(self, "a11y"):
            self.a11y.close()
        stop_process(self.program)
        if self.site.process is not None:
            self.site.stop()
        self.presses.stop()
        self.xvfb.stop()

    def answer_box(self, what):
        box = self.wait_until(what, lambda: self.windows("^%s$" % re.escape(BOX_TITLE)), 60)[0]
        self.xdotool("windowfocus", box, check=False)
        self.xdotool("key", "Return")
        self.wait_until("%s to close" % what, lambda: box not in self.windows("^%s$" % re.escape(BOX_TITLE)), 10)

    def set_up(self):
        self.hold_boxes = 3600.0        # boxes are answered by hand here
        self.answer_box("the welcome notice")
        main = self.wait_until("the main window", lambda: self.windows("^%s" % re.escape(mw.CAPTION_PREFIX)), 30)[0]
        self.placed = mw.on_x(self.env, main)
        self.type_into(NICK_X, "abc")
        self.type_into(NICK_Y, str(ARENA_NAME[1]))
        self.type_into(ATTACK_X, str(ARENA_ATTACK[0]))
        self.type_into(ATTACK_Y, str(ARENA_ATTACK[1]))
        self.type_into(PAGES_EDIT, str(FRIENDS_PAGES))
        self.click(URUCHOM)
        self.answer_box("the Uruchomiony notice")
        self.wait_until("the start page", lambda: self.site.collect() or self.site.events("view", page="start"), 30)
        # The activities take turns on the pane, so they are ticked at any
        # moment, as a user would. The arena goes last: with its bad position
        # its error box takes the window's input from its first run (the
        # first second, or 20 s on when that tick found the harness's hand
        # still moving the pointer away).
        rng = random.Random()
        ticks = [("map", MAP_BOX), ("pipes", PIPES_BOX)]
        rng.shuffle(ticks)
        ticks.append(("arena", ARENA_BOX))
        self.on_since = {}
        for name, box in ticks:
            time.sleep(rng.uniform(0.0, 7.0))
            self.click(box)
            self.on_since[name] = time.monotonic()
        log("activities ticked in the order %s" % ", ".join(n for n, _ in ticks))
        self.park()
        self.boxes.clear()
        self.box_texts.clear()
        self.open_boxes.clear()
        self.sample_memory()

    # -- faults

    def bad_position(self, seconds):
        """Edit2 "abc" with the arena on: error boxes, left open a while each."""
        self.hold_boxes = 3.0
        begin = time.monotonic()
        log("phase bad position (%.0f s)" % seconds)
        self.wait(seconds)
        # Close the box that is up, take the arena off, set Edit2 right, arena on.
        self.hold_boxes = 0.0
        self.wait_until("no box", lambda: not self.windows("^%s$" % re.escape(BOX_TITLE)), BOX_READ_LIMIT + 10)
        self.click(ARENA_BOX)
        self.wait(1.6)
        self.wait_until("no box", lambda: not self.windows("^%s$" % re.escape(BOX_TITLE)), BOX_READ_LIMIT + 10)
        self.type_into(NICK_X, str(ARENA_NAME[0]))
        time.sleep(random.uniform(0.0, PIPE_PERIOD))  # at any moment of the other cycles
        self.click(ARENA_BOX)
        self.arena_fixed_at = time.monotonic()
        self.park()
        self.hold_boxes = 1.0
        self.phases.append(("bad position", begin, time.monotonic()))

    def site_restart(self, seconds):
        begin = time.monotonic()
        log("phase site down (%.0f s)" % seconds)
        self.site.stop()
        self.wait(seconds)
        self.site.start()
        self.site_down.append((begin, time.monotonic()))
        self.site_gaps.append((begin, time.monotonic()))
        self.phases.append(("site down", begin, time.monotonic()))

    def restart_site(self, hang=()):
        begin = time.monotonic()
        self.site.stop()
        self.site.start(hang=hang)
        self.site_gaps.append((begin, time.monotonic()))

    def hanging_pages(self, seconds):
        begin = time.monotonic()
        log("phase hanging fight and friends pages (%.0f s)" % seconds)
        self.restart_site(hang=["/Game/Fight/Index/", "/Game/Social/"])
        hang_begin = time.monotonic()
        # The site is not serving while it restarts: what a page sends it then is lost.
        self.site_gaps.append((begin, hang_begin))
        self.wait(seconds)
        self.hangs.append((hang_begin, time.monotonic()))
        restart = time.monotonic()
        self.restart_site()
        self.site_gaps.append((restart, time.monotonic()))
        self.phases.append(("hanging pages", begin, time.monotonic()))

    def settle_pipes(self, quiet_s=1.0, limit_s=10.0):
        """Waits for a burst the page is still lighting: cut off by the end
        of the run it would look like one that stopped half way."""
        deadline = time.monotonic() + limit_s
        while True:
            self.site.collect()
            pipes = [e for e in self.site.events() if e["kind"].startswith("pipe_")]
            if not pipes or time.monotonic() - max(e["at"] for e in pipes) >= quiet_s or time.monotonic() > deadline:
                return
            time.sleep(0.1)

    # -- the whole run

    def run(self):
        self.start()
        try:
            self.set_up()
            total = self.minutes * 60.0
            # One round of faults takes about 150 s; a long run repeats it.
            rounds = max(1, int(total // 150))
            normal = max(25.0, (total - rounds * 60.0) / (2 * rounds))
            self.bad_position(30.0)  # longer than the arena's first retry
            for r in range(rounds):
                self.phase("normal %d" % (r + 1), normal)
                if r == 0:
                    # Every activity has run by now; memory counts from here.
                    self.sample_memory()
                    self.warm_memory = len(self.memory) - 1
                self.site_restart(15.0)
                self.phase("recovered %d" % (r + 1), normal)
                self.hanging_pages(HANG_SECONDS)
                # A try of the activities' back-off may meet the hang's last
                # moment and give it 15 s; the next comes 40 s after it.
                self.phase("after hang %d" % (r + 1), 80.0)
            self.settle_pipes()
            self.sample_memory()
            self.ended = time.monotonic()
        finally:
            self.stop()
        return self.check()

    # -- the record against what was due


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--minutes", type=float, default=2.5)
    parser.add_argument("--report")
    args = parser.parse_args()
    soak = Soak(os.path.abspath(args.program), os.path.abspath(args.recorder), os.path.abspath(args.site),
                args.minutes)
    try:
        ok = soak.run()
    except Exception as e:
        log("ERROR %s" % e)
        soak.failures.append("the run stopped: %s" % e)
        try:
            soak.check()
        except Exception as e2:
            soak.rows = [("could not check", str(e2), "-")]
        ok = False
    soak.save_record()
    text = soak.report()
    print(text)
    if args.report:
        with open(args.report, "w") as f:
            f.write(text + "\n")
    print("soak: %s" % ("every check passed" if ok else "%d checks failed" % len(soak.failures)))
    return 0 if ok else 1


if __name__ == "__main__":
    run_in_dbus_session("soak")
    sys.exit(main())
