"""The X/Y readout on a real X server. Told of every move of the pointer
(XInput 2 raw motion events on the root window), it follows the pointer
wherever it goes, over another program's window too, and asks the X server
nothing while the pointer is still; on a server without XInput (the program
made to see none) it reads the pointer on its timer, follows it all the
same, and says so once.

The moves are xdotool's (XTest), another X client's, as the user's hand is
to the program: the test shows what the X server tells the program, not
what a mouse's own driver does. That the labels follow within a frame is
the benchmark's to measure (timing has no place here)."""

import os
import re
import subprocess
import sys
import time
import unittest

import rediv_session as rs
from x_client import XClient

PROGRAM, SITE, REQUEST_RECORD, NO_XINPUT = sys.argv[1:5]
COVER_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cover_window.py")
FALLBACK_LINE = "the X/Y readout reads the pointer every 10 ms"
# The core requests a reading of the pointer and of the window's origin make.
QUERY_POINTER, TRANSLATE_COORDS = 38, 40
# Client points: the client area's corners (1160 x 649), a pixel past them,
# and points well off the window on each side.
CLIENT_POINTS = [(0, 0), (-1, -1), (1159, 648), (1160, 649), (1159, 0), (0, 648), (-25, -40), (1200, 700),
                 (100, 200)]


class Readout:
    """What both cases share: the session, the labels, the X server's record
    of the program's readings. One program for the tests of a class, started
    past its welcome notice, with PROGRAM_ENV in its environment."""

    PROGRAM_ENV = None

    @classmethod
    def setUpClass(cls):
        cls.session = rs.Session(PROGRAM, SITE, env=cls.PROGRAM_ENV).__enter__()
        try:
            cls.session.start()
        except BaseException:
            cls.session.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def readout(self):
        return (self.session.a11y.name("Label1"), self.session.a11y.name("Label2"))

    def check_follows(self, client_points):
        for x, y in client_points:
            with self.subTest(client=(x, y)):
                self.session.move_pointer_to_client(x, y)
                rs.wait_for("the readout to show (%d, %d)" % (x, y), lambda: self.readout() == (str(x), str(y)), 5)

    def readings_while(self, seconds, during=None):
        """The program's pointer and origin readings, as the X server had its
        requests, over seconds; during() runs meanwhile."""
        record = subprocess.Popen([REQUEST_RECORD, str(seconds), self.session.main_window()], env=self.session.env,
                                  stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(record.stdout.readline().strip(), "READY")
            if during:
                during()
            out, _ = record.communicate(timeout=seconds + 30)
        finally:
            if record.poll() is None:
                record.kill()
                record.wait()
        counts = {int(m.group(1)): int(m.group(3)) for m in re.finditer(r"REQ (\d+) (\d+) (\d+)", out)}
        return counts.get(QUERY_POINTER, 0), counts.get(TRANSLATE_COORDS, 0)


class ReadoutTest(Readout, unittest.TestCase):

    def test_a_pointer_left_alone_since_the_start_is_shown_where_it_stands(self):
        # Nothing has moved the pointer since the program started; the main
        # window was placed meanwhile (by the window manager, where there is
        # one), which moves a still pointer within it.
        x, y = self.session.pointer()
        origin = self.session.placed().origin
        shown = (str(x - origin[0]), str(y - origin[1]))
        rs.wait_for("the readout to show %s before any move" % (shown,), lambda: self.readout() == shown, 5)

    def test_follows_the_pointer_at_the_corners_and_off_the_window(self):
        self.check_follows(CLIENT_POINTS)
        # The screen's own corners, far from the window.
        width, height = self.session.desktop.screen_size()
        origin = self.session.placed().origin
        for sx, sy in [(0, 0), (width - 1, height - 1)]:
            with self.subTest(screen=(sx, sy)):
                self.session.move_pointer_to_screen(sx, sy)
                shown = (str(sx - origin[0]), str(sy - origin[1]))
                rs.wait_for("the readout to show %s" % (shown,), lambda: self.readout() == shown, 5)
        self.assertNotIn(FALLBACK_LINE, self.session.program_stderr())

    def test_follows_moves_over_another_programs_window(self):
        width, height = self.session.desktop.screen_size()
        # Below the main window, where a window manager leaves it or puts it.
        other = rs.start_process(["/usr/bin/python3", COVER_SCRIPT, "60", str(height - 170), "400", "100"],
                                 env=self.session.env, stdout=subprocess.PIPE, text=True)
        x = XClient(self.session.desktop.display)
        try:
            xid = other.stdout.readline().strip()
            self.assertTrue(xid, "the other program's window was not mapped")
            # Where it stays once a window manager has placed it.
            left, top, wide, high = rs.wait_for("the other program's window placed", lambda: self.placed_still(xid), 10)
            origin = self.session.placed().origin
            bottom = min(top + high, height)
            self.assertGreater(bottom - top, 10, "the other program's window is on the screen")
            for sx, sy in [(left + 5, top + 5), (left + wide // 2, (top + bottom) // 2), (left + wide - 5, bottom - 5)]:
                with self.subTest(screen=(sx, sy)):
                    self.session.move_pointer_to_screen(sx, sy)
                    self.assertEqual(x.top_level_under_pointer(), x.top_level_of(int(xid)),
                                     "the pointer is over the other program's window")
                    shown = (str(sx - origin[0]), str(sy - origin[1]))
                    rs.wait_for("the readout to show %s" % (shown,), lambda: self.readout() == shown, 5)
        finally:
            x.close()
            rs.stop_process(other)
            other.stdout.close()

    def placed_still(self, xid):
        def geometry():
            # As the X server has it (xdotool's is off by a window manager's frame).
            info = subprocess.run(["xwininfo", "-id", xid], env=self.session.env, capture_output=True, text=True,
                                  timeout=30).stdout
            return tuple(int(re.search(r"%s:\s+(-?\d+)" % name, info).group(1))
                         for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        first = geometry()
        time.sleep(0.5)
        return first if geometry() == first else None

    def test_a_still_pointer_is_not_read(self):
        self.session.move_pointer_to_client(500, 300)
        rs.wait_for("the readout to show (500, 300)", lambda: self.readout() == ("500", "300"), 5)
        time.sleep(0.5)
        pointer, origin = self.readings_while(3)
        # Every reading of the readout's reads the pointer first. The window's
        # origin alone can still be asked once by another: the accessibility
        # bridge asks the X server for a label's place on the screen when a
        # reader (the harness, a moment before) asked for it, late on a busy
        # machine.
        self.assertEqual(pointer, 0, "the readout read a still pointer in three seconds")
        self.assertLessEqual(origin, 1, "the window's origin asked again and again while the pointer was still")
        # The record sees the readings the moves bring.
        moves = lambda: [self.session.move_hand_to(500 + i, 300) for i in range(1, 6)]  # noqa: E731
        pointer, _ = self.readings_while(1.5, moves)
        self.assertGreater(pointer, 0, "no reading of the moved pointer was recorded")


class ReadoutWithoutXInput2Test(Readout, unittest.TestCase):
    # Xvfb will not run without XInput: the program is told its server has none.
    PROGRAM_ENV = {"LD_PRELOAD": NO_XINPUT}

    def test_reads_the_pointer_on_its_timer_and_says_so_once(self):
        self.check_follows(CLIENT_POINTS)
        self.assertEqual(self.session.program_stderr().count(FALLBACK_LINE), 1, self.session.program_stderr())
        # A still pointer is read all the same: no move is told here.
        pointer, _ = self.readings_while(1)
        self.assertGreater(pointer, 50, "readings of the pointer in a second on the timer")


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:])
