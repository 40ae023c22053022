"""Keys typed into the program's window hold its turns up under Wine: with
"Atakuj na mapie" ticked, the user presses a key in a box of the panel
every half second, and the fight that falls due meanwhile waits its
period and is skipped ("ktoś pisze"); once the keys stop, the next fight
is not held up by them. The turn lines come from the program's standard
output sent to a file."""

import time
import unittest

import wine_harness as wh

import activities  # noqa: E402  (tools/harness, on the path wine_harness sets)
import main_window as layout  # noqa: E402

KEY_EVERY_S = 0.5
MAP_PERIOD_S = activities.period_s("mapa")


def map_line(line):
    return getattr(activities.log_line(line), "who", None) == "mapa"


class Typing(wh.ProgramTestCase):
    def test_a_fight_waits_for_the_typing_and_is_skipped_if_it_goes_on(self):
        d = self.desktop
        children = d.children(self.main["hwnd"])
        d.click(*wh.center(self.main, wh.by_class(children, "Button", "Atakuj na mapie")))
        # The first fight before any key: the next one is a period away.
        d.wait_for_log("the first fight", map_line, timeout=MAP_PERIOD_S + 15)
        edit = next(c for c in children if c["class"].lower() == "edit" and c["bounds"] == list(layout.bounds("Edit2")))
        d.click(*wh.center(self.main, edit))
        since = len(d.program_log())
        # The next fight falls due within a period and waits a period more.
        deadline = time.monotonic() + 2 * MAP_PERIOD_S + 15
        skipped = None
        while skipped is None and time.monotonic() < deadline:
            d.keys("Right")   # moves the caret: the box's text stays
            time.sleep(KEY_EVERY_S)
            skipped = next((line for line in d.program_log()[since:] if map_line(line)), None)
        self.assertIsNotNone(skipped, "no fight within %d s" % (2 * MAP_PERIOD_S + 15))
        self.assertTrue(skipped.endswith("pominięto: ktoś pisze"), skipped)
        after = len(d.program_log())
        line = d.wait_for_log("the next fight", map_line, since=after, timeout=2 * MAP_PERIOD_S + 15)
        self.assertNotIn("ktoś pisze", line)


if __name__ == "__main__":
    unittest.main()
