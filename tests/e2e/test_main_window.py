"""The main window as a user and a screen reader see it: every control at its
place and size, the X/Y readout following the pointer, Tab walking the
controls in their order."""

import sys
import unittest

import rediv_session as rs
import activities  # noqa: E402  (tools/harness, on the path rediv_session sets)
import main_window as layout  # noqa: E402

PROGRAM, SITE = sys.argv[1], sys.argv[2]
MAP_BOX = activities.box("mapa")

# Every control of the layout table but the pictures (drawn, not on the
# accessibility bus), the pane (tests/e2e/test_browser_pane.py) and the status
# line (its size follows the pane's status text).
SHOWN = [c for c in layout.controls() if c.kind not in ("Image", "Browser") and c.name != "Label10"]
# Client bounds; a panel's children are placed inside the panel.
CONTROLS = {c.name: layout.form_bounds(c) for c in SHOWN}
# Labels as a screen reader reads them; the readout's own two change with the pointer.
LABEL_TEXTS = {c.name: c.text for c in SHOWN
               if c.kind in ("Label", "EditLabel") and c.name not in ("Label1", "Label2")}
# Tab from the arena address onwards, up to the pane (which comes next).
TAB_ORDER = [c.name for c in layout.tab_walk("Edit1") if c.kind != "Browser"]
PANEL = layout.by_name()["Panel1"].bounds[:2]


class MainWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = rs.Session(PROGRAM, SITE).__enter__()
        try:
            cls.welcome = cls.session.start()
        except BaseException:
            cls.session.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def test_welcome_notice_keeps_its_lines(self):
        lines = [t for t in self.welcome if t.startswith("Witaj")]
        self.assertEqual(len(lines), 1, self.welcome)
        self.assertNotIn("\r", lines[0])
        self.assertGreater(lines[0].count("\n"), 3)
        self.assertTrue(lines[0].startswith("Witaj drogi użytkowniku Rediv Bot!\nAby bot"))

    def test_window_sits_at_its_place_with_its_client_size(self):
        # Where the X server has the window, not where the program thinks it is.
        self.session.check_place(self)
        self.assertEqual(self.session.a11y.extents("Form1"), self.session.screen_point(0, 0) + layout.CLIENT_SIZE)

    def test_controls_have_their_bounds(self):
        for name, (left, top, width, height) in CONTROLS.items():
            with self.subTest(control=name):
                self.assertEqual(self.session.a11y.extents(name), self.session.screen_point(left, top) + (width, height))

    def test_labels_read_as_their_captions(self):
        for name, text in LABEL_TEXTS.items():
            with self.subTest(label=name):
                self.assertEqual(self.session.a11y.name(name), text)

    def test_readout_shows_the_pointer_as_a_client_point(self):
        points = [(100, 200), (0, 0), (1159, 648), (900, 600), (-25, -40), (1200, 700), (100, 200)]
        pictures = {}
        for x, y in points:
            with self.subTest(client=(x, y)):
                self.session.move_pointer_to_client(x, y)
                rs.wait_for("the readout to show (%d, %d)" % (x, y), lambda: self.readout() == (str(x), str(y)), 5)
                # What the screen shows changes with the text, and comes back with it.
                if (x, y) in pictures:
                    rs.wait_for("the readout painted as before", lambda: self.readout_picture() == pictures[(x, y)], 5)
                else:
                    rs.wait_for("the readout repainted",
                                lambda: self.readout_picture() not in pictures.values(), 5)
                    pictures[(x, y)] = self.readout_picture()
                # Many ticks later (the screen was read meanwhile), it still says so.
                self.assertEqual(self.readout(), (str(x), str(y)))

    def test_tab_walks_the_controls_in_their_order(self):
        left, top, width, height = CONTROLS["Edit1"]
        self.session.click_client(left + 20, top + height // 2)
        rs.wait_for("Edit1 to take the keyboard", lambda: self.focused() == "Edit1", 5)
        walked = ["Edit1"]
        for _ in TAB_ORDER[1:]:
            self.session.key("Tab")
            walked.append(rs.wait_for("the focus to move on from %s" % walked[-1], lambda: self.moved_from(walked[-1]), 5))
        self.assertEqual(walked, TAB_ORDER)

    def moved_from(self, previous):
        now = self.focused()
        return now if now not in (None, previous) else None

    def test_a_notice_holds_input_back_while_the_timers_go_on(self):
        session = self.session
        left, top, width, height = CONTROLS["Button1"]
        session.click_client(left + width // 2, top + height // 2)
        rs.wait_for("the notice", lambda: session.visible_windows("^%s$" % rs.NOTICE_CAPTION), 10)
        self.assertIn("Uruchomiony", rs.wait_for("its text", lambda: session.a11y.window_texts(rs.NOTICE_CAPTION), 10))

        left, top, width, height = CONTROLS[MAP_BOX]
        session.click_client(left + 6, top + height // 2)
        session.move_pointer_to_client(321, 123)
        rs.wait_for("the readout to go on while the notice is open", lambda: self.readout() == ("321", "123"), 5)
        self.assertFalse(session.a11y.checked(MAP_BOX))

        session.key("ctrl+c")
        self.assertEqual(self.clipboard_text(), "Uruchomiony")
        session.key("Return")
        rs.wait_for("the notice to close", lambda: not session.visible_windows("^%s$" % rs.NOTICE_CAPTION), 10)

        for expected in (True, False):
            session.click_client(left + 6, top + height // 2)
            rs.wait_for("the box to take the click", lambda: session.a11y.checked(MAP_BOX) == expected, 5)

    @staticmethod
    def clipboard_text():
        import gi
        gi.require_version("Gtk", "3.0")
        gi.require_version("Gdk", "3.0")
        from gi.repository import Gdk, Gtk
        return Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()

    def readout_picture(self):
        left, top = self.session.screen_point(PANEL[0] + 4, PANEL[1] + 17)
        return self.session.screen_pixels(left, top, 50, 36)

    def readout(self):
        return (self.session.a11y.name("Label1"), self.session.a11y.name("Label2"))

    def focused(self):
        """The control that has the keyboard, or one of whose parts has it."""
        for name in TAB_ORDER:
            node = self.session.a11y.find(name)
            if node is not None and self.session.a11y.has_focus_within(node):
                return name
        return None


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
