"""One run of Rediv Bot on a private X display, against a private practice site.

A Session starts Xvfb (on a display of its own), the practice site on a free
loopback port and the program with REDIV_GAME_SITE pointing at it, then lets a
test use the program the way a person does: the real pointer and keyboard
through xdotool, the screen read back through the accessibility tree (AT-SPI),
and the practice site's record of what the pages saw.

Each test script runs inside its own D-Bus session (see run_in_dbus_session),
so the program and the test share one accessibility bus and nothing else.
Every process is started here and stopped here, by its PID.
"""

import atexit
import ctypes
import json
import os
import random
import re
import runpy
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import types
import urllib.request
import warnings

# Where the main window's client area lies on a desktop without a window
# manager: the window's own position.
CLIENT_ORIGIN = (31, 177)
SCREEN_SIZE = (1280, 1024)
# The pane's top 8 rows are hidden under the window's top edge.
PAGE_OFFSET_Y = 8

NOTICE_CAPTION = "Rediv Bot"
MAIN_CAPTION_PREFIX = "Rediv Bot - "
START_BUTTON = (864, 496, 75, 25)  # Button1 "Uruchom", client bounds
ACTIVITY_BOXES = {"CheckBox1": (864, 136, 249, 17), "CheckBox2": (864, 219, 113, 17),
                  "CheckBox3": (864, 416, 145, 17)}  # arena, map fights, pipes


def run_in_dbus_session():
    """Re-runs this script inside a fresh D-Bus session bus, once.

    The session gets a runtime directory of its own too: the accessibility
    bus puts its socket there, and two sessions sharing one would talk to
    each other's programs.
    """
    runtime_dir = os.environ.get("REDIV_E2E_RUNTIME_DIR")
    if runtime_dir:
        atexit.register(shutil.rmtree, runtime_dir, True)
        # Stopped from outside (a test timeout): still clean up.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
        return
    runtime_dir = tempfile.mkdtemp(prefix="rediv-e2e-")
    env = dict(os.environ, REDIV_E2E_RUNTIME_DIR=runtime_dir, XDG_RUNTIME_DIR=runtime_dir)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv, env)


def _die_with_test():
    """In a child before exec: end when the test process ends, however it ends."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start_process(args, **kwargs):
    """A child process that cannot outlive the test."""
    return subprocess.Popen(args, preexec_fn=_die_with_test, **kwargs)


def load_practice_site(path):
    """The practice site's definitions, for the positions of its click targets."""
    return types.SimpleNamespace(**runpy.run_path(path))


def wait_for(what, check, timeout, interval=0.1):
    """Polls check() until it returns something true; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for %s after %.0f s" % (what, timeout))
        time.sleep(interval)


def screen_point(client_x, client_y):
    return (CLIENT_ORIGIN[0] + client_x, CLIENT_ORIGIN[1] + client_y)


def page_point(client_x, client_y):
    return (client_x, client_y + PAGE_OFFSET_Y)


class Xvfb:
    """An X server of our own on a display number nobody else uses."""

    def __init__(self, extra_args=()):
        self.process = None
        self.display = None
        candidates = list(range(50, 100))
        random.shuffle(candidates)
        for number in candidates:
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            if self._start(number, extra_args):
                return
        raise RuntimeError("no free X display between :50 and :99")

    def _start(self, number, extra_args):
        ready_read, ready_write = os.pipe()
        size = "%dx%dx24" % SCREEN_SIZE
        process = start_process(
            ["Xvfb", ":%d" % number, "-screen", "0", size, "-nolisten", "tcp", "-displayfd", str(ready_write)]
            + list(extra_args),
            pass_fds=(ready_write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(ready_write)
        with os.fdopen(ready_read, "rb") as ready:
            answer = ready.readline()  # the display number once it listens; empty if it died
        if answer.strip() != str(number).encode():
            process.kill()
            process.wait()
            return False
        self.process = process
        self.display = ":%d" % number
        return True

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.process = None


class PracticeSite:
    def __init__(self, script, args=()):
        self.started = time.monotonic()
        self.process = start_process([sys.executable, script, "--port", "0"] + list(args), stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.base = self.process.stdout.readline().strip()
        # The record's times count from the site's start, on the same
        # monotonic clock as ours; it started a moment before it said so.
        self.started_at = time.monotonic()
        if not self.base.startswith("http://127.0.0.1:"):
            self.stop()
            raise RuntimeError("the practice site did not start (said %r)" % self.base)

    def now(self):
        """The present moment on the record's clock."""
        return time.monotonic() - self.started_at

    def events(self, kind=None, **fields):
        with urllib.request.urlopen(self.base + "/__record", timeout=10) as reply:
            events = json.load(reply)["events"]
        return [e for e in events
                if (kind is None or e["kind"] == kind) and all(e.get(k) == v for k, v in fields.items())]

    def time(self):
        """The site's clock now (its record's "time"), a little ahead at most:
        it starts with the site's process."""
        return time.monotonic() - self.started

    def views(self, page=None):
        return [e for e in self.events("view") if page is None or e["page"] == page]

    def presses(self, since_seq=0):
        """Every press of the mouse button that reached a page, after an entry of the record."""
        return [e for e in self.events("press") if e["seq"] > since_seq]

    def last_seq(self):
        events = self.events()
        return events[-1]["seq"] if events else 0

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.process.stdout.close()
            self.process = None


