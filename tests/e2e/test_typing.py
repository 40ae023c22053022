"""The keyboard is the user's: a login typed by hand at a person's pace,
one key every 0.5 to 0.8 s, into the practice site's login page in the
pane, reaches the site whole at the first attempt.

- With all three activities ticked: the site has ended the session, so
  every activity waits for the login and tries one page now and then (the
  first 20 s on, at the first tick after that); the user types across the
  moment of that try, and no page is opened or pressed until the typing
  has paused for eight seconds.
- With all three cleared: nothing opens a page any more (the walker used to
  go on opening a friends page every 20 s), and the login typed as slowly
  reaches the site whole.

What a desktop test can show here: the test's user is another X client
(xdotool, through XTest), so its keys and moves wait while the program
holds the server for a look at the pointer and its move, where a hand's do
not; a key cannot come in the middle of one of the program's moves. What it
shows is that the turns wait for the typing and that the page stays under
it: the site's record of the pages it served and of the login."""

import os
import random
import sys
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]

BOXES = (activities.box("arena"), activities.box("mapa"), activities.box("fajki"))
PARKED_POINTER = (1250, 40)             # screen, off the window
LATENCY_MS = 300                        # each page takes the site this long
# A person's pace, and a name long enough that the typing outlasts the
# lighting's period (10 s) whatever the draw: without the wait for it, a
# turn would open a page over it for sure.
KEY_EVERY_S = (0.5, 0.8)
PLAYER = "Nocny Marek z Wioski Kabuzin"
TYPING_PAUSE_S = 8                      # how long the turns wait after the last key
# Between the first key and the click into the field: a page asked for just
# before the key arrives meanwhile (the game page and the login page it is
# sent to, LATENCY_MS each), also on a busy machine; well within the pause.
SETTLE_S = 3
WALKER_PERIOD_S = activities.period_s("znajomi")
FIRST_TRY_S = 20                        # the activities' first try after they began to wait for a login
LIGHTING_PERIOD_S = activities.period_s("fajki")   # the try comes at the first tick after it is due


class TypingTest(unittest.TestCase):
    def test_a_login_typed_by_hand_reaches_the_site_at_the_first_attempt(self):
        seed = int(os.environ.get("REDIV_E2E_SEED", random.randrange(1 << 30)))
        print("REDIV_E2E_SEED=%d" % seed, flush=True)
        chance = random.Random(seed)
        defs = rs.load_practice_site(SITE)
        field, button = defs.LOGIN_NAME_FIELD.client_centre, defs.LOGIN_BUTTON.client_centre

        with rs.Session(PROGRAM, SITE, site_latency_ms=LATENCY_MS) as session:
            site = session.site
            session.start_to_the_start_page()
            session.log_in_by_hand("Gracz")
            for box in BOXES[1:]:
                session.set_activity(box, True)
            session.move_pointer_to_screen(*PARKED_POINTER)
            rs.wait_for("a fight and a burst", lambda: site.events("fight") and site.events("pipe_lit"), 60, 0.5)

            # Logged out, with everything ticked; the arena ticked now finds
            # the login page at once and backs off, as it does all night.
            ended = site.end_sessions()
            session.set_activity(BOXES[0], True)
            session.move_pointer_to_screen(*PARKED_POINTER)
            first = rs.wait_for("a turn to find the login page", lambda: [
                v for v in site.views("login") if v["seq"] > ended["seq"]], 40, 0.3)[0]
            rs.wait_for("the program to say it waits for a login",
                        lambda: "Strona prosi o zalogowanie" in session.program_stdout(), 20, 0.3)
            # Without the wait for the typing, the try would load the login
            # page again under it: the typing spans the moment it falls due.
            try_due = first["time"] + FIRST_TRY_S
            start = try_due - SETTLE_S - 2
            rs.wait_for("the site's clock at %.1f s" % start, lambda: site.now() >= start, 40, 0.1)
            clicked, typed = self.log_in(session, chance, field, button, ended["seq"], key_first=True)
            self.assertLess(clicked, try_due, "the click into the field came after the try was due")
            self.assertGreater(typed, try_due + LIGHTING_PERIOD_S + 1, "the typing ended before the try could come")

            # Everything cleared: a still page, and a login typed as slowly.
            ended = site.end_sessions()
            rs.wait_for("a turn to find the login page", lambda: [
                v for v in site.views("login") if v["seq"] > ended["seq"]], 40, 0.3)
            for box in BOXES:
                session.set_activity(box, False)
            session.move_pointer_to_screen(*PARKED_POINTER)
            rs.wait_for("the last turn to end", lambda: site.now() - site.events()[-1]["time"] > 8, 40, 0.5)
            quiet_from = site.now()
            time.sleep(WALKER_PERIOD_S + 5)
            self.assertEqual([(v["time"], v["path"]) for v in site.views() if v["time"] > quiet_from], [],
                             "pages opened with every box clear")
            self.log_in(session, chance, field, button, ended["seq"], key_first=False)
            session.check_running()
            self.assertEqual(session.close_main_window(), 0)

    def log_in(self, session, chance, field, button, after_seq, key_first):
        """The player logs in once on the login page the pane shows, typing
        the name a key at a time; the site must record that login, whole,
        and no page may be opened over the typing."""
        site = session.site
        session.give_keyboard_to_main_window()
        began = site.now()
        if key_first:
            # The program learns of the typing from the first key: a page
            # already on its way still replaces the one shown, and with it
            # the field clicked into. A hand that finds the field empty
            # clicks it again; this test, which does not try twice, begins
            # with a key that types nothing (Shift, as before a capital) and
            # lets a page on its way arrive before it clicks the field.
            session.xdotool("key", "shift")
            time.sleep(SETTLE_S)
        since = site.last_seq()
        clicked = site.now()
        session.click_client(*field)
        for key in PLAYER:
            time.sleep(chance.uniform(*KEY_EVERY_S))
            session.xdotool("type", "--delay", "0", key)
        typed = site.now()
        time.sleep(chance.uniform(*KEY_EVERY_S))
        session.click_client(*button)
        session.move_pointer_to_screen(*PARKED_POINTER)
        login = rs.wait_for("the site's record of the login", lambda: [
            e for e in site.events("login") if e["seq"] > since], 15, 0.3)
        self.assertEqual([e["user"] for e in login], [PLAYER], "the login as typed, once")
        opened = [(round(v["time"] - began, 1), v["path"]) for v in site.views()
                  if v["seq"] > after_seq and clicked < v["time"] < login[0]["time"]]
        self.assertEqual(opened, [], "pages opened while the user typed (s after the first key)")
        print("logged in as %r, %.1f s after the first key, %.1f s after the click into the field"
              % (PLAYER, login[0]["time"] - began, login[0]["time"] - clicked), flush=True)
        rs.wait_for("the page the login sends back to", lambda: [
            v for v in site.views() if v["seq"] > login[0]["seq"] and v["path"] == login[0]["return_to"]], 30, 0.3)
        return clicked, typed


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
