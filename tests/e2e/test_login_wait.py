"""Logged out for a minute with map fights and pipes ticked: the site sends
every game page to its login page, and every activity waits for the player.

What a desktop shows here that the simulated desktop cannot: the loads the
real browser engine makes meanwhile, as the site records them (its login
page, loaded no more often than the back-off's tries, 20 s and 40 s apart);
the main window's urgency hint as the X server holds it (WM_HINTS); the
desktop notification as a stand-in notification server on the session bus
receives it; and, once the player has logged in by hand on that page, the
notification closed, the hint cleared and a fight made. How a taskbar or a
notification daemon then presents them to a person is not shown."""

import subprocess
import sys
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
from stand_in_service import StandInService

PROGRAM, SITE = sys.argv[1], sys.argv[2]

PARKED_POINTER = (1240, 980)  # screen, off the window
LOGGED_OUT_S = 60
# The first turn to meet the login page, the tries 20 and 60 s after it, and
# a load already on its way when the session ended.
LOGGED_OUT_LOADS = 4
TITLE = "Rediv Bot: strona prosi o zalogowanie"


def urgent(session, window):
    hints = subprocess.run(["xprop", "-display", session.desktop.display, "-id", str(window), "WM_HINTS"],
                           capture_output=True, text=True, timeout=10).stdout
    return "urgency hint bit is set" in hints


class LoginWaitTest(unittest.TestCase):
    def test_logged_out_every_activity_waits_asks_for_the_player_and_resumes_after_the_login(self):
        service = StandInService("fake_notifications.py")
        try:
            with rs.Session(PROGRAM, SITE) as session:
                site = session.site
                session.start_to_the_start_page()
                session.log_in_by_hand("Nocny Marek")
                session.move_pointer_to_screen(*PARKED_POINTER)
                for box in (activities.box("mapa"), activities.box("fajki")):
                    session.a11y.press(box)
                    rs.wait_for("%s ticked" % box, lambda: session.a11y.checked(box), 10)
                session.move_pointer_to_screen(*PARKED_POINTER)
                rs.wait_for("a fight", lambda: site.events("fight"), 40, 0.5)
                window = session.main_window()
                self.assertFalse(urgent(session, window))

                ended = site.end_sessions()
                notified = rs.wait_for("the notification", lambda: service.of("Notify"), 40, 0.3)[0]
                self.assertEqual((notified["app_name"], notified["summary"]), ("Rediv Bot", TITLE))
                self.assertIn("Strona prosi o zalogowanie", notified["body"])
                self.assertTrue(urgent(session, window), "no urgency hint on the main window")
                while site.now() < ended["time"] + LOGGED_OUT_S:
                    session.check_running()
                    time.sleep(1)
                loads = [v for v in site.views() if v["seq"] > ended["seq"]]
                print("logged out for %d s: %s" % (LOGGED_OUT_S, ", ".join(
                    "%.1f s %s" % (v["time"], v["page"]) for v in loads)), flush=True)
                self.assertTrue(loads and all(v["page"] == "login" for v in loads), loads)
                self.assertLessEqual(len(loads), LOGGED_OUT_LOADS, "the activities did not wait for the login")
                self.assertEqual(session.program_stdout().count("Strona prosi o zalogowanie"), 1)
                self.assertIn("Strona prosi o zalogowanie", session.program_stderr())
                self.assertEqual(len(service.of("Notify")), 1, "asked for the player once")

                # A try can still load the login page under the typing: a
                # short name, and the harness begins again if it must.
                again = session.log_in_by_hand("Marek", after_seq=ended["seq"], attempts=3)
                session.move_pointer_to_screen(*PARKED_POINTER)
                rs.wait_for("the wait to end", lambda: "wznowiono je po" in session.program_stdout(), 20, 0.3)
                rs.wait_for("the notification closed", lambda: service.of("CloseNotification"), 10, 0.3)
                self.assertEqual([c["id"] for c in service.of("CloseNotification")], [notified["id"]])
                rs.wait_for("the urgency hint cleared", lambda: not urgent(session, window), 10, 0.3)
                rs.wait_for("a fight after the login", lambda: [
                    e for e in site.events("fight") if e["seq"] > again["seq"]], 40, 0.5)
                self.assertEqual(session.close_main_window(), 0)
        finally:
            service.stop()


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
