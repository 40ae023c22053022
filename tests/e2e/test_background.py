"""Clicks in the background (--background-clicks): the three activities run
with another program's window over the whole pane, while the user moves the
pointer about off the pane every few seconds. Over REDIV_E2E_BACKGROUND_S
seconds (100 unless set):
- at least 90 % of the map fights due land, and at least 80 % of the
  friends pages the walker opens get a whole burst of fifteen lit rows;
- the arena attacks;
- the clicks the run log counts are the clicks the site recorded, and the
  log has no miss;
- a watcher reading the pointer at least 100 times a second sees it only
  where the user put it, the X server records no WarpPointer and no XTest
  input request from the program, and no button press or release at all;
- the welcome notice says what the user may do meanwhile, and the main
  window is an ordinary one: the covering window lies above it.
Then the fights go on landing with the main window minimised (where a
window manager can minimise it), and on the bare server under a screen
locker (i3lock) and with the X screen saver forced on.

With REDIV_E2E_NATIVE_WAYLAND=1 (mutter-wayland, weston) the program runs
as a native Wayland client instead: no DISPLAY in its environment, the
compositor's socket in WAYLAND_DISPLAY. No X input reaches it there: the
harness sets it up through the accessibility bus, as a screen reader's user
would, on a site that asks for no login; the cover is a fullscreen window
kept above, and the user moves the pointer over it (seat_pointer.py).
The same counts hold."""

import ctypes
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

import rediv_session as rs
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)
import activities  # noqa: E402
from processes import start_process, stop_process  # noqa: E402
from pointer_watcher import PointerWatcher  # noqa: E402
from xdotool import xdotool  # noqa: E402
from seat_pointer import SeatPointer  # noqa: E402
from cover_window import COLOUR as COVER_COLOUR  # noqa: E402

PROGRAM, SITE = sys.argv[1], sys.argv[2]
ARENA_BOX = activities.box("arena")
MAP_BOX = activities.box("mapa")
PIPES_BOX = activities.box("fajki")
HANDS_OFF = os.environ.get("REDIV_HANDS_OFF", "")
OBSERVED_S = int(os.environ.get("REDIV_E2E_BACKGROUND_S", 100))
USER_SPOTS = [(1240, 60), (1240, 980), (120, 990)]   # screen points off the main window
USER_MOVE_S = 3
COVER = (820, 630)                   # the covering window's size
FIGHT_PERIOD_S = activities.period_s("mapa")
WALKER_PERIOD_S = activities.period_s("znajomi")
FIGHT_BUTTON, ROWS, LIGHT_BUTTON = mw.FIGHT_BUTTON, mw.PIPE_ROWS, mw.LIGHT_BUTTON
PIPE_KINDS = ("pipe_open", "pipe_lit", "pipe_closed")
NATIVE = os.environ.get("REDIV_E2E_NATIVE_WAYLAND") == "1"
COVER_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cover_window.py")
CLICKED = []                          # client points the activities click


def logged_clicks(stdout, activity):
    """The clicks the run log's lines of an activity count, and its misses."""
    lines = activities.log_lines(stdout, who=activity)
    return sum(line.clicks or 0 for line in lines), sum(line.missed for line in lines)


