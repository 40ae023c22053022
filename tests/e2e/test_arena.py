"""Arena attacks: with the positions of an opponent's name and of the attack
button typed into the four boxes, ticking "Atakuj na Arenie" makes the
program open the arena page, click the name and the button with the real
pointer (putting it back), open the inbox and tell the user when the next
fight comes, in a notice that holds nothing up: the main window still takes
input while it is open. The inbox is the page shown before the cycle, so
clicks that landed before the arena page had replaced it would be lost."""

import re
import sys
import unittest

import rediv_session as rs
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]

PARKED_POINTER = (20, 1000)             # screen, off the window
HEADER_BAR_CLIENT_Y = 16                # the page's link bar
OPPONENT = 2


class ArenaTest(unittest.TestCase):
    def test_attacks_the_chosen_opponent_from_the_inbox(self):
        site = rs.load_practice_site(SITE)
        name_point = site.ARENA_NAMES[OPPONENT].client_centre
        attack_point = site.ATTACK_BUTTON.client_centre
        with rs.Session(PROGRAM, SITE) as session:
            session.start_to_the_start_page()
            session.log_in_by_hand()
            self.open_inbox_from_the_link_bar(session)

            session.type_arena_positions(name_point, attack_point)
            views_before = len(session.site.views())
            inbox_before = session.site.views("inbox")
            session.click_client(*mw.box_point("CheckBox1"))
            session.move_pointer_to_screen(*PARKED_POINTER)

            attack = rs.wait_for("an arena attack", lambda: session.site.events("arena_attack"), 60, 0.3)[0]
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
            # A turn that found the user's hand on the mouse opened the arena
            # page without clicking; the next one attacked.
            pages = [v["page"] for v in session.site.views()[views_before:]]
            self.assertEqual(pages[-2:], ["attack_result", "inbox"])
            self.assertTrue(pages[:-2] and set(pages[:-2]) == {"arena"}, pages)

            session.click_client(*mw.box_point("CheckBox2"))
            rs.wait_for("the map box ticked behind the notice", lambda: session.a11y.checked("CheckBox2"), 10)
            session.click_client(*mw.box_point("CheckBox2"))
            rs.wait_for("the map box clear again", lambda: not session.a11y.checked("CheckBox2"), 10)
            self.assertTrue(session.visible_windows(caption), "the notice closed by itself")
            session.answer_notice()
            session.move_pointer_to_screen(*PARKED_POINTER)
            self.assertEqual(session.pointer(), PARKED_POINTER)
            session.check_running()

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
