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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import dbus_session  # noqa: E402
import hand  # noqa: E402
import main_window as mw  # noqa: E402
from accessibility import Accessibility  # noqa: E402
from practice_site import PracticeSite  # noqa: E402
from processes import start_process, stop_process  # noqa: E402
from waiting import wait_for  # noqa: E402
from xdotool import pointer, windows, xdotool  # noqa: E402
from desktops import Desktop  # noqa: E402
from xvfb import Xvfb  # noqa: E402,F401  (for the tests that start a server of their own)

NOTICE_CAPTION = mw.NOTICE_CAPTION
page_point = mw.page_point

run_in_dbus_session = functools.partial(dbus_session.run_in_dbus_session, "e2e")


def load_practice_site(path):
    """The practice site's definitions, for the positions of its click targets."""
    return types.SimpleNamespace(**runpy.run_path(path))


class Session:
    """The program running on its own display and site; use as a context manager."""

    def __init__(self, program, site_script, env=None, args=(), site_latency_ms=0, site_login=True, native=False):
        """native: the program a native Wayland client of the desktop's
        compositor (no DISPLAY in its environment); the harness's own X
        clients still use the desktop's Xwayland (env)."""
        self.native = native
        self.program_path = program
        self.site_script = site_script
        self.site_latency_ms = site_latency_ms
        self.site_login = site_login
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
            self.site = PracticeSite(self.site_script, latency_ms=self.site_latency_ms, login=self.site_login)
            self.log = tempfile.TemporaryFile()
            self.stdout = tempfile.TemporaryFile()
            env = dict(self.desktop.native_env() if self.native else self.env, REDIV_GAME_SITE=self.site.base)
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

    def move_hand_to(self, x, y):
        """Moves the pointer as the user's hand does (see hand.py)."""
        hand.move(self.env, x, y)

    def move_pointer_to_screen(self, x, y):
        self.move_hand_to(x, y)
        wait_for("the pointer at (%d, %d)" % (x, y), lambda: self.pointer() == (x, y), 5)

    def placed(self):
        """The main window where the X server has it now (a window manager
        moves and frames the window)."""
        return mw.on_x(self.env, self.main_window())

    def outer_corner(self):
        """The main window's outer corner (its frame's, under a window
        manager) as the X server and the window manager have it."""
        return mw.outer_corner(self.env, self.main_window())

    def check_place(self, test):
        """The main window where the README's table of desktops says it is on
        this desktop: at its outer corner's point, or, where the desktop
        places windows itself, with its client area on the screen."""
        promised = self.desktop.promised_corner()
        if promised is not None:
            test.assertEqual(self.outer_corner(), promised, "the main window's outer corner on %s" % self.desktop)
            return
        left, top = self.placed().origin
        width, height = self.desktop.screen_size()
        test.assertTrue(0 <= left and 0 <= top and left + mw.CLIENT_SIZE[0] <= width
                        and top + mw.CLIENT_SIZE[1] <= height,
                        "the client area at (%d, %d) runs off the %dx%d screen" % (left, top, width, height))

    def again(self, what, tried):
        """Whether to press or type again after an attempt that did not take:
        only on a desktop that can lose a user's first press or key (and
        then printed with its reason); elsewhere the attempt was the test."""
        why = self.desktop.first_input_lost
        if why is None:
            return False
        print("%s (try %d); again, as on %s: %s" % (what, tried, self.desktop.name, why), flush=True)
        return True

    def screen_point(self, client_x, client_y):
        return self.placed().screen_point(client_x, client_y)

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
        On a desktop that can lose the first keys (see again()), a user who
        sees the box hold something else types it again."""
        name = mw.edit_at(client_x, client_y)
        for tried in range(1, attempts + 1):
            self.click_client(client_x, client_y)
            self.key("ctrl+a")
            self.type_text(text)
            if name is None:
                return
            try:
                wait_for("%s to hold %r" % (name, text), lambda: self.a11y.text(name) == text, 3)
                return
            except AssertionError:
                if tried == attempts or not self.again("%s holds %r, not %r" % (name, self.a11y.text(name), text),
                                                       tried):
                    break
        raise AssertionError("%s holds %r after %d tries to type %r" % (name, self.a11y.text(name), tried, text))

    # -- the program's windows

    def wait_for_app(self):
        wait_for("the program on the accessibility bus", lambda: self.a11y.find_app(), 60, 0.3)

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
                 lambda: self.check_running() or self.visible_windows("^%s" % re.escape(mw.CAPTION_PREFIX)),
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
        page, as a user does before leaving the program to its work. On a
        desktop that can lose the first press (see again()), a user whose
        press brought up nothing presses again."""
        caption = "^%s$" % re.escape(NOTICE_CAPTION)
        for tried in range(1, 4):
            self.click_client(*mw.center("Button1"))
            try:
                wait_for("the notice of Uruchom", lambda: self.check_running() or self.visible_windows(caption), 15, 0.2)
                break
            except AssertionError:
                if tried == 3 or not self.again("the press on Uruchom brought up nothing", tried):
                    raise
        self.answer_notice()
        wait_for("the start page", lambda: self.site.views("start"), 30, 0.3)

    def start_to_the_start_page(self):
        """start(), then open_start_page(): the program as a user leaves it to its work."""
        self.start()
        self.open_start_page()

    def log_in_by_hand(self, name="Gracz", after_seq=0, attempts=None, key_every=None, chance=None):
        """Logs in on the practice site's form in the browser pane as a player
        does: the pointer onto the name field and a click, the name typed
        through X, a click on the form's button. The pane shows the start
        page (after Uruchom) or the login page the site sent a game page to
        (a view of either after the record's entry after_seq). Waits for the
        site's record of the login and the view of the page it sends back
        to, and returns the login's entry.
        attempts: how often to begin again when the page did not take the
        press on its name field or no login came of the form; by default
        only where a desktop can lose a first press or key (see again()).
        Each retry is printed.
        key_every: (least, most) seconds between two keys, drawn from chance,
        for a person's pace: the pointer comes to the field first and rests
        a moment before the click, as a hand does, and the login must come
        of the form at the first attempt (a desktop that loses the press on
        the field may still have it pressed again)."""
        defs = load_practice_site(self.site_script)
        field, button = defs.LOGIN_NAME_FIELD.client_centre, defs.LOGIN_BUTTON.client_centre
        attempts = attempts or (1 if self.desktop.first_input_lost is None else 3)
        shown = wait_for("the start or login page in the pane", lambda: [
            v for v in self.site.views() if v["page"] in ("start", "login") and v["seq"] > after_seq], 60, 0.3)[-1]
        for attempt in range(attempts):
            last = attempt + 1 == attempts
            # A window manager gives the window clicked in the keyboard; the
            # bare server gives it to none, and a compositor sees no click of
            # XTest's, and the next-fight notice keeps the keyboard once it
            # has it: there the harness does as the click would, before it,
            # so that the name follows the click at once (the turns that
            # click wait only two seconds after the pointer last moved).
            if self.keyboard_window() != self.main_window():
                self.give_keyboard_to_main_window()
            if key_every:
                self.rest_hand_on(field)
            since = self.site.last_seq()
            self.click_client(*field)
            try:
                wait_for("the name field to take the press", lambda: [
                    p for p in self.site.presses(since) if p["page"] in ("start", "login")
                    and (p["x"], p["y"]) == page_point(*field)], 10, 0.2)
            except AssertionError:
                if last:
                    raise
                print("the %s page did not take the press on its name field (%s); pressing again"
                      % (shown["page"], self._record_since(since)), flush=True)
                continue
            if key_every:
                self.keyboard_to_main_window()
                for key in name:
                    time.sleep(chance.uniform(*key_every))
                    self.xdotool("type", "--delay", "0", key)
                time.sleep(chance.uniform(*key_every))
            else:
                self.type_text(name)
            self.click_client(*button)
            try:
                login = wait_for("the site's record of the login", lambda: [
                    e for e in self.site.events("login") if e["seq"] > since], 15, 0.3)[-1]
            except AssertionError:
                if last or key_every:
                    raise
                # The program's next turn can open its page (the login page
                # again) while the player types: the name typed is gone.
                print("no login came of the form (%s); logging in again" % self._record_since(since), flush=True)
                continue
            if login["user"] != name:
                raise AssertionError("logged in as %r, not %r: typed keys went astray" % (login["user"], name))
            wait_for("the page the login sends back to (%s)" % login["return_to"], lambda: [
                v for v in self.site.views() if v["seq"] > login["seq"] and v["path"] == login["return_to"]], 30, 0.3)
            return login

    def rest_hand_on(self, client):
        """The hand comes to a point of the pane and stays on the mouse (it
        moves it a pixel now and then, as a hand does), so that the program
        opens no page meanwhile, until a page asked for before it came (a
        try of the activities' wait: the game page and the login page it is
        sent to) has come, however slow the machine: no page for 1.5 s."""
        came = self.site.now()
        x, y = self.screen_point(*client)
        for step in range(240):
            self.move_pointer_to_screen(x + step % 2, y)
            time.sleep(0.5)
            views = [v for v in self.site.views() if v["time"] > came - 1]
            if self.site.now() - max([came] + [v["time"] for v in views]) > 1.5:
                return
        raise AssertionError("the pane kept loading pages while the hand rested on it")

    def _record_since(self, seq):
        """The record after an entry, short: each entry's time, kind, page and point."""
        return ", ".join("%.1f %s %s%s" % (e["time"], e["kind"], e["page"],
                                           " (%d, %d)" % (e["x"], e["y"]) if "x" in e else "")
                         for e in self.site.events() if e["seq"] > seq and e["kind"] != "release")

    def login_points(self):
        """The page points of the login form's name field and button, where
        the player logging in presses."""
        defs = load_practice_site(self.site_script)
        return {page_point(*defs.LOGIN_NAME_FIELD.client_centre), page_point(*defs.LOGIN_BUTTON.client_centre)}

    def program_presses(self, since_seq=0):
        """The presses after an entry of the record but the player's own on
        the login form (log_in_by_hand)."""
        own = self.login_points()
        return [p for p in self.site.presses(since_seq)
                if not (p["page"] in ("start", "login") and (p["x"], p["y"]) in own)]

    def type_arena_positions(self, name, attack):
        """Types the client points of the opponent's name and of the attack
        button into Edit2-Edit5, as the arena's settings take them."""
        for edit, value in zip(("Edit2", "Edit3", "Edit4", "Edit5"), (*name, *attack)):
            self.type_into_edit(*mw.center(edit), str(value))

    def set_activity(self, box, ticked):
        """Clicks an activity's check box (CheckBox1-3) once, and waits for it to be ticked or clear."""
        self.click_client(*mw.box_point(box))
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
            "^%s" % re.escape(mw.CAPTION_PREFIX)), 30, 0.2)[0]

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
