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
import json
import math
import os
import random
import re
import select
import subprocess
import sys
import tempfile
import threading
import time
import types

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import main_window as mw  # noqa: E402
from accessibility import Accessibility  # noqa: E402
from dbus_session import run_in_dbus_session  # noqa: E402
from practice_site import CALIBRATION, PracticeSite, matching  # noqa: E402
from procfs import memory_kib  # noqa: E402
from processes import stop_process  # noqa: E402
from waiting import wait_for  # noqa: E402
from xdotool import pointer, windows, xdotool  # noqa: E402
from xvfb import Xvfb  # noqa: E402

SCREEN = (1280, 1024)
PARKED = (1240, 980)                  # screen point outside the main window

# Client points of the controls.
ARENA_BOX = mw.box_point("CheckBox1")                       # "Atakuj na Arenie"
NICK_X, NICK_Y = mw.text_point("Edit2"), mw.text_point("Edit3")
ATTACK_X, ATTACK_Y = mw.text_point("Edit4"), mw.text_point("Edit5")
MAP_BOX = mw.box_point("CheckBox2")                         # "Atakuj na mapie"
PIPES_BOX = mw.box_point("CheckBox3")                       # "Zapal wszystkie fajki"
PAGES_EDIT = mw.center("LabeledEdit1")                      # "Liczba stron:"
URUCHOM = mw.center("Button1")

# The practice arena: name 1 and the attack button (client points).
ARENA_NAME = (200, 123)
ARENA_ATTACK = (460, 312)
ARENA_NAME_OPPONENT = "Sokół"         # the first name, at ARENA_NAME
FRIENDS_PAGES = 3

BOX_TITLE = mw.NOTICE_CAPTION
ERROR_TEXT = "'abc' is not a valid integer value."
ARENA_NOTICE = "Następna walka za 10 minut"

MAP_PERIOD = 20.0
BURST_IN_FLIGHT = 10.0   # a burst begun this long before the site stops or the record is read may be cut short
HANDS_OFF = 2.0    # a cycle clicks only once the user's hand has rested this long
TYPING_PAUSE = 8.0  # and opens a page or clicks only once the typing has paused this long
WALKER_PERIOD = 20.0
PIPE_PERIOD = 10.0
POINTER_AWAY_LIMIT = 1.5      # seconds the pointer may be away during a cycle
BOX_READ_LIMIT = 20.0         # seconds a box's text may take to show on the accessibility bus
PAGE_WAIT = 16.0              # a turn waits up to 15 s for its page, then ends
CLICK_WAIT = 13.0             # and up to 12 s for the page's word on its clicks
HANG_SECONDS = 35.0           # long enough for a pipe tick to find a hanging page, whatever the phase
MEMORY_ALLOWANCE_MIB = 4.0    # growth allowed after the warm-up, per ten minutes begun
TICK = 0.2


def log(message):
    sys.stderr.write("soak %7.1f s: %s\n" % (time.monotonic() - STARTED, message))
    sys.stderr.flush()


STARTED = time.monotonic()
STARTED_WALL = time.time()
# The program's lines on every activity waiting for the site, and on their
# going on again.
SITE_WAIT_LINE = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) strona\s+— (Strona nie działa|Strona prosi o "
                            r"zalogowanie|Strony czynności znów się otwierają)")


def page(client):
    return mw.page_point(*client)


# ------------------------------------------------------------------ processes

class Site(PracticeSite):
    """The practice site, restartable on the same port; keeps every record."""

    def __init__(self, script):
        self.instances = []           # [offset, last seq, events]
        # Its subject is the program across restarts of the site, which end
        # every session: the pages are left open (--no-login).
        super().__init__(script, login=False)

    def start(self, hang=(), latency_ms=0):
        super().start(hang, latency_ms)
        self.instances.append([self.calibrate(), 0, []])

    def collect(self):
        """Fetches what the running site recorded since the last call."""
        if self.process is None or self.process.poll() is not None:
            return
        instance = self.instances[-1]
        try:
            events = self.record()
        except OSError:
            return
        for e in events:
            if e["seq"] > instance[1] and CALIBRATION not in e.get("path", ""):
                e = dict(e, at=e["time"] + instance[0])
                instance[2].append(e)
        if events:
            instance[1] = max(instance[1], events[-1]["seq"])

    def stop(self):
        self.collect()
        super().stop()

    def events(self, kind=None, **fields):
        return matching([e for inst in self.instances for e in inst[2]], kind, **fields)