class Accessibility:
    """Reads the program's windows the way a screen reader does."""

    def __init__(self):
        warnings.filterwarnings("ignore", category=ImportWarning)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        Atspi.init()
        # Bounded calls: with libatspi's default allowance for a starting
        # program, a call made while the program starts up can wait forever.
        Atspi.set_timeout(5000, 5000)
        self.app = None

    def find_app(self, name):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                self.app = app
                return app
        return None

    def find(self, accessible_id):
        """The object with this accessible id (a control's name), or None."""
        containers = (self.Atspi.Role.FRAME, self.Atspi.Role.PANEL)

        def search(node, depth):
            if node is None or depth > 8:
                return None
            try:
                own_id = node.get_accessible_id()
                if own_id == accessible_id:
                    return node
                # Look inside windows and panels only: a control's insides (a
                # combo box's list, the web page in the pane) are not ours.
                if own_id and node.get_role() not in containers:
                    return None
                count = node.get_child_count()
            except Exception:
                return None
            for i in range(count):
                found = search(node.get_child_at_index(i), depth + 1)
                if found is not None:
                    return found
            return None
        return search(self.app, 0) if self.app is not None else None

    def name(self, accessible_id):
        node = self.find(accessible_id)
        if node is None:
            return None
        node.clear_cache()  # labels change many times a second: read afresh
        return node.get_name()

    def window_texts(self, caption):
        """The texts of the labels in the program's window with this caption."""
        texts = []

        def collect(node, depth):
            if node is None or depth > 6:
                return
            if node.get_role() == self.Atspi.Role.LABEL:
                texts.append(node.get_name())
            for i in range(node.get_child_count()):
                collect(node.get_child_at_index(i), depth + 1)

        for i in range(self.app.get_child_count()):
            window = self.app.get_child_at_index(i)
            if window is not None and window.get_name() == caption:
                collect(window, 0)
        return texts

    def entry_text(self, accessible_id):
        """The text in the entry of a combo box (its own name follows only
        the item chosen from the list)."""
        node = self.find(accessible_id)
        if node is None:
            return None
        entries = (self.Atspi.Role.TEXT, self.Atspi.Role.ENTRY)
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None and child.get_role() in entries:
                child.clear_cache()
                return self.Atspi.Text.get_text(child, 0, -1)
        return None

    def checked(self, accessible_id):
        node = self.find(accessible_id)
        node.clear_cache()
        return node.get_state_set().contains(self.Atspi.StateType.CHECKED)

    def has_focus_within(self, node, depth=3):
        """Whether the node or a part of it (an entry inside a combo box, the
        text inside a memo's frame) has the keyboard focus."""
        try:
            node.clear_cache()
            if node.get_state_set().contains(self.Atspi.StateType.FOCUSED):
                return True
            if depth == 0 or node.get_role() == self.Atspi.Role.TABLE:
                return False
            return any(self.has_focus_within(node.get_child_at_index(i), depth - 1)
                       for i in range(node.get_child_count()))
        except Exception:
            return False

    def extents(self, accessible_id):
        node = self.find(accessible_id)
        if node is None:
            return None
        box = node.get_extents(self.Atspi.CoordType.SCREEN)
        return (box.x, box.y, box.width, box.height)


