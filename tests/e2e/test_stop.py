"""SIGTERM in the middle of a pipe burst (a logout, a service manager, kill):
the program presses nothing after the signal but the click it had on its way,
every release comes where its press was, the pointer ends where the user
left it, and the program ends with code 0, its log line saying the burst was
stopped after the clicks it made.

Every pointer event the X server processes is read in the server's order
through the RECORD extension (tools/harness/c/xrecord_bursts.c), and the signal
is placed in that order by a request of the test's own sent right after it
(the server's clock then): a press processed after that was either the one
on its way when the signal came, or one made after it. The test holds the
server (a grab of its own) from just before the signal until it has read
the clock, so that the burst cannot end meanwhile, whatever the machine's
load: the program's next request waits until then.

What this can show of a user: the test's "user" is another X client. The
program looks where the pointer stands and moves it under a server grab,
which holds the test's move back until the program's move is made; a hand on
a real mouse is not held back, so its move between the program's look and
its move is not tried here (the simulated desktop's tests take it)."""

import os
import signal
import sys
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402
from pointer_record import PointerRecord
from x_client import XClient

PROGRAM, SITE, RECORDER = sys.argv[1], sys.argv[2], sys.argv[3]

PARKED_POINTER = (1250, 40)    # screen, off the window: where the user leaves the mouse
USER_TAKES_IT_TO = (1180, 60)  # where the user moves it as the program is told to end
PIPES_BOX = activities.box("fajki")
PRESSES_BEFORE_THE_SIGNAL = 7  # three rows and a half: in the middle of a double click's pair
STOPPED = "przerwano zamknięciem programu"      # the ending of a turn the stop cut short


class StopTest(unittest.TestCase):
    def test_sigterm_in_the_middle_of_a_burst(self):
        self.stop_in_a_burst(user_moves=False)

    def test_sigterm_as_the_user_takes_the_mouse(self):
        self.stop_in_a_burst(user_moves=True)

    def stop_in_a_burst(self, user_moves):
        with rs.Session(PROGRAM, SITE) as session:
            session.start_to_the_start_page()
            session.log_in_by_hand()
            session.set_activity(PIPES_BOX, True)
            session.move_pointer_to_screen(*PARKED_POINTER)
            clicked = {session.screen_point(*p) for p in [mw.LIGHT_BUTTON] + mw.PIPE_ROWS}
            record = PointerRecord(RECORDER, session.env)
            x = XClient(session.desktop.display)
            try:
                rs.wait_for("%d presses of a burst" % PRESSES_BEFORE_THE_SIGNAL, lambda: len(
                    [e for e in record.events() if e[0] == "press" and e[1] in clicked])
                    >= PRESSES_BEFORE_THE_SIGNAL, 60, 0.002)
                x.grab_server()
                try:
                    session.program.send_signal(signal.SIGTERM)
                    signalled_at = x.server_time()
                finally:
                    x.ungrab_server()
                if user_moves:
                    session.xdotool("mousemove", *USER_TAKES_IT_TO)
                code = session.program.wait(timeout=60)
                time.sleep(0.5)  # the last of the record read
                ended_on = session.pointer()
            finally:
                x.close()
                recorded = record.stop()
            out = session.program_stdout()

        self.assertEqual(code, 0, "exit code after SIGTERM\n" + out)
        presses = [(point, ms) for kind, point, ms in recorded if kind == "press"]
        self.assertTrue(all(point in clicked for point, _ in presses), presses)
        late = [(point, ms) for point, ms in presses if ms > signalled_at]
        print("%d presses, %d of them after the signal (server time %d): %s"
              % (len(presses), len(late), signalled_at, late), flush=True)
        # The click on its way: one double click at one point, at most.
        self.assertLessEqual(len(late), 2, late)
        self.assertLessEqual(len({point for point, _ in late}), 1, late)
        self.assertGreaterEqual(len(presses), PRESSES_BEFORE_THE_SIGNAL)
        self.assertLess(len(presses), 60, "the burst was not stopped")

        pressed_at = None
        for kind, point, ms in recorded:
            if kind == "press":
                pressed_at = point
            elif kind == "release":
                self.assertEqual(point, pressed_at, "a release off its press at %d ms" % ms)
        self.assertEqual(ended_on, USER_TAKES_IT_TO if user_moves else PARKED_POINTER,
                         "the pointer is not where the user left it")

        lines = [l for l in activities.log_lines(out, who="fajki") if l.ending == STOPPED]
        self.assertEqual(len(lines), 1, out)
        self.assertEqual(lines[0].clicks, len(presses) // 2,
                         "the log does not count the clicks made\n" + out)


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
