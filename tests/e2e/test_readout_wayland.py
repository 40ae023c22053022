"""The X/Y readout of a native Wayland client (clicks in the background on
mutter's Wayland session): told of the pointer's moves by its own window's
motion events, it shows the pointer over the main window as a client point
that follows each move of the compositor's pointer there, by at least as
far as the move was asked to go (mutter accelerates it).
Elsewhere a Wayland client is told nothing, so the test first looks for the
window on the screen. The pointer is mutter's own (a virtual pointer of its
remote desktop session, seat_pointer.py): the program hears of it as of a
hand's."""

import sys
import time
import unittest

import rediv_session as rs
from seat_pointer import SeatPointer

PROGRAM, SITE = sys.argv[1], sys.argv[2]
STEP = (37, 23)


class WaylandReadoutTest(unittest.TestCase):
    def test_follows_the_pointer_over_the_main_window(self):
        with rs.Session(PROGRAM, SITE, args=["--background-clicks"], native=True, site_login=False) as session:
            self.session = session
            session.wait_for_app()
            self.answer_notice()
            seat = SeatPointer(session.desktop)
            try:
                width, height = session.desktop.screen_size()
                found = None
                for y in range(height // 8, height, height // 4):
                    for x in range(width // 8, width, width // 4):
                        seat.move_to(x, y)
                        try:
                            found = rs.wait_for("the readout to change", lambda: self.readout() != ("0", "0") and
                                                self.readout(), 1, 0.1)
                        except AssertionError:
                            continue
                        break
                    if found:
                        break
                self.assertTrue(found, "the readout never changed as the pointer crossed the screen")
                # mutter accelerates its virtual pointer's relative moves, so a
                # step lands farther than asked, and a step back does not
                # come home: each is seen as a move that way.
                shown = rs.wait_for("the readout to settle", lambda: self.settled(), 5, 0.1)
                for sign in (1, -1, 1, -1):
                    seat.move_to(seat.at[0] + sign * STEP[0], seat.at[1] + sign * STEP[1])
                    before = shown
                    shown = rs.wait_for(lambda: "the readout to move %s from %s (it shows %s)" % (
                        "right and down" if sign > 0 else "left and up", before, self.readout()),
                        lambda: self.moved_from(before, sign), 5, 0.05)
            finally:
                seat.close()

    def moved_from(self, before, sign):
        now = self.readout()
        return now if all(sign * (int(n) - int(b)) >= d for n, b, d in zip(now, before, STEP)) else None

    def readout(self):
        a11y = self.session.a11y
        return (a11y.name("Label1"), a11y.name("Label2"))

    def settled(self):
        first = self.readout()
        time.sleep(0.3)
        return first if self.readout() == first else None

    def answer_notice(self, timeout=60):
        a11y, session = self.session.a11y, self.session
        def shown():
            session.check_running()
            return [name for name, _ in a11y.windows() if name == rs.NOTICE_CAPTION]
        rs.wait_for("the welcome notice", shown, timeout, 0.2)
        rs.wait_for("the notice's button pressed", lambda: a11y.press_button_in(rs.NOTICE_CAPTION), 10, 0.2)
        rs.wait_for("the notice to close", lambda: not shown(), 10, 0.2)


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
