"""One run of Rediv Bot on a private X display, against a private practice site.

A Session starts a desktop (an X display of its own, bare or with the window
manager or compositor REDIV_DESKTOP names), the practice site on a free
loopback port and the program with REDIV_GAME_SITE pointing at it, then lets a
test use the program the way a person does: the real pointer and keyboard
through xdotool, the screen read back through the accessibility tree (AT-SPI),
and the practice site's record of what the pages saw.

Each test script runs inside its own D-Bus session (see run_in_dbus_session),
so the program and the test share one accessibility bus and nothing else.
Every process is started here and stopped here, by its PID.
"""

import functools
import os
import re
import runpy
import subprocess
import sys
import tempfile
import time
import types
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))  # main_window_layout
import activities  # noqa: E402
import dbus_session  # noqa: E402
from practice_site import PracticeSite  # noqa: E402
from processes import start_process, stop_process  # noqa: E402
from waiting import wait_for  # noqa: E402
from xdotool import pointer, windows, xdotool  # noqa: E402
from desktops import Desktop  # noqa: E402
from xvfb import Xvfb  # noqa: E402,F401  (for the tests that start a server of their own)
import main_window_layout  # noqa: E402

# The pane's top 8 rows are hidden under the window's top edge.
PAGE_OFFSET_Y = 8

NOTICE_CAPTION = "Rediv Bot"
MAIN_CAPTION_PREFIX = "Rediv Bot - "
START_BUTTON = (864, 496, 75, 25)  # Button1 "Uruchom", client bounds
ACTIVITY_BOXES = {box: main_window_layout.by_name()[box].bounds for box in activities.boxes()}


run_in_dbus_session = functools.partial(dbus_session.run_in_dbus_session, "e2e")


def edit_at(client_x, client_y):
    """The edit box of the main window at a client point, or None."""
    import main_window_layout
    for control in main_window_layout.controls():
        if control.kind == "Edit" and control.parent == "Form1":
            left, top, width, height = control.bounds
            if left <= client_x < left + width and top <= client_y < top + height:
                return control.name
    return None


def load_practice_site(path):
    """The practice site's definitions, for the positions of its click targets."""
    return types.SimpleNamespace(**runpy.run_path(path))