class Presses:
    """Every button press the X server processes, whoever made it, with the
    time it was read (CLOCK_MONOTONIC, as time.monotonic() here)."""

    def __init__(self, recorder, env):
        self.process = subprocess.Popen([recorder], env=env, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "READY":
            stop_process(self.process)
            raise RuntimeError("%s did not start recording" % recorder)
        self.presses = []                         # (time, x, y)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.process.stdout:
            parts = line.split()
            if len(parts) == 6 and parts[0] == "EV" and parts[1] == "4":
                self.presses.append((int(parts[3]) / 1e9, int(parts[4]), int(parts[5])))

    def stop(self):
        stop_process(self.process)


class BoxReader:
    """Reads the text of the program's boxes through the accessibility bus.

    The readings are made by one child process that keeps its connection to
    the bus, each with a time limit: libatspi can deadlock on re-entrant
    D-Bus dispatch, and a stuck reading must not stop the run (the child is
    then ended and a new one started). A reading that does not finish says
    how far it got."""

    LIMIT = 5.0

    def __init__(self):
        probe = subprocess.run([sys.executable, "-c", "import gi; gi.require_version('Atspi', '2.0')"],
                               capture_output=True)
        self.available = probe.returncode == 0
        self.timeouts = 0
        self.last_complaint = None
        self.child = None
        self.steps_file = None

    def _start(self):
        self.steps_file = tempfile.TemporaryFile(mode="w+")
        self.child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--read-boxes"],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.steps_file,
                                      text=True, bufsize=1)

    def close(self):
        if self.child is not None:
            stop_process(self.child)
            self.child = None
            self.steps_file.close()

    def box_texts(self):
        """The label texts of the program's boxes, or None when none could be read."""
        if not self.available:
            return None
        if self.child is None or self.child.poll() is not None:
            self.close()
            self._start()
        begin = time.monotonic()
        self.steps_file.seek(0, os.SEEK_END)
        mark = self.steps_file.tell()
        try:
            self.child.stdin.write("read\n")
            self.child.stdin.flush()
            ready, _, _ = select.select([self.child.stdout], [], [], self.LIMIT)
            answer = self.child.stdout.readline() if ready else ""
        except OSError:
            answer = ""
        if not answer:
            self.timeouts += 1
            self.steps_file.seek(mark)
            log("reading the boxes did not finish in %.1f s; %s"
                % (time.monotonic() - begin, self.steps(self.steps_file.read(), begin)))
            self.close()
            return None
        reading = json.loads(answer)
        texts = [t for t in reading["texts"] if t]
        complaint = reading["error"]
        if not texts and complaint and complaint != self.last_complaint:
            self.last_complaint = complaint
            log("reading the boxes: %s" % complaint[-300:])
        return texts or None

    @staticmethod
    def steps(stderr, begin):
        """How far a reading that did not finish got: each step's moment, from its start."""
        done = ["%s at %.1f s" % (p[1], float(p[2]) - begin)
                for p in (l.split() for l in stderr.splitlines()) if len(p) == 3 and p[0] == "step"]
        return "it got to: " + (", ".join(done) if done else "nothing (the reader had not started)")


def box_labels(a11y, node, depth=0):
    """The texts of the labels in a window, in the tree's order; a call the
    program does not answer raises (a screen reader would be left waiting)."""
    if node is None or depth > 8:
        return []
    found = [node.get_name()] if node.get_role() == a11y.Atspi.Role.LABEL and node.get_name() else []
    for i in range(node.get_child_count()):
        found += box_labels(a11y, node.get_child_at_index(i), depth + 1)
    return found


def read_boxes():
    """Answers each line on standard input with the label texts of every
    window of the program but the main one (a JSON line)."""
    def step(name):
        # The clock is the machine's: the caller tells how far each step got.
        sys.stderr.write("step %s %.3f\n" % (name, time.monotonic()))
        sys.stderr.flush()

    step("started")
    a11y = Accessibility(timeout_ms=2000)   # a call that gets no answer fails instead of waiting
    for _ in sys.stdin:
        step("asked")
        texts, error = [], ""
        try:
            app = a11y.find_app()
            if app is None:
                error = "no application of the program on the bus"
            else:
                step("app")
                app.set_cache_mask(a11y.Atspi.Cache.NONE)
                boxes = [(name, w) for name, w in a11y.windows() if not mw.is_main_caption(name)]
                step("windows")
                for name, window in boxes:
                    texts.append(" ".join(box_labels(a11y, window)))
                    step("labels")
        except Exception as e:    # the program went away, or does not answer
            error = "the program's windows: %s" % e
        print(json.dumps({"texts": texts, "error": error}), flush=True)
    return 0