def cover_the_pane(session, clicked, title="rediv-cover"):
    """Another program's window over the whole pane of the session's
    program, raised above its main window, as its user would leave it:
    (process, window)."""
    left, top = session.screen_point(0, 0)
    # Short of the pane's right edge, so that its frame leaves the side
    # panel's boxes free; over every point the activities click.
    process = rs.start_process(["xmessage", "-title", title, "-geometry",
                                "%dx%d+%d+%d" % (COVER[0], COVER[1], left, top), "cover"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = rs.wait_for("the covering window", lambda: rs.windows(session.env, "^%s$" % re.escape(title)), 10)[0]
    # A compositor may place it elsewhere at first.
    session.xdotool("windowmove", window, left, top)

    def over_every_point():
        x, y = mw.on_x(session.env, window).screen_point(0, 0)
        return all(x <= sx < x + COVER[0] and y <= sy < y + COVER[1]
                   for sx, sy in (session.screen_point(*p) for p in clicked))
    rs.wait_for("the covering window over every point the activities click", over_every_point, 10, 0.2)
    raise_cover(session, window)
    return process, window


def raise_cover(session, window):
    xdotool(session.env, "windowactivate", window, check=False)
    session.xdotool("windowraise", window)
    rs.wait_for("the covering window above the main window",
                lambda: session.stacked_above(window, session.main_window()), 10, 0.2)


class BackgroundChecks(unittest.TestCase):
    """What both ways of running the program must show of a run."""

    def check_pointer(self, report, own_client=True):
        """own_client: the watched client is the program's, whose XTest and
        WarpPointer requests are counted (a native Wayland client has none
        to watch)."""
        rate = report["samples"] / report["seconds"]
        print("pointer samples: %d in %.1f s (%.0f a second); seen at %s; FakeInput %d, WarpPointer %d, "
              "pointer events %d" % (report["samples"], report["seconds"], rate, sorted(report["at"]),
                                     report["fake_input"], report["warp"], len(report["events"])), flush=True)
        self.assertGreaterEqual(rate, 100)
        self.assertEqual(set(report["at"]) - set(USER_SPOTS), set(), "the pointer stood where the user never put it")
        if own_client:
            self.assertEqual(report["fake_input"], 0, "XTest input requests from the program")
            self.assertEqual(report["warp"], 0, "WarpPointer requests from the program")
        buttons = [e for e in report["events"] if e[0] != 6]
        self.assertEqual(buttons, [], "button events while nobody pressed a button")
        moves = {(x, y) for kind, x, y in report["events"] if kind == 6}
        self.assertEqual(moves - set(USER_SPOTS), set(), "pointer motion the user did not make")

    def check_fights(self, events, map_ticked, end):
        due = math.floor((end - map_ticked - 5) / FIGHT_PERIOD_S)
        fights = [e for e in events if e["kind"] == "fight" and e["time"] >= map_ticked and e["time"] < end]
        print("fights: %d of %d due" % (len(fights), due), flush=True)
        self.assertGreaterEqual(len(fights), math.ceil(0.9 * due), "%d of %d due fights" % (len(fights), due))
        self.assertTrue(all((f["x"], f["y"]) == rs.page_point(*FIGHT_BUTTON) for f in fights), fights)

    def check_bursts(self, events, end, observed_s=OBSERVED_S):
        """Each friends page the walker showed long enough, with a whole burst
        (rows 1 to 15 lit in order) while it was shown."""
        spans = []
        for view in (e for e in events if e["kind"] == "view" and e["page"] == "friends"):
            if not spans or spans[-1]["page"] != view["friends_page"]:
                spans.append({"page": view["friends_page"], "from": view["time"]})
        for later, span in zip(spans[1:], spans):
            span["to"] = later["from"]
        if spans:
            spans[-1]["to"] = end
        spans = [s for s in spans if s["to"] - s["from"] >= WALKER_PERIOD_S - 5]
        self.assertGreaterEqual(len(spans), observed_s // WALKER_PERIOD_S - 2, "the walker opened too few pages")
        whole = 0
        for span in spans:
            lit = sorted((e for e in events if e["kind"] == "pipe_lit" and e["friends_page"] == span["page"]
                          and span["from"] <= e["time"] < span["to"]), key=lambda e: e["seq"])
            run = 0
            for e in lit:
                run = run + 1 if e["row"] == run + 1 else (1 if e["row"] == 1 else 0)
                if run == 15:
                    whole += 1
                    break
        print("friends pages lit whole: %d of %d" % (whole, len(spans)), flush=True)
        self.assertGreaterEqual(whole, math.ceil(0.8 * len(spans)), "%d of %d pages lit whole" % (whole, len(spans)))

    def check_log_against_the_site(self, stdout, events):
        def count(*kinds):
            return sum(1 for e in events if e["kind"] in kinds)
        site = {"mapa": count("fight"), "fajki": count(*PIPE_KINDS), "arena": count("arena_choose", "arena_attack")}
        logged = {name: logged_clicks(stdout, name) for name in site}
        print("clicks logged / recorded by the site: %s" % ", ".join(
            "%s %d/%d" % (name, logged[name][0], site[name]) for name in site), flush=True)
        for name in site:
            self.assertEqual(logged[name], (site[name], 0), "%s: the log's clicks and misses, and the site's" % name)
        self.assertNotIn("Chybione", stdout)


def stop_the_activities(session, sessions=None):
    """Clears the three boxes and waits for the turn under way to end: the
    site's record and the log (of every one of sessions, by default the one)
    stand still for a while, so that no report of the page's is still on its
    way to the site when the log is held against it."""
    a11y = session.a11y
    for box in (ARENA_BOX, MAP_BOX, PIPES_BOX):
        a11y.press(box)
        rs.wait_for("%s clear" % box, lambda: not a11y.checked(box), 10)
    sessions = sessions or [session]
    state = []
    def still():
        state.append((session.site.last_seq(),) + tuple(len(s.program_stdout()) for s in sessions))
        return len(state) > 10 and len(set(state[-10:])) == 1
    rs.wait_for("the site and the log to stand still", still, 60, 0.5)


@unittest.skipIf(NATIVE, "the program runs as a native Wayland client (REDIV_E2E_NATIVE_WAYLAND)")
class BackgroundClicksTest(BackgroundChecks):
    def test_three_activities_under_a_covering_window_with_the_user_at_the_mouse(self):
        self.assertTrue(HANDS_OFF, "REDIV_HANDS_OFF names no pointer watcher")
        defs = rs.load_practice_site(SITE)
        nick, attack = defs.ARENA_NAMES[0].client_centre, defs.ATTACK_BUTTON.client_centre
        CLICKED[:] = [FIGHT_BUTTON, LIGHT_BUTTON, nick, attack] + ROWS
        with rs.Session(PROGRAM, SITE, args=["--background-clicks"]) as session:
            self.session = session
            site = session.site
            welcome = " ".join(session.start())
            self.assertIn("Bot klika w tle", welcome)
            self.assertIn("używać myszy", welcome)
            session.open_start_page()
            session.log_in_by_hand()
            session.type_into_edit(*mw.text_point("Edit1"), site.base + defs.arena_url(defs.SAMPLE_TOKEN, "Marek"))
            session.type_arena_positions(nick, attack)
            left, top, width, height = mw.bounds("ComboBox1")
            session.click_client(left + 30, top + height // 2)
            session.key("ctrl+a")
            session.type_text("p")
            rs.wait_for("Porty in the location box", lambda: session.a11y.entry_text("ComboBox1") == "Porty", 10)

            cover = self.cover_the_pane()
            try:
                session.move_pointer_to_screen(*USER_SPOTS[0])
                watcher = PointerWatcher(session.env, session.main_window())
                ticked_at = site.now()
                ticked = {}
                for box in (MAP_BOX, PIPES_BOX, ARENA_BOX):
                    # The boxes lie beside the pane, clear of the cover.
                    for tried in range(1, 4):
                        session.click_client(*mw.box_point(box))
                        try:
                            rs.wait_for("%s ticked" % box, lambda: session.a11y.checked(box), 10)
                            break
                        except AssertionError:
                            if tried == 3 or not session.again("the click on %s left it clear" % box, tried):
                                raise
                    ticked[box] = site.now()
                # The harness's own clicks are over: from here on the
                # pointer moves only where the user puts it. A window manager
                # raised the main window at those clicks: the user goes back
                # to their own program.
                watcher.finish()
                # The first arena run's next-fight notice comes up in front,
                # and some window managers raise its main window with it.
                rs.wait_for("the next-fight notice", lambda: session.visible_windows(
                    "^%s$" % re.escape(rs.NOTICE_CAPTION)), 60, 0.3)
                self.raise_cover(cover[1])
                session.move_pointer_to_screen(*USER_SPOTS[0])
                watcher = PointerWatcher(session.env, session.main_window())
                end = max(ticked.values()) + OBSERVED_S
                spot = looks = covered = 0
                while site.now() < end:
                    session.check_running()
                    time.sleep(USER_MOVE_S)
                    spot = (spot + 1) % len(USER_SPOTS)
                    session.xdotool("mousemove", *USER_SPOTS[spot])
                    looks += 1
                    if session.stacked_above(cover[1], session.main_window()):
                        covered += 1
                    else:
                        # The user brings their own program to the front again.
                        print("the main window came above the covering window at %.1f s" % site.now(), flush=True)
                        self.raise_cover(cover[1])
                report = watcher.finish()
                print("the pane covered at %d of %d looks" % (covered, looks), flush=True)
                self.assertGreaterEqual(covered, 0.9 * looks)
                self.assertNotIn("_NET_WM_STATE_ABOVE", self.wm_state(session.main_window()),
                                 "the main window is kept on top")
                self.screenshot()
                events = [e for e in site.events() if e["time"] >= ticked_at]
                self.check_pointer(report)
                self.check_fights(events, ticked[MAP_BOX], end)
                self.check_bursts(events, end)
                self.assertTrue([e for e in events if e["kind"] == "arena_attack"], "no arena attack")
                if session.desktop.name == "bare":
                    self.check_locked_and_saver()
                else:
                    self.check_minimised()
            finally:
                cover[0].terminate()
                cover[0].wait(timeout=10)
            self.assertEqual(session.close_main_window(), 0)
            self.check_log_against_the_site(session.program_stdout(),
                                            [e for e in site.events() if e["time"] >= ticked_at])

    def cover_the_pane(self):
        return cover_the_pane(self.session, CLICKED)

    def raise_cover(self, window):
        raise_cover(self.session, window)

    def wm_state(self, window):
        result = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], env=self.session.env,
                                capture_output=True, text=True, check=False)
        return result.stdout

    def screenshot(self):
        path = os.environ.get("REDIV_E2E_SCREENSHOT")
        if path:
            subprocess.run(["import", "-window", "root", path], env=self.session.env, check=False)

    def wait_for_a_fight(self, what):
        session = self.session
        since = session.site.last_seq()
        fights = rs.wait_for("a fight with %s" % what, lambda: session.check_running() or [
            e for e in session.site.events("fight") if e["seq"] > since], FIGHT_PERIOD_S + 10, 0.5)
        print("%s: the fight landed at %.1f s" % (what, fights[0]["time"]), flush=True)

    def check_locked_and_saver(self):
        """A screen locker's window over the screen with the pointer and
        the keyboard grabbed, then the X server's screen saver forced on:
        the fights land on."""
        session = self.session
        self.check_i3lock()
        from x_client import XClient, SCREEN_SAVER_ON
        x = XClient(session.desktop.display)
        try:
            x.x.XForceScreenSaver.argtypes = [ctypes.c_void_p, ctypes.c_int]
            x.x.XForceScreenSaver(x.display, 1)  # ScreenSaverActive, as "xset s activate"
            x.x.XSync(x.display, 0)
            state = x.screen_saver()[0]
            print("the X screen saver %s" % ("on" if state == SCREEN_SAVER_ON else "kept off (%d)" % state),
                  flush=True)
            self.wait_for_a_fight("the X screen saver forced on")
        finally:
            x.x.XForceScreenSaver(x.display, 0)  # ScreenSaverReset
            x.close()

    def check_i3lock(self):
        """An X locker, i3lock: its window over the whole screen, which no
        window manager handles (override-redirect), above the main window,
        with the pointer and the keyboard grabbed, from before a fight to
        after it; the program logs no skip."""
        session = self.session
        from x_client import XClient
        locker = shutil.which("i3lock")
        self.assertTrue(locker, "no i3lock (scripts/setup.sh installs it)")
        logged_before = len(session.program_stdout())
        lock = start_process([locker, "--nofork", "--color", "000000"], env=session.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        x = XClient(session.desktop.display)
        try:
            def held():
                if lock.poll() is not None:
                    raise AssertionError("i3lock ended (code %s): %s" % (lock.returncode, lock.stderr.read()))
                return x.grabs_held() == (True, True)
            rs.wait_for("i3lock's grabs of the pointer and the keyboard", held, 10, 0.1)
            window = rs.wait_for("i3lock's window", lambda: session.visible_windows("^i3lock$"), 10, 0.1)[0]
            info = subprocess.run(["xwininfo", "-id", str(window)], env=session.env, capture_output=True,
                                  text=True, check=True).stdout
            self.assertIn("Override Redirect State: yes", info)
            self.assertEqual(mw.on_x(session.env, window).screen_point(0, 0), (0, 0))
            width, height = session.desktop.screen_size()
            self.assertIn("Width: %d\n" % width, info)
            self.assertIn("Height: %d\n" % height, info)
            self.assertTrue(session.stacked_above(window, session.main_window()), "i3lock's window below the main one")
            self.wait_for_a_fight("i3lock holding the screen")
            self.assertTrue(held(), "i3lock let the grabs go during the fight")
        finally:
            x.close()
            stop_process(lock)
        logged = session.program_stdout()[logged_before:]
        print("the program's log while i3lock held the screen: %r" % logged, flush=True)
        self.assertNotIn("pominięt", logged.lower(), "a skip while i3lock held the screen")

    def check_minimised(self):
        """The main window minimised by the window manager, where it lets
        a window with no minimise button be minimised: the fights land on."""
        session = self.session
        main = session.main_window()
        allowed = subprocess.run(["xprop", "-id", str(main), "_NET_WM_ALLOWED_ACTIONS"], env=session.env,
                                 capture_output=True, text=True, check=False).stdout
        print("%s %s minimising the main window" % (
            session.desktop.name, "allows" if "_NET_WM_ACTION_MINIMIZE" in allowed else "does not list"), flush=True)
        session.xdotool("windowminimize", main)
        try:
            rs.wait_for("the main window minimised", lambda: "_NET_WM_STATE_HIDDEN" in self.wm_state(main), 5, 0.2)
        except AssertionError:
            print("%s does not minimise the main window" % session.desktop.name, flush=True)
            return
        try:
            self.wait_for_a_fight("the main window minimised")
        finally:
            xdotool(session.env, "windowactivate", main, check=False)


@unittest.skipUnless(NATIVE, "the program runs on the desktop's X server (REDIV_E2E_NATIVE_WAYLAND unset)")
class NativeWaylandClientTest(BackgroundChecks):
    def test_three_activities_as_a_native_wayland_client_covered_with_the_user_at_the_mouse(self):
        self.assertTrue(HANDS_OFF, "REDIV_HANDS_OFF names no pointer watcher")
        defs = rs.load_practice_site(SITE)
        nick, attack = defs.ARENA_NAMES[0].client_centre, defs.ATTACK_BUTTON.client_centre
        with rs.Session(PROGRAM, SITE, args=["--background-clicks"], native=True, site_login=False) as session:
            self.session = session
            site, a11y = session.site, session.a11y
            self.assertTrue(session.desktop.wayland, "%s is no Wayland desktop" % session.desktop.name)
            environ = self.program_environment(session.program.pid)
            self.assertNotIn("DISPLAY", environ)
            self.assertEqual(environ.get("WAYLAND_DISPLAY"), session.desktop.wayland_socket)
            session.wait_for_app()
            welcome = " ".join(self.answer_notice())
            self.assertIn("Bot klika w tle", welcome)
            self.assertIn("używać myszy", welcome)
            rs.wait_for("the main window on the accessibility bus", lambda: session.check_running() or [
                name for name, _ in a11y.windows() if mw.is_main_caption(name)], 30, 0.3)
            # "Uruchom" is not pressed: its notice, opened from inside the
            # button's accessible action, would hold the bus's call until it
            # closed, and no key of the seat reaches it (the compositor does
            # not give it the keyboard). The activities open their own pages.
            a11y.set_text("Edit1", site.base + defs.arena_url(defs.SAMPLE_TOKEN, "Marek"))
            for edit, value in zip(("Edit2", "Edit3", "Edit4", "Edit5"), (*nick, *attack)):
                a11y.set_text(edit, str(value))
            a11y.set_text("ComboBox1", "Porty")
            rs.wait_for("Porty in the location box", lambda: a11y.entry_text("ComboBox1") == "Porty", 10)

            seat = SeatPointer(session.desktop)
            # The arena's first run comes at its tick, and its next-fight
            # notice in front of every window. weston then lowers a
            # fullscreen window below the windows it activates, and nothing
            # but a click of its own seat brings it back: there the arena
            # runs once before the cover comes, and its notice is closed.
            ticked = {}
            ticked_at = site.now()
            arena_first = session.desktop.name == "weston"
            if arena_first:
                self.tick(ARENA_BOX, ticked)
                self.wait_for_the_next_fight_notice()
                rs.wait_for("the notice's OK pressed", lambda: a11y.press_button_in(rs.NOTICE_CAPTION), 10, 0.2)
            cover = self.cover_the_screen()
            watcher = None
            try:
                for box in (MAP_BOX, PIPES_BOX) + (() if arena_first else (ARENA_BOX,)):
                    self.tick(box, ticked)
                if not arena_first:
                    # mutter puts the cover, kept above, back over the notice
                    # when it is asked to present it, as its user would.
                    self.wait_for_the_next_fight_notice()
                    os.kill(cover[0].pid, signal.SIGUSR1)
                rs.wait_for("the cover over the whole screen", lambda: self.covers_all(seat, cover[1]), 10, 0.3)
                seat.move_to(*USER_SPOTS[0])
                seat.wait_seen_at(*USER_SPOTS[0])
                # The cover is the watched client: the program has none.
                watcher = PointerWatcher(session.env, cover[1])
                end = ticked[ARENA_BOX] + OBSERVED_S
                spot = looks = covered = 0
                while site.now() < end:
                    session.check_running()
                    time.sleep(USER_MOVE_S)
                    spot = (spot + 1) % len(USER_SPOTS)
                    seat.move_to(*USER_SPOTS[spot])
                    looks += 1
                    if self.covers_all(seat, cover[1]):
                        covered += 1
                    else:
                        print("the cover was not over everything at %.1f s" % site.now(), flush=True)
                        os.kill(cover[0].pid, signal.SIGUSR1)
                report = watcher.finish()
                watcher = None
                print("the screen covered at %d of %d looks" % (covered, looks), flush=True)
                self.assertGreaterEqual(covered, 0.9 * looks)
                self.screenshot()
                events = [e for e in site.events() if e["time"] >= ticked_at]
                self.check_pointer(report, own_client=False)
                self.check_fights(events, ticked[MAP_BOX], end)
                self.check_bursts(events, end)
                self.assertTrue([e for e in events if e["kind"] == "arena_attack"], "no arena attack")
                self.stop_the_activities()
            finally:
                if watcher:
                    watcher.process.terminate()
                    stop_process(watcher.process)
                stop_process(cover[0])
                seat.close()
            # No X connection lets the main window be closed from here: the
            # log is read once the activities have stopped (each line is
            # written out whole).
            self.check_log_against_the_site(session.program_stdout(),
                                            [e for e in site.events() if e["time"] >= ticked_at])

    def tick(self, box, ticked):
        a11y = self.session.a11y
        a11y.press(box)
        rs.wait_for("%s ticked" % box, lambda: a11y.checked(box), 10)
        ticked[box] = self.session.site.now()

    def stop_the_activities(self):
        stop_the_activities(self.session)

    def wait_for_the_next_fight_notice(self):
        session, seen = self.session, []
        def notice():
            session.check_running()
            seen[:] = [name for name, _ in session.a11y.windows()]
            return rs.NOTICE_CAPTION in seen
        rs.wait_for(lambda: "the next-fight notice (windows: %s)" % seen, notice, 60, 0.3)

    @staticmethod
    def program_environment(pid):
        with open("/proc/%d/environ" % pid, "rb") as f:
            pairs = [entry.split(b"=", 1) for entry in f.read().split(b"\0") if b"=" in entry]
        return {k.decode(): v.decode(errors="replace") for k, v in pairs}

    def answer_notice(self, timeout=60):
        """Waits for a notice and presses its button through the
        accessibility bus; returns its texts."""
        a11y, session = self.session.a11y, self.session
        def shown():
            session.check_running()
            return [name for name, _ in a11y.windows() if name == rs.NOTICE_CAPTION]
        rs.wait_for("a notice", shown, timeout, 0.2)
        texts = rs.wait_for("the notice's texts", lambda: a11y.window_texts(rs.NOTICE_CAPTION), 10, 0.2)
        rs.wait_for("the notice's button pressed", lambda: a11y.press_button_in(rs.NOTICE_CAPTION), 10, 0.2)
        rs.wait_for("the notice to close", lambda: not shown(), 10, 0.2)
        return texts

    def cover_the_screen(self):
        """Another program's window, fullscreen and kept above: wherever the
        compositor put the main window, it lies beneath."""
        process = start_process(["/usr/bin/python3", COVER_SCRIPT], env=dict(self.session.env, GDK_BACKEND="x11"),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        window = int(process.stdout.readline().decode().strip() or 0)
        self.assertTrue(window, "the covering window did not come up")
        rs.wait_for("the covering window fullscreen",
                    lambda: "_NET_WM_STATE_FULLSCREEN" in self.wm_state(window), 10, 0.2)
        return process, window

    def wm_state(self, window):
        return subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], env=self.session.env,
                              capture_output=True, text=True, check=False).stdout

    def covers_all(self, seat, window):
        """Whether the cover is over the whole screen: on weston, what its X
        server shows is the cover's colour everywhere but under its pointer;
        on mutter, whose headless screen nothing here can read, the cover is
        fullscreen and kept above, as mutter itself says."""
        if self.session.desktop.name != "weston":
            state = self.wm_state(window)
            return "_NET_WM_STATE_FULLSCREEN" in state and "_NET_WM_STATE_ABOVE" in state
        width, height = map(int, self.session.desktop.screen.split("x"))
        pixels = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                                env=self.weston_env(), capture_output=True, check=True).stdout
        colour = bytes(COVER_COLOUR)
        step = 8
        points = [(x, y) for y in range(0, height, step) for x in range(0, width, step)]
        off = [p for p in points if pixels[(p[1] * width + p[0]) * 3:(p[1] * width + p[0]) * 3 + 3] != colour]
        # weston's own pointer sprite is drawn into what it shows; its panel
        # or any window over the cover is hundreds of these points.
        return len(off) <= 20

    def weston_env(self):
        """For the X server weston draws on, which shows what weston shows."""
        env = dict(self.session.env, DISPLAY=self.session.desktop.xvfb.display)
        env.pop("XAUTHORITY", None)
        return env

    def screenshot(self):
        path = os.environ.get("REDIV_E2E_SCREENSHOT")
        if path and self.session.desktop.name == "weston":
            subprocess.run(["import", "-window", "root", path], env=self.weston_env(), check=False)


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
