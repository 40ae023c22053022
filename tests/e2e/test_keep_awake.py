"""The screen saver stays off while an activity is ticked: through the desktop
session's inhibit when the session bus offers org.freedesktop.ScreenSaver,
else through the X server's own screen saver; it is let go when every box is
clear and when the program ends.

The X server's saver is set to come on after one second without input, so
"held off" is seen as the saver still off long after that second."""

import sys
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
from stand_in_service import StandInService
from x_client import SCREEN_SAVER_OFF, SCREEN_SAVER_ON, XClient

PROGRAM, SITE = sys.argv[1], sys.argv[2]

SAVER_TIMEOUT_S = 1
HELD_OFF_IDLE_MS = 3000  # three timeouts without input and the saver still off
PARKED_POINTER = (1240, 980)  # screen, off the window


def toggle(session, box, ticked):
    # The box's own click action rather than the pointer: the ticked
    # activities click with the pointer, and a click of ours made while a
    # burst runs lands where the burst has just put the pointer. The move
    # after it is the user's input the saver sees.
    session.a11y.press(box)
    rs.wait_for("%s %s" % (box, "ticked" if ticked else "clear"), lambda: session.a11y.checked(box) == ticked, 10)
    session.move_pointer_to_screen(*PARKED_POINTER)


def saver_on(x):
    return x.screen_saver()[0] == SCREEN_SAVER_ON


def saver_held_off(x):
    state, idle = x.screen_saver()
    return state == SCREEN_SAVER_OFF and idle >= HELD_OFF_IDLE_MS


def FakeScreenSaverService():
    """fake_screensaver.py on the test's session bus, its calls collected."""
    return StandInService("fake_screensaver.py")


class KeepAwakeTest(unittest.TestCase):
    def test_the_x_servers_saver_is_held_off_while_an_activity_is_ticked(self):
        with rs.Session(PROGRAM, SITE) as session:
            x = XClient(session.desktop.display)
            try:
                x.set_screen_saver(SAVER_TIMEOUT_S)
                session.start_to_the_start_page()
                session.log_in_by_hand()
                session.move_pointer_to_screen(*PARKED_POINTER)
                rs.wait_for("the saver to come on with nothing ticked", lambda: saver_on(x), 30)

                toggle(session, activities.box("mapa"), True)
                rs.wait_for("the saver held off while map fights are ticked", lambda: saver_held_off(x), 60)
                toggle(session, activities.box("fajki"), True)
                toggle(session, activities.box("mapa"), False)
                rs.wait_for("the saver held off while pipes are ticked", lambda: saver_held_off(x), 60)

                toggle(session, activities.box("fajki"), False)
                rs.wait_for("the saver to come on once all are clear", lambda: saver_on(x), 30)
                session.check_running()
            finally:
                x.close()

    def test_the_sessions_inhibit_is_used_when_offered_and_let_go_at_the_end(self):
        service = FakeScreenSaverService()
        try:
            with rs.Session(PROGRAM, SITE) as session:
                x = XClient(session.desktop.display)
                try:
                    x.set_screen_saver(SAVER_TIMEOUT_S)
                    session.start_to_the_start_page()
                    session.log_in_by_hand()
                    session.move_pointer_to_screen(*PARKED_POINTER)
                    self.assertEqual(service.calls, [], "nothing ticked yet")

                    toggle(session, activities.box("arena"), True)
                    first = rs.wait_for("an inhibit", lambda: service.of("Inhibit"), 30)[0]
                    self.assertEqual(first["args"][0], "Rediv Bot")
                    self.assertTrue(first["args"][1])
                    # The session holds the saver off now; the X server's own is left alone.
                    rs.wait_for("the X server's saver on", lambda: saver_on(x), 30)

                    toggle(session, activities.box("arena"), False)
                    rs.wait_for("the inhibit let go", lambda: service.of("UnInhibit"), 30)
                    self.assertEqual([c["cookie"] for c in service.of("UnInhibit")], [first["cookie"]])

                    toggle(session, activities.box("fajki"), True)
                    second = rs.wait_for("a second inhibit", lambda: service.of("Inhibit")[1:], 30)[0]
                    self.assertEqual(session.close_main_window(), 0)
                    self.assertEqual([c["cookie"] for c in service.of("UnInhibit")],
                                     [first["cookie"], second["cookie"]])
                    self.assertEqual(len(service.of("Inhibit")), 2)
                    self.assertEqual(len({c["sender"] for c in service.calls}), 1, "one connection throughout")
                finally:
                    x.close()
        finally:
            service.stop()


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
