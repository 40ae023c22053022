"""Pipe lighting: ticking "Zapal wszystkie fajki" starts the walker through the
friends-list pages (page 1 after 20 s, page 2 after 40 s, back to 1 after the
last of "Liczba stron:"), and every 10 s the program double-clicks down the
fifteen rows of the friends page shown and the light button after each, with
the real pointer, which it puts back. A lighting that finds another page
shown (the start page here) opens the walker's last page (page 1 before the
first) and lights that."""

import sys
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]

PARKED_POINTER = (1250, 40)             # screen, off the window
ROWS = range(1, len(mw.PIPE_ROWS) + 1)
LIGHTING_INTERVAL = 10  # seconds


class PipesTest(unittest.TestCase):
    def test_lights_every_row_of_each_page_the_walker_opens(self):
        with rs.Session(PROGRAM, SITE) as session:
            session.start_to_the_start_page()
            session.log_in_by_hand()
            session.type_into_edit(*mw.text_point("LabeledEdit1"), "2")  # "Liczba stron:"
            session.click_client(*mw.box_point(activities.box("fajki")))
            session.move_pointer_to_screen(*PARKED_POINTER)

            # Each page the walker opens gets a whole burst: the lighting waits
            # for the walker's page to load and no navigation cuts it short.
            for page in (1, 2):
                with self.subTest(page=page):
                    burst = rs.wait_for("one burst lighting all fifteen pipes on friends page %d" % page,
                                        lambda: self.full_burst(session, page), 120, 0.5)
                    self.assertEqual(sorted(e["row"] for e in burst if e["kind"] == "pipe_open"), list(ROWS))
                    self.assertEqual(sorted(e["row"] for e in burst if e["kind"] == "pipe_lit"), list(ROWS))
                    self.assertEqual([e for e in burst if e["kind"] == "pipe_closed"], [])
                    for event in burst:
                        if event["kind"] == "pipe_open":
                            self.assertEqual((event["x"], event["y"]),
                                             rs.page_point(*mw.PIPE_ROWS[event["row"] - 1]))
                        else:
                            self.assertEqual((event["x"], event["y"]), rs.page_point(*mw.LIGHT_BUTTON))
                    self.assertEqual(session.pointer(), PARKED_POINTER)

            opened = [v["friends_page"] for v in session.site.views("friends")]
            walked = [page for i, page in enumerate(opened) if i == 0 or opened[i - 1] != page]
            self.assertEqual(walked[:2], [1, 2])
            for press in session.program_presses():
                self.assertEqual(press["page"], "friends", press)
            session.check_running()

    @staticmethod
    def bursts(events):
        """The pipe events of one lighting each: one friends page, no gap of
        half a lighting interval or more."""
        bursts = []
        for e in sorted(events, key=lambda e: e["seq"]):
            if bursts and (e["time"] - bursts[-1][-1]["time"] < LIGHTING_INTERVAL / 2
                           and e["friends_page"] == bursts[-1][-1]["friends_page"]):
                bursts[-1].append(e)
            else:
                bursts.append([e])
        return bursts

    def full_burst(self, session, page):
        """The first finished lighting on the page in which every pipe was lit."""
        events = [e for e in session.site.events() if e["kind"].startswith("pipe_")]
        done = [b for b in self.bursts(events) if session.site.time() - b[-1]["time"] >= LIGHTING_INTERVAL / 2]
        return next((b for b in done if b[0]["friends_page"] == page
                     and {e["row"] for e in b if e["kind"] == "pipe_lit"} == set(ROWS)), None)


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
