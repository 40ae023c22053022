"""Clicks only where they reach the program's own pane, on a real desktop:
while another program's window lies over the fight button, or a modal box
("Uruchomiony" left open) disables the main window, the map fight presses
nothing, leaves the pointer where the user left it and says so in the status
line; once the window is gone or the box answered, it presses again. The
next-fight notice, left open, holds none of this up."""

import re
import subprocess
import sys
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]

FIGHT_BUTTON_CLIENT = mw.FIGHT_BUTTON
PARKED_POINTER = (1240, 60)             # screen, off the window and off the notice
FIGHT_PERIOD = 20                       # seconds between map fights
SKIPPED = "Pominięto (mapa): kliknięcie w (%d, %d) pominięte: " % mw.FIGHT_BUTTON
COVERED = SKIPPED + "punkt zasłania inne okno"
DISABLED = SKIPPED + "okno programu czeka na zamknięcie komunikatu"


class SkipTest(unittest.TestCase):
    def test_covered_or_disabled_pane_gets_no_press_and_the_notice_holds_nothing_up(self):
        with rs.Session(PROGRAM, SITE) as session:
            self.session = session
            site = session.site
            session.start_to_the_start_page()
            session.log_in_by_hand()
            self.tick(activities.box("mapa"))
            self.expect_fight_press(site.last_seq())

            with self.subTest(case="the main window at its place"):
                session.check_place(self)

            with self.subTest(case="another program's window over the fight button"):
                # What tools/harness/desktops.json says: where the main
                # window is kept on top, the new window stays beneath it and
                # the fights go on; where it is not, the window covers the
                # button and the fights are skipped, and said so.
                on_top = session.desktop.promised_on_top()
                x, y = session.screen_point(*FIGHT_BUTTON_CLIENT)
                cover = rs.start_process(["xmessage", "-title", "rediv-cover", "-geometry",
                                          "240x120+%d+%d" % (x - 120, y - 60), "zasłona"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    window = rs.wait_for("the covering window", lambda: session.visible_windows("^rediv-cover$"),
                                         10)[0]
                    session.xdotool("windowraise", window)  # and raised, as its user would
                    time.sleep(0.5)
                    above = session.stacked_above(session.main_window(), window)
                    print("the main window %s another program's window raised over it on %s (promised: %s)"
                          % ("stays above" if above else "lies beneath", session.desktop.name,
                             "kept on top" if on_top else "covered"), flush=True)
                    self.assertEqual(above, on_top, "the main window stacked above another program's window")
                    if on_top:
                        self.expect_fight_press(site.last_seq())
                    else:
                        self.expect_skip(COVERED)
                finally:
                    cover.terminate()
                    cover.wait(timeout=10)
                rs.wait_for("the covering window gone", lambda: not session.visible_windows("^rediv-cover$"), 10)
                self.expect_fight_press(site.last_seq())

            with self.subTest(case="a modal box left open"):
                session.click_client(*mw.center("Button1"))
                session.move_pointer_to_screen(*PARKED_POINTER)
                caption = "^%s$" % re.escape(rs.NOTICE_CAPTION)
                rs.wait_for("the notice of Uruchom", lambda: session.visible_windows(caption), 10, 0.2)
                self.expect_skip(DISABLED)
                session.answer_notice()
                session.move_pointer_to_screen(*PARKED_POINTER)
                self.expect_fight_press(site.last_seq())

            with self.subTest(case="the next-fight notice left open"):
                name_point = rs.load_practice_site(SITE).ARENA_NAMES[0].client_centre
                attack_point = rs.load_practice_site(SITE).ATTACK_BUTTON.client_centre
                session.type_arena_positions(name_point, attack_point)
                self.tick(activities.box("arena"))
                rs.wait_for("an arena attack", lambda: site.events("arena_attack"), 60, 0.3)
                caption = "^%s$" % re.escape(rs.NOTICE_CAPTION)
                notice = rs.wait_for("the next-fight notice", lambda: session.visible_windows(caption), 30, 0.2)[0]
                self.assertTrue(session.stacked_above(notice, session.main_window()),
                                "the next-fight notice is beneath the main window")
                seq = site.last_seq()
                for _ in range(2):
                    seq = self.expect_fight_press(seq)
                self.assertTrue(session.visible_windows(caption), "the notice closed by itself")
            session.check_running()

    def tick(self, box):
        self.session.click_client(*mw.box_point(box))
        self.session.move_pointer_to_screen(*PARKED_POINTER)

    def expect_fight_press(self, seq):
        """The next fight presses its button on its page; returns the press's place in the record."""
        press = rs.wait_for("the fight button pressed", lambda: self.session.site.presses(seq), FIGHT_PERIOD + 30,
                            0.3)[0]
        self.assertEqual((press["page"], rs.page_point(*FIGHT_BUTTON_CLIENT)), ("fight", (press["x"], press["y"])))
        self.assertEqual(self.session.pointer(), PARKED_POINTER)
        return press["seq"]

    def expect_skip(self, text):
        """The next fight is shown as skipped, and nothing was pressed meanwhile."""
        seq = self.session.site.last_seq()
        rs.wait_for("the status line to show %r" % text, lambda: self.session.a11y.name("Label10") == text,
                    FIGHT_PERIOD + 30, 0.1)
        self.assertEqual(self.session.site.presses(seq), [])
        self.assertTrue(self.session.site.views("fight")[-1]["seq"] > seq, "no fight page was opened")
        self.assertEqual(self.session.pointer(), PARKED_POINTER)


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
