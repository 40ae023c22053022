"""Map fights: the user picks a location, ticks "Atakuj na mapie", and the
program keeps opening that location's fight page and pressing its fight
button with the real pointer, putting the pointer back each time."""

import sys
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]

FIGHT_BUTTON_CLIENT = mw.FIGHT_BUTTON
LOCATION_BOX = mw.bounds("ComboBox1")
PARKED_POINTER = (1240, 980)            # screen, off the window
MAP_PERIOD = float(activities.period_s("mapa"))   # seconds between fights


class MapFightTest(unittest.TestCase):
    def test_fights_at_the_typed_location_and_puts_the_pointer_back(self):
        with rs.Session(PROGRAM, SITE) as session:
            session.start_to_the_start_page()
            session.log_in_by_hand()
            left, top, width, height = LOCATION_BOX
            session.click_client(left + 30, top + height // 2)
            # Clear "Oaza", then type the start of the location: the box completes it.
            session.key("End", *["BackSpace"] * 4)
            session.type_text("Po")
            rs.wait_for("the box to show Porty", lambda: session.a11y.name("ComboBox1") == "Porty", 10)

            session.click_client(*mw.box_point(activities.box("mapa")))  # "Atakuj na mapie"
            session.move_pointer_to_screen(*PARKED_POINTER)

            # Two fights, each on its own fight page, the second one tick later.
            for n in (1, 2):
                fights = rs.wait_for("map fight %d" % n,
                                     lambda: f if len(f := session.site.events("fight")) >= n else None, 90, 0.5)[:n]
                fight = fights[-1]
                self.assertEqual(fight["location"], "HARBOR")
                self.assertEqual((fight["x"], fight["y"]), rs.page_point(*FIGHT_BUTTON_CLIENT))
                self.assertEqual(session.pointer(), PARKED_POINTER)
            views = session.site.views("fight")
            self.assertEqual({v["location"] for v in views}, {"HARBOR"})
            self.assertLess(views[0]["seq"], fights[0]["seq"])
            self.assertLess(fights[0]["seq"], views[1]["seq"], "one click on each page")
            self.assertLess(views[1]["seq"], fights[1]["seq"])
            period = views[1]["time"] - views[0]["time"]
            self.assertTrue(MAP_PERIOD - 1.5 <= period <= MAP_PERIOD + 2.5,
                            "the second fight page came %.1f s after the first" % period)
            session.check_running()


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