class Session:
    """The program running on its own display and site; use as a context manager."""

    def __init__(self, program, site_script, env=None, args=(), site_args=()):
        self.program_path = program
        self.site_script = site_script
        self.site_args = list(site_args)
        self.extra_env = env or {}
        self.args = list(args)
        self.xvfb = None
        self.site = None
        self.program = None
        self.log = None
        self.stdout = None
        self.a11y = None

    # -- life

    def __enter__(self):
        try:
            self.xvfb = Xvfb()
            self.site = PracticeSite(self.site_script, self.site_args)
            self.log = tempfile.TemporaryFile()
            self.stdout = tempfile.TemporaryFile()
            env = dict(os.environ, DISPLAY=self.xvfb.display, REDIV_GAME_SITE=self.site.base)
            env.update(self.extra_env)
            env.pop("WAYLAND_DISPLAY", None)
            self.program = start_process([self.program_path] + self.args, env=env, stdout=self.stdout,
                                         stderr=self.log)
            self.started_at = time.monotonic()
            os.environ["DISPLAY"] = self.xvfb.display  # for xdotool and AT-SPI
            self.a11y = Accessibility()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.program and self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        if self.site:
            self.site.stop()
        if self.xvfb:
            self.xvfb.stop()
        for f in (self.log, self.stdout):
            if f:
                f.close()
        self.log = self.stdout = None
        return False

    def program_output(self):
        """What the program wrote: standard error, then standard output."""
        return self.program_stderr() + self.program_stdout()

    def program_stderr(self):
        return self._read(self.log)

    def program_stdout(self):
        return self._read(self.stdout)

    @staticmethod
    def _read(f):
        # pread leaves the file offset, which the running program writes at, alone.
        if not f:
            return ""
        return os.pread(f.fileno(), os.fstat(f.fileno()).st_size, 0).decode("utf-8", "replace")

    # -- the desktop

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], check=True, capture_output=True,
                              text=True).stdout

    def screen_pixels(self, left, top, width, height):
        """The RGB bytes the screen shows in a rectangle of screen pixels."""
        return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                               "+repage", "rgb:-"], check=True, capture_output=True).stdout

    def visible_windows(self, name_pattern):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                                capture_output=True, text=True)
        return result.stdout.split()

    def pointer(self):
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split())
        return (int(values["X"]), int(values["Y"]))

    def move_pointer_to_screen(self, x, y):
        self.xdotool("mousemove", x, y)
        wait_for("the pointer at (%d, %d)" % (x, y), lambda: self.pointer() == (x, y), 5)

    def move_pointer_to_client(self, x, y):
        self.move_pointer_to_screen(*screen_point(x, y))

    def click_client(self, x, y):
        self.move_pointer_to_client(x, y)
        self.xdotool("click", "1")

    def key(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def type_text(self, text):
        self.xdotool("type", "--delay", "80", text)

    def type_into_edit(self, client_x, client_y, text):
        """Clicks into an edit box, selects what it holds and types over it."""
        self.click_client(client_x, client_y)
        self.key("ctrl+a")
        self.type_text(text)

    # -- the program's windows

    def wait_for_app(self):
        wait_for("the program on the accessibility bus", lambda: self.a11y.find_app("rediv-bot"), 60, 0.3)

    def answer_notice(self, timeout=60):
        """Waits for the notice box to come up with the keyboard, and presses
        Enter on it, as its user would. Returns the texts it showed."""
        caption = "^%s$" % re.escape(NOTICE_CAPTION)

        def notice():
            self.check_running()
            return self.visible_windows(caption)
        box = wait_for("a notice box", notice, timeout, 0.2)[0]
        wait_for("the notice box to take the keyboard", lambda: self.keyboard_window() == box, 10)
        texts = self.a11y.window_texts(NOTICE_CAPTION) if self.a11y.app else []
        self.key("Return")
        wait_for("the notice box to close", lambda: not self.visible_windows(caption), 10, 0.2)
        return texts

    def keyboard_window(self):
        result = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True)
        return result.stdout.strip() or None

    def wait_for_main_window(self):
        wait_for("the main window",
                 lambda: self.check_running() or self.visible_windows("^%s" % re.escape(MAIN_CAPTION_PREFIX)),
                 30, 0.2)

    def start(self):
        """The program up and its welcome notice answered; returns the
        notice's texts."""
        self.wait_for_app()
        welcome = self.answer_notice()
        self.wait_for_main_window()
        return welcome

    def open_start_page(self):
        """Presses "Uruchom", answers its notice and waits for the game's start
        page, as a user does before leaving the program to its work."""
        left, top, width, height = START_BUTTON
        self.click_client(left + width // 2, top + height // 2)
        self.answer_notice()
        wait_for("the start page", lambda: self.site.views("start"), 30, 0.3)

    def set_activity(self, box, ticked):
        """Clicks an activity's check box (CheckBox1-3) until it is ticked or clear."""
        left, top, width, height = ACTIVITY_BOXES[box]
        self.click_client(left + 6, top + height // 2)
        wait_for("%s %s" % (box, "ticked" if ticked else "clear"), lambda: self.a11y.checked(box) == ticked, 10)

    def close_main_window(self):
        """Asks the main window to close, as its close box does, and waits for the program's exit code."""
        from x_client import XClient
        window = int(self.visible_windows("^%s" % re.escape(MAIN_CAPTION_PREFIX))[0])
        x = XClient(self.xvfb.display)
        try:
            x.close_window(window)
        finally:
            x.close()
        return self.program.wait(timeout=60)

    def running_for(self):
        return time.monotonic() - self.started_at

    def wait_until_running_for(self, seconds):
        """Waits until the program has run that long (its timers started with it)."""
        time.sleep(max(0.0, self.started_at + seconds - time.monotonic()))

    def check_running(self):
        if self.program.poll() is not None:
            raise AssertionError("the program ended (code %s):\n%s" % (self.program.returncode,
                                                                      self.program_output()))
        return None
