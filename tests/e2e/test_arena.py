"""Arena attacks: with the positions of an opponent's name and of the attack
button typed into the four boxes, ticking "Atakuj na Arenie" (from the
keyboard, the mouse left alone) makes the program open the arena page, click the name and the button with the real
pointer (putting it back), open the inbox and tell the user when the next
fight comes, in a notice that holds nothing up: the main window still takes
input while it is open. The inbox is the page shown before the cycle, and
the site takes longer to answer than the user's hand takes to leave the
mouse alone, so clicks made before the arena page had loaded would land on
the inbox: the fight counts only when both clicks landed on the arena page."""

import re
import sys
import time
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]
ARENA_BOX = activities.box("arena")
MAP_BOX = activities.box("mapa")

PARKED_POINTER = (20, 1000)             # screen, off the window
HEADER_BAR_CLIENT_Y = 16                # the page's link bar
LATENCY_MS = 2500                       # the site's answer to every page
HANDS_OFF_S = 2.5                       # a turn waits while the mouse moved in the last 2 s
OPPONENT = 2


class ArenaTest(unittest.TestCase):
    def test_attacks_the_chosen_opponent_from_the_inbox(self):
        site = rs.load_practice_site(SITE)
        name_point = site.ARENA_NAMES[OPPONENT].client_centre
        attack_point = site.ATTACK_BUTTON.client_centre
        with rs.Session(PROGRAM, SITE, site_latency_ms=LATENCY_MS) as session:
            session.start_to_the_start_page()
            session.log_in_by_hand()
            self.open_inbox_from_the_link_bar(session)

            session.type_arena_positions(name_point, attack_point)
            views_before = len(session.site.views())
            inbox_before = session.site.views("inbox")
            # Tab from the address box to the arena's check box, hands off
            # the mouse long enough for the first run to click at once.
            session.click_client(*mw.text_point("Edit1"))
            session.move_pointer_to_screen(*PARKED_POINTER)
            session.key("Tab")
            rs.wait_for("CheckBox1 to take the keyboard",
                        lambda: session.a11y.has_focus_within(session.a11y.find(ARENA_BOX)), 5)
            time.sleep(HANDS_OFF_S)
            ticked_seq = session.site.last_seq()
            session.key("space")
            rs.wait_for("CheckBox1 ticked", lambda: session.a11y.checked(ARENA_BOX), 5)

            attack = rs.wait_for("an arena attack", lambda: session.site.events("arena_attack"), 60, 0.3)[0]
            self.check_clicked_on_the_loaded_arena_page(session, ticked_seq, attack, name_point, attack_point)
            self.assertEqual(attack["opponent"], site.OPPONENTS[OPPONENT])
            self.assertEqual((attack["x"], attack["y"]), rs.page_point(*attack_point))
            chosen = session.site.events("arena_choose")
            self.assertEqual([(c["opponent"], c["x"], c["y"]) for c in chosen],
                             [(site.OPPONENTS[OPPONENT],) + rs.page_point(*name_point)])
            self.assertEqual(session.pointer(), PARKED_POINTER)

            # The cycle ends by telling when the next fight comes, and goes on
            # without waiting for an answer: the inbox loads behind the notice
            # and the main window takes clicks meanwhile.
            caption = "^%s$" % re.escape(rs.NOTICE_CAPTION)
            rs.wait_for("the next-fight notice", lambda: session.visible_windows(caption), 30, 0.2)
            rs.wait_for("the inbox", lambda: session.site.views("inbox")[len(inbox_before):], 30, 0.3)
            self.assertIn("Następna walka za 10 minut", session.a11y.window_texts(rs.NOTICE_CAPTION))
            # The first run attacked: one arena page, the attack's result, the inbox.
            pages = [v["page"] for v in session.site.views()[views_before:]]
            self.assertEqual(pages, ["arena", "attack_result", "inbox"])

            session.click_client(*mw.box_point(MAP_BOX))
            rs.wait_for("the map box ticked behind the notice", lambda: session.a11y.checked(MAP_BOX), 10)
            session.click_client(*mw.box_point(MAP_BOX))
            rs.wait_for("the map box clear again", lambda: not session.a11y.checked(MAP_BOX), 10)
            self.assertTrue(session.visible_windows(caption), "the notice closed by itself")
            session.answer_notice()
            session.move_pointer_to_screen(*PARKED_POINTER)
            self.assertEqual(session.pointer(), PARKED_POINTER)
            session.check_running()

    def check_clicked_on_the_loaded_arena_page(self, session, ticked_seq, attack, name_point, attack_point):
        """Between the tick and the attack, the program pressed and released
        only on the arena page it opened last, once on the name and once on
        the button: each press is told by the page's own script, so the page
        had loaded. A click on the inbox still shown, or on a page half
        loaded, shows as a press elsewhere or as none."""
        record = [e for e in session.site.events() if ticked_seq < e["seq"] < attack["seq"]]
        arena = [e for e in record if e["kind"] == "view" and e["page"] == "arena"]
        self.assertTrue(arena, "no arena page opened before the attack")
        clicks = [e for e in record if e["kind"] in ("press", "release")]
        # The page sends each report on its own, so a release may reach the site before its press.
        seen = sorted((e["kind"], e["page"], e["path"]) + (e["x"], e["y"]) for e in clicks)
        meant = sorted((kind, "arena", arena[-1]["path"]) + rs.page_point(*point)
                       for point in (name_point, attack_point) for kind in ("press", "release"))
        self.assertEqual(seen, meant, "the presses and releases before the attack")
        self.assertGreater(clicks[0]["seq"], arena[-1]["seq"], "a click before the arena page it landed on")

    def open_inbox_from_the_link_bar(self, session):
        """Finds the inbox link by the address the status strip shows under
        the pointer, and clicks it."""
        for x in range(10, 400, 5):
            session.move_pointer_to_client(x, HEADER_BAR_CLIENT_Y)
            try:
                rs.wait_for("a link address", lambda: "/Game/Messages/" in (session.a11y.name("Label10") or ""), 0.3)
            except AssertionError:
                continue
            session.xdotool("click", "1")
            rs.wait_for("the inbox", lambda: session.site.views("inbox"), 30, 0.3)
            return
        self.fail("no link to the inbox under the link bar")


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
