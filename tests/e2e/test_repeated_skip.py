"""An arena run that cannot click does not load the arena page again and
again: with the opponent's position typed onto the side panel every run is
skipped, and the next one comes 20 s later, then 40 s, and so on. The log
says the skip once, on standard output and on standard error alike, and
once the user types a position on the page the arena fights within seconds;
the log then sums the repeats up ("… ×3 od 03:12")."""

import os
import re
import signal
import sys
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]

PARKED_POINTER = (1250, 40)             # screen, off the window and the notice
OFF_THE_PAGE_X = 900                    # on the side panel
WATCHED_S = 85                          # tries at about 9, 29 and 69 s (after the typing's pause)
TYPING_PAUSE_S = 8                      # a turn waits this long after the user's last key


class RepeatedSkipTest(unittest.TestCase):
    def test_a_run_that_cannot_click_backs_off_and_is_logged_once(self):
        defs = rs.load_practice_site(SITE)
        nick, attack = defs.ARENA_NAMES[1].client_centre, defs.ATTACK_BUTTON.client_centre
        with rs.Session(PROGRAM, SITE) as session:
            site = session.site
            session.start_to_the_start_page()
            session.log_in_by_hand()
            session.type_into_edit(*mw.text_point("Edit1"), site.base + defs.arena_url(defs.SAMPLE_TOKEN, "Marek"))
            session.type_arena_positions((OFF_THE_PAGE_X, nick[1]), attack)
            ticked = site.now()
            session.click_client(*mw.box_point(activities.box("arena")))
            session.move_pointer_to_screen(*PARKED_POINTER)
            time.sleep(max(0, ticked + WATCHED_S - site.now()))

            tries = [v["time"] - ticked for v in site.views("arena") if v["time"] >= ticked]
            print("arena pages at %s s" % ", ".join("%.1f" % t for t in tries), flush=True)
            self.assertEqual(len(tries), 3, "the arena page loaded %d times in %d s" % (len(tries), WATCHED_S))
            gaps = [later - earlier for earlier, later in zip(tries, tries[1:])]
            self.assertTrue(19 <= gaps[0] <= 24 and 39 <= gaps[1] <= 45, gaps)
            self.assertEqual(session.program_presses(), [], "a press on a page")
            skip = "kliknięcie w (%d, %d) pominięte: punkt poza stroną" % (OFF_THE_PAGE_X, nick[1])
            # The first try can find the harness's hand just off the box (it
            # has loaded its page), or come while the settings were typed a
            # moment ago (it loads nothing, and the run comes again, with no
            # back-off, once the typing has paused).
            hand, typing = "pominięto: ktoś używa myszy", "pominięto: ktoś pisze"
            out_lines = [l for l in session.program_stdout().splitlines()
                         if " arena " in l and hand not in l and typing not in l]
            err_lines = [l for l in session.program_stderr().splitlines() if "(arena)" in l and "ktoś" not in l]
            off_page = len(tries) - len([l for l in session.program_stdout().splitlines() if hand in l])
            self.assertEqual(len(out_lines), 1, out_lines)
            self.assertTrue(out_lines[0].endswith("kliknięć: 0; pominięto: " + skip), out_lines)
            self.assertEqual(len(err_lines), 1, err_lines)
            self.assertTrue(err_lines[0].endswith("Pominięto (arena): " + skip), err_lines)
            self.assertEqual(session.a11y.name("Label10"), "Pominięto (arena): " + skip)

            # The user mends the position: the arena tries as soon as the
            # typing has paused, and fights.
            session.type_into_edit(*mw.center("Edit2"), str(nick[0]))
            session.move_pointer_to_screen(*PARKED_POINTER)
            mended = site.now()
            fight = rs.wait_for("an arena attack", lambda: site.events("arena_attack"), 40, 0.3)[0]
            self.assertLess(fight["time"] - mended, TYPING_PAUSE_S + 10, "the try after the mend waited")
            rs.wait_for("the pointer back", lambda: session.pointer() == PARKED_POINTER, 10)
            out_lines = rs.wait_for("the fight in the log", lambda: (lambda ls: ls if len(ls) >= 3 else None)(
                [l for l in session.program_stdout().splitlines()
                 if " arena " in l and hand not in l and typing not in l]), 30, 0.3)
            first_at = re.match(r"\S+ (\d\d:\d\d)", out_lines[0]).group(1)
            self.assertTrue(out_lines[1].endswith(skip + " ×%d od %s" % (off_page, first_at)), out_lines)
            self.assertTrue(out_lines[2].endswith("kliknięć: 2"), out_lines)
            session.check_running()

    @unittest.skipUnless(os.environ.get("REDIV_DESKTOP", "bare") in ("", "bare"),
                         "the loop's own business, the same under every window manager: tried on bare X")
    def test_ended_from_outside_it_sums_the_repeats_up_before_it_goes(self):
        defs = rs.load_practice_site(SITE)
        nick, attack = defs.ARENA_NAMES[1].client_centre, defs.ATTACK_BUTTON.client_centre
        skip = "kliknięcie w (%d, %d) pominięte: punkt poza stroną" % (OFF_THE_PAGE_X, nick[1])
        with rs.Session(PROGRAM, SITE) as session:
            session.start_to_the_start_page()
            session.log_in_by_hand()
            session.type_into_edit(*mw.text_point("Edit1"), session.site.base + defs.arena_url(defs.SAMPLE_TOKEN, "Marek"))
            session.type_arena_positions((OFF_THE_PAGE_X, nick[1]), attack)
            session.click_client(*mw.box_point(activities.box("arena")))
            session.move_pointer_to_screen(*PARKED_POINTER)
            rs.wait_for("a skip off the page", lambda: [
                l for l in session.program_stdout().splitlines() if l.endswith(skip)], 40, 0.3)
            tries = len(session.site.views("arena"))
            rs.wait_for("the next try", lambda: len(session.site.views("arena")) > tries, 45, 0.3)
            time.sleep(2)  # its turn over
            session.program.send_signal(signal.SIGTERM)   # a logout, a kill
            self.assertEqual(session.program.wait(timeout=20), 0, "exit code after SIGTERM")
            last = session.program_stdout().splitlines()[-1]
            self.assertRegex(last, re.escape(skip) + r" ×2 od \d\d:\d\d$")


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
