"""A locked session, a running screen saver and a screen locker's window
stop the clicks on Linux, and the clicks come back once they are gone. The
program's session is a stand-in systemd-logind's (fake_logind.py) on a
system bus of the test's own, given to the program the standard way
(DBUS_SYSTEM_BUS_ADDRESS); the screen savers are fake_screensaver.py on the
test's session bus, as org.freedesktop.ScreenSaver and as GNOME's
org.gnome.ScreenSaver. Map fights run throughout, and in each case:
- the turns skip their press and say why on the status line and in the
  log: "sesja zablokowana" while logind's LockedHint is set, "wygaszacz
  ekranu włączony" while either saver says it is active, and "punkt
  zasłania inne okno" under i3lock (its window over the whole screen, the
  pointer and the keyboard grabbed: i3lock tells logind nothing);
- over two turns while it lasts, the X server (its RECORD extension) sees
  no button press or release at all, and the pointer stays the user's;
- the next fight after it presses again.
Without any of these services the program says once on standard error
that it cannot know them, and clicks as before."""

import json
import os
import shutil
import subprocess
import sys
import threading
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE, RECORDER = sys.argv[1], sys.argv[2], sys.argv[3]
HERE = os.path.dirname(os.path.abspath(__file__))

FIGHT_PERIOD_S = activities.period_s("mapa")
PARKED_POINTER = (1240, 60)   # screen, off the window
SKIPPED = "Pominięto (mapa): kliknięcie w (%d, %d) pominięte: " % mw.FIGHT_BUTTON
SKIP_LOGGED = "— kliknięć: 0; pominięto: kliknięcie w (%d, %d) pominięte: " % mw.FIGHT_BUTTON
FIGHT_LOGGED = "— kliknięć: 1\n"
LOCKED, SAVER, COVERED = "sesja zablokowana", "wygaszacz ekranu włączony", "punkt zasłania inne okno"
NO_LOCK_NOTE = "Rediv Bot: systemd-logind does not tell whether this session is locked"
NO_SAVER_NOTE = "Rediv Bot: no screen saver on the session bus tells whether it runs"
PRESS, RELEASE, MOTION = 4, 5, 6   # X event types, as the recorder prints them