# ------------------------------------------------------------------ the run

def pipe_bursts(events):
    """The site's pipe events grouped into bursts, and those of them with all 15 pipes lit."""
    pipe_events = sorted((e for e in events if e["kind"].startswith("pipe_")), key=lambda e: e["at"])
    bursts = []
    for e in pipe_events:
        if bursts and e["at"] - bursts[-1][-1]["at"] < 2.0:
            bursts[-1].append(e)
        else:
            bursts.append([e])
    complete = [b for b in bursts if len({e["row"] for e in b if e["kind"] == "pipe_lit"}) == 15]
    return bursts, complete


class Soak:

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

    def held_by_hanging(self, r, a, b):
        """How long the turns that opened a hanging page between a and b held
        the pane: each waits for its page up to PAGE_WAIT, and a tick that
        falls due meanwhile runs once right after it."""
        inside = [v for v in r.ordered if a < v["at"] < b]
        held = 0.0
        for v, after in zip(inside, inside[1:] + [None]):
            if v["page"] in ("fight", "friends") and r.hanging(v["at"]):
                held += min(PAGE_WAIT, (after["at"] if after else b) - v["at"])
        return held

    def missing_ticks(self, r, times, period, since):
        """Ticks of a timer of this period that opened no page: between the
        box being ticked, each page recorded and the end, every period past
        the first and a half is a tick that opened nothing, unless the site
        was not serving meanwhile (each such gap may take the pages of the
        ticks that can fall in it) or turns held the pane on hanging pages
        (the time they waited is not the timer's)."""
        missing = []
        points = [since] + sorted(times) + [r.end]
        for a, b in zip(points, points[1:]):
            span = b - a - self.held_by_hanging(r, a, b)
            lost = int(round(span / period)) - 1 if span > 1.5 * period else 0
            excused = sum(int((min(e, b) - max(s, a)) // period) + 1
                          for s, e in self.site_gaps + self.site_waits if s < b and e > a)
            if lost > excused:
                missing.append((round(a - STARTED, 1), round(b - STARTED, 1), lost - excused))
        return missing

    def check(self):
        """Matches the record against what was due; the rows of the report go to self.rows."""
        self.rows = []
        if not self.on_since or self.arena_fixed_at is None or self.warm_memory is None:
            self.rows = [("setup", "not finished", "-")]
            return False
        r = self.record()
        self.site_waits = self.read_site_waits(r.end)
        self.rows.append(("every activity waiting for the site (s)",
                          ", ".join("%.0f–%.0f" % (s - STARTED, e - STARTED) for s, e in self.site_waits) or "none", "-"))
        for check in (self.check_map_pages, self.check_map_fights, self.check_walker, self.check_pipe_bursts,
                      self.check_pipe_pages, self.check_arena, self.check_arena_inbox, self.check_boxes,
                      self.check_recovery, self.check_hangs, self.check_pointer, self.check_memory):
            check(r)
        return not self.failures

    def read_site_waits(self, end):
        """When the program says every activity waited for the site (its log's
        lines under "strona"), on this run's clock, a second wider at each end
        for the log's stamps; a wait still on at the end lasts to end."""
        self.log_file.flush()
        waits, began = [], None
        with open(self.log_file.name, encoding="utf-8", errors="replace") as f:
            for line in f:
                match = SITE_WAIT_LINE.match(line)
                if not match:
                    continue
                at = time.mktime(time.strptime(match.group(1), "%Y-%m-%d %H:%M:%S")) - STARTED_WALL + STARTED
                if match.group(2).startswith("Strony"):
                    if began is not None:
                        waits.append((began - 1, at + 2))
                    began = None
                elif began is None:
                    began = at
        if began is not None:
            waits.append((began - 1, end))
        return waits

    def record(self):
        """What the site recorded, and when it was not serving or a box was up."""
        end = self.ended or time.monotonic()
        spans = self.box_spans + [(opened, end) for opened, _ in self.open_boxes.values()]
        views = self.site.events("view")
        bursts, complete = pipe_bursts(self.site.events())
        attacks = [e for e in self.site.events("arena_attack") if e["at"] >= self.arena_fixed_at]
        return types.SimpleNamespace(
            end=end, views=views, fights=self.site.events("fight"), lit=self.site.events("pipe_lit"),
            bursts=bursts, complete=complete,
            # The arena's attacks after Edit2 was set right, and how many were due.
            attacks=attacks, arena_due=1 + int((end - self.arena_fixed_at - 5) // 600),
            friends=[v for v in views if v["page"] == "friends"], ordered=sorted(views, key=lambda v: v["at"]),
            site_up=lambda t: not any(b <= t <= e for b, e in self.site_gaps),
            hanging=lambda t: any(b <= t <= e for b, e in self.hangs),
            # Whether the site was down or hanging pages at any time from a to z.
            stopped=lambda a, z: any(b <= z and e >= a for b, e in self.site_gaps + self.hangs),
            box_up=lambda a, z: any(o <= z and c >= a for o, c in spans))

    def check_map_pages(self, r):
        """Map fights: a fight page every 20 s while the box was on and the site up."""
        add = self.rows.append
        fight_views = [v for v in r.views if v["page"] == "fight"]
        add(("map: fight pages opened", len(fight_views),
             "one per %.0f s of the site being up" % MAP_PERIOD))
        for a, b, n in self.missing_ticks(r, [v["at"] for v in fight_views], MAP_PERIOD, self.on_since["map"]):
            self.fail("the map cycle opened no fight page for %d ticks between %.1f s and %.1f s" % (n, a, b))

    @staticmethod
    def page_before(r, v):
        earlier = [o for o in r.ordered if o["at"] < v["at"]]
        return earlier[-1] if earlier else None

    def fight_due(self, r, v):
        """Whether a fight page opened on a quiet pane: the page before it, one
        of the map cycle's or the walker's, had loaded (the cycle clicks only
        then: opened 3 s before or more, on a site serving and not hanging),
        no page replacing it at once, and no box holding the window's input
        back, nor the harness's own typing (a turn waits while keys come, and
        one typed over is skipped: "ktoś pisze"). The map cycle opens its
        page, waits for it and clicks: every fight page that loaded is due
        its fight."""
        # A site restart takes well under a second: look for any overlap
        # with the page's seconds, not at a few moments of them.
        return (self.page_before(r, v) is not None and not r.stopped(v["at"] - 3, v["at"] + 3)
                and not r.box_up(v["at"] - 1, v["at"] + 3)
                and not any(b <= v["at"] + 5 and e >= v["at"] - TYPING_PAUSE for b, e in self.typing))

    def fought(self, r, v):
        """Whether a fight page got its fight before the next page replaced it
        (the turn opens the next page only once its click has reached this
        one), and within the turn's waits of the page, or of the moment the
        harness's own hand on the mouse had rested long enough. On a busy
        machine a page can take seconds to load and to report the click."""
        rested = max([v["at"]] + [t + HANDS_OFF for t in self.hand_moves if v["at"] - HANDS_OFF < t < v["at"] + 3])
        later = [o["at"] for o in r.ordered if o["at"] > v["at"]]
        until = min([rested + PAGE_WAIT + CLICK_WAIT] + [t + 1 for t in later[:1]])
        return any(v["at"] - 1 <= f["at"] <= until and f["location"] == v["location"] for f in r.fights)

    def check_map_fights(self, r):
        """Map fights: the fight button pressed on each fight page that opened on a quiet pane."""
        add = self.rows.append
        fight_views = [v for v in r.views if v["page"] == "fight"]
        due_fights = [v for v in fight_views if self.fight_due(r, v)]
        unclicked = [v for v in due_fights if not self.fought(r, v)]
        # The activities take turns: the click of a map tick after an arena
        # cycle goes to its own fight page, never to the inbox the cycle left.
        after_inbox = [v for v in fight_views if not self.fought(r, v)
                       and (self.page_before(r, v) or {}).get("page") == "inbox"
                       and not r.hanging(v["at"]) and r.site_up(v["at"])]
        if after_inbox:
            self.fail("%d fight pages opened right after the arena's inbox got no fight, e.g. at %.1f s"
                      % (len(after_inbox), after_inbox[0]["at"] - STARTED))
        add(("map: fights recorded", len(r.fights), "-"))
        add(("map: fight pages opened on a quiet pane / of them without a fight", len(due_fights),
             "%d (goal 0)" % len(unclicked)))
        if not due_fights:
            self.fail("no fight page opened on a quiet pane: the map cycle's clicks went unchecked")
        if unclicked:
            self.fail("%d of %d fight pages that opened on a quiet pane got no fight, e.g. at %.1f s"
                      % (len(unclicked), len(due_fights), unclicked[0]["at"] - STARTED))
        bad_fights = [f for f in r.fights if (f["x"], f["y"]) != page(mw.FIGHT_BUTTON)]
        if bad_fights:
            self.fail("fights clicked elsewhere than the fight button: %s" % bad_fights[:3])

    def check_walker(self, r):
        """Friends walker: one page per 20 s, pages 1..FRIENDS_PAGES then 1 again."""
        add = self.rows.append
        add(("walker: friends pages opened", len(r.friends), "one per %.0f s of the site being up" % WALKER_PERIOD))
        for a, b, n in self.missing_ticks(r, [v["at"] for v in r.friends], WALKER_PERIOD, self.on_since["pipes"]):
            self.fail("the walker opened no friends page for %d ticks between %.1f s and %.1f s" % (n, a, b))
        numbers = [v["friends_page"] for v in r.friends]
        if any(n > FRIENDS_PAGES for n in numbers):
            self.fail("the walker went past page %d: %s" % (FRIENDS_PAGES, numbers))

    def check_pipe_bursts(self, r):
        """Pipes: every 10 s, when the pane shows a friends page that has loaded, one burst
        double-clicks all 15 rows and the light button after each."""
        add = self.rows.append
        bursts, complete = r.bursts, r.complete
        add(("pipes: bursts / with all 15 pipes lit", len(bursts), len(complete)))
        add(("pipes: pipe_lit events", len(r.lit), "-"))
        if not bursts:
            self.fail("no pipe was lit")
        # No navigation may take half a burst: every burst lights all 15
        # pipes (a burst the site's going down cut short, or one still on its
        # way when the record was read, excepted).
        cut_by_site = lambda b: any(g0 <= b[0]["at"] + BURST_IN_FLIGHT and g1 >= b[0]["at"]
                                    for g0, g1 in self.site_gaps)
        # A burst lets go of the mouse when a hand moves it, as the harness's
        # does when it ticks a box: the rows after that are not clicked.
        cut_by_hand = lambda b: any(b[0]["at"] - 0.5 <= t <= b[-1]["at"] + 1.5 for t in self.hand_moves)
        incomplete = [b for b in bursts if b not in complete and not cut_by_site(b) and not cut_by_hand(b)
                      and b[0]["at"] < r.end - BURST_IN_FLIGHT]
        if incomplete:
            self.fail("%d of %d pipe bursts did not light all 15 pipes, the first at %.1f s"
                      % (len(incomplete), len(bursts), incomplete[0][0]["at"] - STARTED))

    def check_pipe_pages(self, r):
        """Pipes: every friends page the walker (or the lighting) opened, loaded and
        standing for a lighting period, gets one whole burst before another
        friends page replaces it."""
        add = self.rows.append
        bursts, complete = r.bursts, r.complete
        visits = []
        for v in sorted(r.friends, key=lambda v: v["at"]):
            if visits and visits[-1][0] == v["friends_page"]:
                continue
            if visits:
                visits[-1][2] = v["at"]
            visits.append([v["friends_page"], v["at"], r.end])
        due_visits = [x for x in visits if x[2] - x[1] >= 2 * PIPE_PERIOD
                      and not any(b <= x[2] and e >= x[1] for b, e in self.hangs + self.site_gaps)
                      and not r.box_up(x[1], x[2])
                      and x[1] >= self.on_since["pipes"]]
        unlit = [x for x in due_visits
                 if not any(b in complete and b[0]["friends_page"] == x[0] and x[1] <= b[0]["at"] <= x[2]
                            for b in bursts)]
        due_ticks = len(unlit)
        add(("pipes: friends pages due a whole burst / without one", len(due_visits), due_ticks))
        if due_ticks:
            self.fail("%d friends pages got no whole burst, the first page %d at %.1f s"
                      % (due_ticks, unlit[0][0], unlit[0][1] - STARTED))

    def check_arena(self, r):
        """Arena: after Edit2 was set right, one fight every ten minutes with the typed positions."""
        add = self.rows.append
        chosen = [e for e in self.site.events("arena_choose") if e["at"] >= self.arena_fixed_at]
        attacks, arena_due = r.attacks, r.arena_due
        add(("arena: fights recorded / due", len(attacks), arena_due))
        if len(attacks) < arena_due:
            self.fail("the arena fought %d times, %d were due" % (len(attacks), arena_due))
        stray = [e for e in chosen if (e["x"], e["y"]) != page(ARENA_NAME)]
        # A turn ends only once its clicks have reached the page: no pipe
        # burst's clicks land on the arena's names.
        if stray:
            self.fail("%d arena names were clicked away from the typed name position, e.g. %s at (%d, %d) "
                              "at %.1f s" % (len(stray), stray[0]["opponent"], stray[0]["x"], stray[0]["y"],
                                             stray[0]["at"] - STARTED))
        first_name = ARENA_NAME_OPPONENT
        if not stray and any(e["opponent"] != first_name for e in attacks):
            self.fail("the arena attacked %s, not %s (the player at the typed name position)"
                      % (sorted({e["opponent"] for e in attacks}), first_name))
        if any((e["x"], e["y"]) != page(ARENA_ATTACK) for e in attacks):
            self.fail("arena attack clicked elsewhere: %s" % attacks)

    def check_arena_inbox(self, r):
        """Arena: the inbox opened after each fight, the next page of all (the
        run waits for the attack's click to land, up to CLICK_WAIT, first)."""
        for attack in r.attacks:
            after = [v for v in r.ordered if attack["at"] < v["at"] < attack["at"] + CLICK_WAIT + 1]
            if after and after[0]["page"] == "inbox":
                continue
            # A map or walker tick held during the arena cycle runs right after
            # it and its page replaces the inbox before the inbox is requested.
            replaced = [v for v in after[:1] if v["page"] in ("fight", "friends")]
            if replaced:
                self.fail("the inbox after the arena fight at %.1f s was never requested: a %s page "
                                  "was opened %.2f s after the attack" % (attack["at"] - STARTED,
                                                                          replaced[0]["page"],
                                                                          replaced[0]["at"] - attack["at"]))
            else:
                self.fail("the inbox was not opened after the arena fight at %.1f s" % (attack["at"] - STARTED))

    def check_boxes(self, r):
        """Boxes: never two at once, the error box for "abc", a next-fight notice for each fight due."""
        add = self.rows.append
        arena_due = r.arena_due
        add(("boxes: most at once", self.box_samples_max, "<= 1"))
        for kind, count in sorted(self.boxes.items()):
            add(("boxes seen: %s" % kind, count, "-"))
        add(("boxes: readings of box texts that timed out", self.a11y.timeouts, "-"))
        if self.boxes.get("error", 0) < 1:
            self.fail("no error box for Edit2 \"abc\" was seen")
        if self.boxes.get("arena_notice", 0) < arena_due:
            self.fail("the arena notice came %d times, %d were due" % (self.boxes.get("arena_notice", 0), arena_due))
        others = [k for k in self.boxes if k not in ("error", "arena_notice")]
        if others:
            self.fail("unexpected boxes: %s" % others)

    def check_recovery(self, r):
        """Recovery after each restart: fight pages and friends pages again."""
        add = self.rows.append
        for b, e in self.site_down:
            after = [v for v in r.views if v["at"] > e]
            pages_after = {v["page"] for v in after if v["at"] < e + MAP_PERIOD * 2 + 5}
            add(("after the site came back at %.0f s: pages opened within 45 s" % (e - STARTED),
                 ", ".join(sorted(pages_after)) or "none", "fight, friends"))
            if not {"fight", "friends"} <= pages_after:
                self.fail("after the restart at %.0f s the program opened only %s" % (e - STARTED, pages_after))
            fights_after = [f for f in r.fights if f["at"] > e]
            add(("fights recorded after the restart at %.0f s" % (e - STARTED), len(fights_after), "-"))

    def check_hangs(self, r):
        """Hanging pages: the activities wait for the site, trying a page now
        and then, go on after it, and nothing is pressed while the pane holds one."""
        add = self.rows.append
        for b, e in self.hangs:
            during = [v for v in r.ordered if b < v["at"] < e]
            add(("during hanging pages: pages opened", ", ".join(sorted({v["page"] for v in during})) or "none",
                 "fight or friends"))
            if not any(v["page"] in ("fight", "friends") for v in during):
                self.fail("no page was tried while the pages hung")
            for page in ("fight", "friends"):
                if not [v for v in r.views if v["at"] > e and v["page"] == page]:
                    self.fail("no %s page was opened after the hang ended" % page)
            # While the pane holds a hanging page (from the first one opened,
            # until the hang ends or a page that does not hang opens), no
            # cycle may click. The tick that opens a hanging page clicks
            # first, on the page before.
            quiet, since = [], None
            for v in during:
                if v["page"] in ("fight", "friends") and since is None:
                    since = v["at"] + 0.7
                elif v["page"] not in ("fight", "friends") and since is not None:
                    quiet.append((since, v["at"]))
                    since = None
            if since is not None:
                quiet.append((since, e))
            held = sum(q - p for p, q in quiet)
            clicks = [p for p in self.presses.presses if any(a < p[0] < z for a, z in quiet)]
            add(("presses while the pane held a hanging page (%.0f s of it)" % held, len(clicks), 0))
            if clicks:
                self.fail("%d presses while the pane held a hanging page, the first at %.1f s at %s"
                          % (len(clicks), clicks[0][0] - STARTED, clicks[0][1:]))
            if not any(z - a >= PIPE_PERIOD for a, z in quiet):
                self.fail("the pane never held a hanging page for a pipe tick's period (%s)"
                          % ", ".join("%.1f-%.1f s" % (a - STARTED, z - STARTED) for a, z in quiet))

    def check_pointer(self, r):
        """Pointer: back where the user left it after every cycle (failed as it is sampled)."""
        add = self.rows.append
        add(("pointer: samples / away (mid-cycle) / left away", self.pointer_samples,
             "%d / %d" % (self.pointer_away_samples, len(self.pointer_faults))))

    def check_memory(self, r):
        """Memory, from the end of the warm-up (every activity has run once)."""
        add = self.rows.append
        start, warm, last = self.memory[0], self.memory[self.warm_memory], self.memory[-1]
        growth = (last[1] - warm[1]) / 1024
        minutes = (last[0] - warm[0]) / 60
        allowed = MEMORY_ALLOWANCE_MIB * max(1, math.ceil(minutes / 10))
        add(("memory: UI RSS at the start / after the warm-up (%.0f s) / at the end (MiB)" % (warm[0] - STARTED),
             "%.1f / %.1f / %.1f" % (start[1] / 1024, warm[1] / 1024, last[1] / 1024),
             "growth %.1f MiB over %.1f min, at most %.0f" % (growth, minutes, allowed)))
        add(("memory: UI PSS after the warm-up / at the end (MiB)", "%.1f / %.1f" % (warm[2] / 1024, last[2] / 1024),
             "-"))
        if growth > allowed:
            self.fail("the UI process grew by %.1f MiB in %.1f min after the warm-up (allowed %.0f)"
                      % (growth, minutes, allowed))

    def save_record(self):
        """Everything the run saw, for looking into a failure (REDIV_SOAK_LOGDIR)."""
        logdir = os.environ.get("REDIV_SOAK_LOGDIR")
        if not logdir or not hasattr(self, "site"):
            return
        with open(os.path.join(logdir, "soak-record-%d.json" % os.getpid()), "w") as f:
            json.dump({"started": STARTED, "phases": self.phases, "site_down": self.site_down,
                       "site_gaps": self.site_gaps, "hangs": self.hangs, "events": self.site.events(),
                       "boxes": self.box_texts, "box_spans": self.box_spans,
                       "presses": self.presses.presses if hasattr(self, "presses") else [], "hand_moves": self.hand_moves, "typing": self.typing,
                       "memory": self.memory, "warm_memory": self.warm_memory}, f, indent=0)

    def report(self):
        lines = ["| check | found | due / goal |", "| --- | --- | --- |"]
        for name, found, due in self.rows:
            lines.append("| %s | %s | %s |" % (name, found, due))
        lines.append("")
        lines.append("Phases: " + ", ".join("%s %.0f–%.0f s" % (n, b - STARTED, e - STARTED)
                                            for n, b, e in self.phases))
        if self.notes:
            lines.append("")
            lines.append("Noted:")
            lines += ["- " + n for n in self.notes]
        if self.failures:
            lines.append("")
            lines.append("Failed:")
            lines += ["- " + f for f in self.failures]
        return "\n".join(lines)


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
    if sys.argv[1:] == ["--read-boxes"]:
        sys.exit(read_boxes())
    run_in_dbus_session("soak")
    sys.exit(main())
