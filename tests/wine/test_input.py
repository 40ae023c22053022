"""The user's input under Wine: the readout follows the real pointer, the
combo box completes what is typed, Tab walks the controls in tab order, the
speed button leaves the focus alone, and the close box ends the program."""

import os
import sys
import time
import unittest

import wine_harness as wh

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import main_window_layout as layout  # noqa: E402

# Where Tab goes from the address edit, by control: class and bounds in its
# parent (the memo sits in the panel; the combo box's focus is its edit); the
# pane is first in tab order, so next after the last.
TAB_ORDER = [(wh.WINDOW_CLASSES[c.kind], list(c.bounds)) for c in layout.tab_walk("Edit1")]

# Keys typed into the combo box and what the box shows after each: text,
# chosen item, highlighted part (start, end). It started as "Oaza".
COMBO_STEPS = [
    (["BackSpace"] * 4, "", -1, [0, 0]),
    (["p"], "Porty", 3, [1, 5]),
    (["BackSpace"], "P", -1, [1, 1]),
    (["BackSpace"], "", -1, [0, 0]),
    (["sacute"], "Świątynia", 4, [1, 9]),
    (["w"], "Świątynia", 4, [2, 9]),
    (["x"], "Śwx", -1, [3, 3]),
]


class Input(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop, cls.main = wh.started_program()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def children(self):
        return self.desktop.children(self.main["hwnd"])

    def control(self, class_name, bounds):
        for c in self.children():
            if c["class"].lower() == class_name.lower() and c["bounds"] == bounds:
                return c
        raise AssertionError("no %s at %r" % (class_name, bounds))

    def focus(self):
        return next(w for w in self.desktop.top_windows() if w["hwnd"] == self.main["hwnd"])["focus"]

    def readout(self):
        # The X and Y readout labels in the panel (panel at 864,568; labels at 19,19 and 19,35).
        left, top = wh.screen_point(self.main, 864 + 19, 568 + 19)
        return self.desktop.grab(left, top, 40, 32)[2]

    def settled_readout(self):
        def steady():
            first = self.readout()
            time.sleep(0.1)
            return first if self.readout() == first else None
        return wh.wait_for("the readout to settle", steady)

    def test_readout_follows_the_pointer(self):
        d = self.desktop
        d.move(*wh.screen_point(self.main, 100, 100))
        at_a = self.settled_readout()
        d.move(*wh.screen_point(self.main, 305, 221))
        wh.wait_for("the readout to change", lambda: self.readout() != at_a)
        at_b = self.settled_readout()
        d.move(*wh.screen_point(self.main, 100, 100))
        wh.wait_for("the readout of the first point again", lambda: self.readout() == at_a)
        self.assertNotEqual(at_a, at_b)

    def test_combo_box_completes_typed_text(self):
        d = self.desktop
        combo = self.control("ComboBox", [864, 240, 121, 23])
        edit = next(e for e in self.children() if e["parent"] == combo["hwnd"])
        d.click(*wh.screen_point(self.main, 864 + 20, 240 + 11))
        wh.wait_for("the combo box to take the keyboard", lambda: self.focus() == edit["hwnd"])
        for keys, text, index, selection in COMBO_STEPS:
            d.keys(*keys)
            expected = (text, index, selection)

            def shown():
                c = next(c for c in self.children() if c["hwnd"] == combo["hwnd"])
                return (c["text"], c["item_index"], c["selection"]) == expected
            wh.wait_for("%s after %s" % (expected, keys), shown, timeout=10)

    def test_tab_walks_the_controls_in_tab_order(self):
        d = self.desktop
        start_class, start_bounds = TAB_ORDER[0]
        d.click(*wh.center(self.main, self.control(start_class, start_bounds)))
        expected = []
        for class_name, bounds in TAB_ORDER:
            c = self.control(class_name, bounds)
            if class_name == "ComboBox":
                c = next(e for e in self.children() if e["parent"] == c["hwnd"])
            expected.append(c["hwnd"])
        wh.wait_for("the focus in the first control", lambda: self.focus() == expected[0])
        seen = [self.focus()]
        for _ in expected[1:]:
            before = seen[-1]
            d.keys("Tab")
            seen.append(wh.wait_for("the focus to move on from %s (so far %s of %s)" % (before, seen, expected),
                                    lambda: (f := self.focus()) != before and f, timeout=10))
        self.assertEqual(seen, expected)

    def test_speed_button_leaves_the_focus_where_it_was(self):
        d = self.desktop
        edit = self.control("Edit", [864, 168, 41, 23])
        d.click(*wh.center(self.main, edit))
        wh.wait_for("the focus in the edit", lambda: self.focus() == edit["hwnd"])
        # The click has been handled once the page it opens is asked for.
        d.site.reset()
        d.click(*wh.center(self.main, self.control("RedivBotSpeedButton", [1120, 104, 33, 25])))
        wh.wait_for("the speed button's page", lambda: [e for e in d.site.record() if e.get("kind") == "view"])
        self.assertEqual(self.focus(), edit["hwnd"])


class Closing(unittest.TestCase):
    def test_the_close_box_ends_the_program(self):
        desktop, main = wh.started_program()
        try:
            desktop.probe("close", str(main["hwnd"]))
            self.assertEqual(desktop.program.wait(30), 0)
        finally:
            desktop.close()


if __name__ == "__main__":
    unittest.main()
