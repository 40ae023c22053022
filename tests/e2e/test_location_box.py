"""The location box follows what the user does to its text: a selection made
with Ctrl+A, the mouse or Shift+Home is replaced by the letter typed next and
completed to the item it begins; pasted text that is an item's chooses it;
text cut short by Delete chooses none, and then the map fight opens no page
and presses nothing. Each change is made right after a fight, so the next
fight shows which location the program took from the box."""

import sys
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]

LOCATION_BOX = mw.bounds("ComboBox1")
PARKED_POINTER = (1240, 980)            # screen, off the window
FIGHT_PERIOD = 20                       # seconds between map fights
TEXT_LEFT = LOCATION_BOX[0] + 4         # the first character's left edge
BOX_MIDDLE_Y = LOCATION_BOX[1] + LOCATION_BOX[3] // 2
NO_LOCATION_SKIP = "Pominięto (mapa): nie wybrano miejsca na mapie"


class LocationBoxTest(unittest.TestCase):
    def test_selections_pastes_and_deletions_choose_what_the_text_says(self):
        with rs.Session(PROGRAM, SITE) as session:
            self.session = session
            session.start_to_the_start_page()
            session.log_in_by_hand()

            def select_all_with_ctrl_a():
                session.click_client(LOCATION_BOX[0] + 30, BOX_MIDDLE_Y)
                session.key("ctrl+a")

            def select_with_the_mouse():
                # Dragged from past the text's end back to its first character.
                session.move_pointer_to_client(LOCATION_BOX[0] + 100, BOX_MIDDLE_Y)
                session.xdotool("mousedown", "1")
                session.move_pointer_to_client(TEXT_LEFT - 2, BOX_MIDDLE_Y)
                session.xdotool("mouseup", "1")

            def select_with_shift_home():
                session.click_client(LOCATION_BOX[0] + 30, BOX_MIDDLE_Y)
                session.key("End", "shift+Home")

            self.choose(select_all_with_ctrl_a, ["p"], "Porty")
            session.click_client(*mw.box_point(activities.box("mapa")))  # "Atakuj na mapie"
            session.move_pointer_to_screen(*PARKED_POINTER)
            self.expect_fight_at("HARBOR")

            self.choose(select_with_the_mouse, ["g"], "Góry")
            self.expect_fight_at("BURROW_OF_GUMBAR")

            # Copied from another box of the window, pasted over the selection.
            session.type_into_edit(*mw.text_point("Edit1"), "Wioska Kabuzin")  # a box to copy text from
            session.key("ctrl+a", "ctrl+c")
            self.choose(select_with_shift_home, ["ctrl+v"], "Wioska Kabuzin", keys=True)
            self.expect_fight_at("VILLAGE_KABUZIM")

            # Three characters deleted from the front: the text is no item's.
            seq = session.site.last_seq()
            views_before = len(session.site.views("fight"))
            self.choose(lambda: (session.click_client(LOCATION_BOX[0] + 30, BOX_MIDDLE_Y), session.key("Home")),
                        ["Delete"] * 3, "ska Kabuzin", keys=True)
            rs.wait_for("the next fight skipped", lambda: session.a11y.name("Label10") == NO_LOCATION_SKIP,
                        FIGHT_PERIOD + 15, 0.1)
            self.assertEqual(len(session.site.views("fight")), views_before, "a fight page was opened")
            self.assertEqual(session.site.presses(seq), [], "the skipped fight pressed")
            self.assertEqual(session.pointer(), PARKED_POINTER)
            session.check_running()

    def choose(self, select, typed, shown, keys=False):
        """Selects in the box, types (or presses keys), and waits for the box's text."""
        select()
        if keys:
            self.session.key(*typed)
        else:
            self.session.type_text("".join(typed))
        try:
            rs.wait_for("the box to show %s" % shown, lambda: self.session.a11y.entry_text("ComboBox1") == shown, 10)
        except AssertionError as e:
            raise AssertionError("%s; it shows %r" % (e, self.session.a11y.entry_text("ComboBox1"))) from None
        self.session.move_pointer_to_screen(*PARKED_POINTER)
        self.changed_at = self.session.site.now()

    def expect_fight_at(self, location):
        """The next fight after the change goes to this location, and presses its button."""
        site = self.session.site

        def next_fight():
            views = [v for v in site.views("fight") if v["time"] > self.changed_at]
            return views[0] if views else None
        view = rs.wait_for("a fight page after the change", next_fight, FIGHT_PERIOD + 30, 0.3)
        self.assertEqual(view["location"], location)
        press = rs.wait_for("the fight button pressed", lambda: site.presses(view["seq"]), 15, 0.3)[0]
        self.assertEqual((press["page"], press["path"]), ("fight", "/Game/Fight/Index/%s/?w=pl-world3" % location))
        fight = rs.wait_for("the fight recorded", lambda: site.events("fight", location=location), 10, 0.3)
        self.assertTrue(fight)
        self.assertEqual(self.session.pointer(), PARKED_POINTER)


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