def page_point(client_x, client_y):
    return (client_x, client_y + PAGE_OFFSET_Y)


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

    def find(self, accessible_id, attempts=3):
        """The object with this accessible id (a control's name), or None when
        the program has none. A walk of the tree that fails part way (a call
        that errs, a child that comes back empty while the program is busy)
        is made again, not taken for a missing control."""
        containers = (self.Atspi.Role.FRAME, self.Atspi.Role.PANEL)
        failed = []

        def search(node, depth):
            if depth > 8:
                return None
            if node is None:
                failed.append("an empty child")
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
            except Exception as error:
                failed.append(error)
                return None
            for i in range(count):
                found = search(node.get_child_at_index(i), depth + 1)
                if found is not None:
                    return found
            return None

        if self.app is None:
            return None
        for _ in range(attempts):
            failed.clear()
            found = search(self.app, 0)
            if found is not None or not failed:
                return found
        return None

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

    def text(self, accessible_id):
        """The text an edit box holds."""
        node = self.find(accessible_id)
        if node is None:
            return None
        node.clear_cache()
        return self.Atspi.Text.get_text(node, 0, -1)

    def press(self, accessible_id):
        """Runs the control's own click action, as a screen reader does."""
        node = self.find(accessible_id)
        if node is None or not self.Atspi.Action.do_action(node, 0):
            raise AssertionError("%s could not be pressed" % accessible_id)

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

    def __init__(self, program, site_script, env=None, args=(), site_latency_ms=0):
        self.program_path = program
        self.site_script = site_script
        self.site_latency_ms = site_latency_ms
        self.extra_env = env or {}
        self.args = list(args)
        self.desktop = None
        self.env = None
        self.site = None
        self.program = None
        self.log = None
        self.stdout = None
        self.a11y = None

    # -- life

    def __enter__(self):
        try:
            self.desktop = Desktop()
            self.env = self.desktop.env()
            self.site = PracticeSite(self.site_script, latency_ms=self.site_latency_ms)
            self.log = tempfile.TemporaryFile()
            self.stdout = tempfile.TemporaryFile()
            env = dict(self.env, REDIV_GAME_SITE=self.site.base)
            env.update(self.extra_env)
            self.program = start_process([self.program_path] + self.args, env=env, stdout=self.stdout,
                                         stderr=self.log)
            self.started_at = time.monotonic()
            # For AT-SPI and the tests' own X clients.
            os.environ.update(DISPLAY=self.desktop.display, **self.desktop.extra_env)
            self.a11y = Accessibility()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, exc_type, *exc):
        if exc_type is not None and self.stdout:
            # What the program said of its turns is the first thing to read
            # when a test fails.
            print("--- the program's log (%s):\n%s" % (self.desktop, self.program_output()[-6000:]), file=sys.stderr)
        stop_process(self.program)
        if self.site:
            self.site.stop()
        if self.desktop:
            self.desktop.stop()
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
        return xdotool(self.env, *args)

    def screen_pixels(self, left, top, width, height):
        """The RGB bytes the screen shows in a rectangle of screen pixels."""
        return subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                               "+repage", "rgb:-"], check=True, capture_output=True).stdout

    def visible_windows(self, name_pattern):
        return windows(self.env, name_pattern)

    def pointer(self):
        return pointer(self.env)

    def move_pointer_to_screen(self, x, y):
        self.xdotool("mousemove", x, y)
        wait_for("the pointer at (%d, %d)" % (x, y), lambda: self.pointer() == (x, y), 5)

    def client_origin(self):
        """Where the main window's client area lies on the screen now, as the
        X server has it (a window manager moves and frames the window)."""
        return self.desktop.client_origin(int(self.main_window()))

    def screen_point(self, client_x, client_y):
        left, top = self.client_origin()
        return (left + client_x, top + client_y)

    def move_pointer_to_client(self, x, y):
        self.move_pointer_to_screen(*self.screen_point(x, y))

    def click_client(self, x, y):
        self.move_pointer_to_client(x, y)
        self.xdotool("click", "1")

    def give_keyboard_to_main_window(self):
        """A click into a window gives it the keyboard, where the window
        manager sees the click. weston sees only the input of its own seat,
        not XTest's inside Xwayland: there the harness gives the keyboard to
        the window itself, as the user's click would have."""
        main = self.main_window()
        steady = 0
        deadline = time.monotonic() + 10
        # The compositor may yet hand the keyboard elsewhere (to the window
        # it last activated): it must stay with the main window a moment.
        while steady < 3 and time.monotonic() < deadline:
            if self.keyboard_window() != main:
                self.xdotool("windowfocus", "--sync", main)
                steady = 0
            else:
                steady += 1
            time.sleep(0.15)

    def key(self, *keys):
        self.keyboard_to_main_window()
        self.xdotool("key", "--delay", "60", *keys)

    def type_text(self, text):
        self.keyboard_to_main_window()
        self.xdotool("type", "--delay", "80", text)

    def keyboard_to_main_window(self):
        """Under Wayland the keys typed after a click go to the window the
        click was in (see give_keyboard_to_main_window); a notice takes the
        keyboard itself."""
        if self.desktop.wayland and not self.visible_windows("^%s$" % re.escape(NOTICE_CAPTION)):
            self.give_keyboard_to_main_window()

    def type_into_edit(self, client_x, client_y, text, attempts=3):
        """Clicks into an edit box, selects what it holds and types over it.
        A user who sees the box hold something else (keys typed before the
        desktop gave the window the keyboard went elsewhere) types it again."""
        name = edit_at(client_x, client_y)
        for _ in range(attempts):
            self.click_client(client_x, client_y)
            self.key("ctrl+a")
            self.type_text(text)
            if name is None:
                return
            try:
                wait_for("%s to hold %r" % (name, text), lambda: self.a11y.text(name) == text, 3)
                return
            except AssertionError:
                continue
        raise AssertionError("%s holds %r after %d tries to type %r" % (name, self.a11y.text(name), attempts, text))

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
        try:
            wait_for("the notice box to take the keyboard", lambda: self.keyboard_window() == box, 10)
        except AssertionError:
            if not self.desktop.wayland:
                raise
            # The compositor did not give the new box the keyboard, and it sees
            # no XTest click inside Xwayland that would: the user's click on it.
            self.xdotool("windowfocus", "--sync", box)
        texts = self.a11y.window_texts(NOTICE_CAPTION) if self.a11y.app else []
        self.key("Return")
        wait_for("the notice box to close", lambda: not self.visible_windows(caption), 10, 0.2)
        return texts

    def keyboard_window(self):
        return xdotool(self.env, "getwindowfocus", check=False).strip() or None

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
        """Clicks an activity's check box until it is ticked or clear."""
        left, top, width, height = ACTIVITY_BOXES[box]
        self.click_client(left + 6, top + height // 2)
        wait_for("%s %s" % (box, "ticked" if ticked else "clear"), lambda: self.a11y.checked(box) == ticked, 10)

    def stacked_above(self, upper, lower):
        """Whether the window upper lies above the window lower on the screen."""
        from x_client import XClient
        x = XClient(self.desktop.display)
        try:
            return x.stacked_above(int(upper), int(lower))
        finally:
            x.close()

    def main_window(self):
        return wait_for("the main window", lambda: self.check_running() or self.visible_windows(
            "^%s" % re.escape(MAIN_CAPTION_PREFIX)), 30, 0.2)[0]

    def close_main_window(self):
        """Asks the main window to close, as its close box does, and waits for the program's exit code."""
        from x_client import XClient
        window = int(self.main_window())
        x = XClient(self.desktop.display)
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