class PrivateBus:
    """A D-Bus daemon of the test's own, standing in for the system bus."""

    def __init__(self):
        self.process = rs.start_process(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                        stdout=subprocess.PIPE, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("the private bus did not start")

    def stop(self):
        rs.stop_process(self.process)
        self.process.stdout.close()


class StandIn:
    """A stand-in service: told words on its standard input, its JSON lines
    collected from its standard output."""

    def __init__(self, args, env=None):
        self.lines = []
        self.ready = threading.Event()
        self.process = rs.start_process([sys.executable] + args, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(30):
            self.stop()
            raise RuntimeError("the stand-in %s did not start" % args[0])

    def _read(self):
        for line in self.process.stdout:
            if line.strip() == "ready":
                self.ready.set()
            elif line.strip():
                self.lines.append(json.loads(line))

    def tell(self, word, told):
        """Writes the word and waits for the service to say it has sent the change."""
        seen = len(self.lines)
        self.process.stdin.write(word + "\n")
        self.process.stdin.flush()
        rs.wait_for("the stand-in's %r" % word, lambda: told in self.lines[seen:], 10)

    def calls(self, method):
        return [line for line in list(self.lines) if line.get("method") == method]

    def stop(self):
        rs.stop_process(self.process)
        self.process.stdin.close()
        self.process.stdout.close()


class ButtonRecord:
    """The pointer events the X server processes, whoever makes them
    (tools/harness/c/xrecord_bursts.c), read as they come."""

    def __init__(self, env):
        self.process = rs.start_process([RECORDER], env=env, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "READY":
            rs.stop_process(self.process)
            raise RuntimeError("%s did not start recording" % RECORDER)
        self.events = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            fields = line.split()
            if len(fields) == 6 and fields[0] == "EV":
                self.events.append((int(fields[1]), (int(fields[4]), int(fields[5]))))

    def mark(self, session, point):
        """Moves the pointer to point, as a user would, and returns where the
        move lies in the record: everything the server processed before it
        is in the record by then."""
        seen = len(self.events)
        session.move_pointer_to_screen(*point)
        return rs.wait_for("the move to %s in the record" % (point,), lambda: next(
            (seen + i + 1 for i, event in enumerate(self.events[seen:]) if event == (MOTION, point)), None), 10)

    def buttons(self, start, end=None):
        return [event for event in self.events[start:end] if event[0] in (PRESS, RELEASE)]

    def stop(self):
        rs.stop_process(self.process)


class LockTest(unittest.TestCase):
    def test_the_fights_skip_while_the_session_is_locked_or_covered_and_press_again_after(self):
        bus = PrivateBus()
        services = []
        try:
            logind = StandIn([os.path.join(HERE, "fake_logind.py")],
                             env=dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=bus.address))
            services.append(logind)
            saver = StandIn([os.path.join(HERE, "fake_screensaver.py")])
            services.append(saver)
            gnome = StandIn([os.path.join(HERE, "fake_screensaver.py"), "--gnome"])
            services.append(gnome)
            with rs.Session(PROGRAM, SITE, env={"DBUS_SYSTEM_BUS_ADDRESS": bus.address}) as session:
                self.session, self.site = session, session.site
                session.start_to_the_start_page()
                session.log_in_by_hand()
                session.set_activity(activities.box("mapa"), True)
                self.user_point = PARKED_POINTER
                session.move_pointer_to_screen(*PARKED_POINTER)
                self.record = ButtonRecord(session.env)
                try:
                    self.expect_fight_press()
                    self.assertEqual([call["args"] for call in logind.calls("GetSessionByPID")],
                                     [[session.program.pid]], "the program asked logind for its own session")
                    cases = [
                        ("logind says the session is locked", LOCKED,
                         lambda: logind.tell("lock", {"locked": True}),
                         lambda: logind.tell("unlock", {"locked": False})),
                        ("org.freedesktop.ScreenSaver says it is active", SAVER,
                         lambda: saver.tell("active", {"active": True}),
                         lambda: saver.tell("inactive", {"active": False})),
                        ("org.gnome.ScreenSaver says it is active", SAVER,
                         lambda: gnome.tell("active", {"active": True}),
                         lambda: gnome.tell("inactive", {"active": False})),
                    ]
                    for name, why, lock, unlock in cases:
                        with self.subTest(case=name):
                            self.while_locked(why, lock, unlock)
                    with self.subTest(case="i3lock over the screen"):
                        self.under_i3lock()
                    errors = session.program_stderr()
                    self.assertNotIn(NO_LOCK_NOTE, errors)
                    self.assertNotIn(NO_SAVER_NOTE, errors)
                    session.check_running()
                finally:
                    self.record.stop()
        finally:
            for service in services:
                service.stop()
            bus.stop()

    def test_without_logind_or_a_screen_saver_it_says_so_once_and_clicks_on(self):
        missing = "unix:path=" + os.path.join(HERE, "no-such-bus-socket")
        with rs.Session(PROGRAM, SITE, env={"DBUS_SYSTEM_BUS_ADDRESS": missing}) as session:
            self.session, self.site = session, session.site
            session.start_to_the_start_page()
            session.log_in_by_hand()
            session.set_activity(activities.box("mapa"), True)
            self.user_point = PARKED_POINTER
            session.move_pointer_to_screen(*PARKED_POINTER)
            self.expect_fight_press()
            self.expect_fight_press()
            errors = session.program_stderr()
            print("the program's notes: %r" % [line for line in errors.splitlines() if "Rediv Bot:" in line],
                  flush=True)
            self.assertEqual(errors.count(NO_LOCK_NOTE), 1, errors)
            self.assertEqual(errors.count(NO_SAVER_NOTE), 1, errors)
            self.assertNotIn(SKIPPED, errors)

    # -- the steps

    def while_locked(self, why, lock, unlock):
        """Locked by lock() until unlock(): the fights skip, saying why, and
        nothing is pressed meanwhile; the next fight after it presses."""
        session, record = self.session, self.record
        since = self.site.last_seq()
        logged = session.program_stdout().count(SKIP_LOGGED + why)
        lock()
        self.expect_skip(why, logged)
        # The user's hand on the mouse, as in a locked session; the turns
        # wait two seconds after a move, and then skip again.
        start = record.mark(session, self.next_user_point())
        views = len(self.site.views("fight"))
        # A turn is done once the next one opens its page.
        rs.wait_for("two more fight pages opened", lambda: session.check_running() or len(
            self.site.views("fight")) >= views + 2, 2 * FIGHT_PERIOD_S + 30, 0.3)
        self.assertEqual(session.pointer(), self.user_point, "the pointer moved while the session was not the user's")
        end = record.mark(session, self.next_user_point())
        self.assertEqual(record.buttons(start, end), [], "a button event reached the X server")
        self.assertEqual(session.program_presses(since), [], "a press reached the page")
        unlock()
        self.expect_fight_press()
        rs.wait_for("the fight's press in the X server's record", lambda: record.buttons(end), 10)

    def under_i3lock(self):
        from x_client import XClient
        locker = shutil.which("i3lock")
        self.assertTrue(locker, "no i3lock (scripts/setup.sh installs it)")
        session = self.session
        holder = {}

        def lock():
            holder["lock"] = rs.start_process([locker, "--nofork", "--color", "000000"], env=session.env,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            x = XClient(session.desktop.display)
            try:
                rs.wait_for("i3lock's grabs of the pointer and the keyboard", lambda: holder["lock"].poll() is None
                            and x.grabs_held() == (True, True), 10, 0.1)
            finally:
                x.close()
            rs.wait_for("i3lock's window", lambda: session.visible_windows("^i3lock$"), 10, 0.1)

        def unlock():
            lock = holder.pop("lock")
            self.assertIsNone(lock.poll(), "i3lock ended by itself")
            rs.stop_process(lock)
            lock.stderr.close()

        try:
            self.while_locked(COVERED, lock, unlock)
        finally:
            if "lock" in holder:
                rs.stop_process(holder["lock"])

    def next_user_point(self):
        """A point off the window that the pointer is not on yet."""
        self.marks = getattr(self, "marks", 0) + 1
        self.user_point = (PARKED_POINTER[0] - self.marks, PARKED_POINTER[1])
        return self.user_point

    def expect_fight_press(self):
        """The next fight presses its button; by the time this returns its
        turn's line is in the log."""
        since = self.site.last_seq()
        landed = self.session.program_stdout().count(FIGHT_LOGGED)
        press = rs.wait_for("the fight button pressed", lambda: self.session.check_running() or
                            self.session.program_presses(since), FIGHT_PERIOD_S + 30, 0.3)[0]
        self.assertEqual((press["page"], (press["x"], press["y"])), ("fight", rs.page_point(*mw.FIGHT_BUTTON)))
        rs.wait_for("the fight's line in the log",
                    lambda: self.session.program_stdout().count(FIGHT_LOGGED) > landed, 15)
        rs.wait_for("the pointer back where the user left it", lambda: self.session.pointer() == self.user_point, 5)

    def expect_skip(self, why, logged):
        """A turn skips its press for why: a line of the log more than the
        logged there before, the status line and standard error say so."""
        rs.wait_for("a turn's line in the log saying %r" % why, lambda: self.session.check_running() or
                    self.session.program_stdout().count(SKIP_LOGGED + why) > logged, 2 * FIGHT_PERIOD_S + 10, 0.2)
        text = SKIPPED + why
        rs.wait_for("the status line to show %r" % text, lambda: self.session.a11y.name("Label10") == text, 5)
        self.assertIn(text, self.session.program_stderr())


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
