"""The user's input under Wine: the readout follows the real pointer (told of
its moves by the raw input of the mouse), the
combo box completes what is typed into the text and selection it shows and
takes pasted text, Tab walks the controls in tab order, the speed button
leaves the focus alone, and the close box ends the program."""

import time
import unittest

import wine_harness as wh

import main_window as layout  # noqa: E402  (tools/harness, on the path wine_harness sets)

# Where Tab goes from the address edit, by control: class and bounds in its
# parent (the memo sits in the panel; the combo box's focus is its edit); the
# pane is first in tab order, so next after the last.
TAB_ORDER = [(wh.WINDOW_CLASSES[c.kind], list(c.bounds)) for c in layout.tab_walk("Edit1")]

# A selection made with the mouse: pressed before the text, released past its end.
DRAG_ACROSS = "drag"
# ś, typed on the Polish keyboard: AltGr+S.
ALTGR_S = "AltGr+s"

# What the user does in the combo box and what the box shows after each step:
# text, chosen item, highlighted part (start, end). It starts as "Oaza" with
# the caret where the click into it put it. Typed letters go where the box's
# own caret and selection are, whoever moved them.
COMBO_STEPS = [
    (["End"], "Oaza", 0, [4, 4]),
    (["BackSpace"] * 4, "", -1, [0, 0]),
    (["p"], "Porty", 3, [1, 5]),
    (["BackSpace"], "P", -1, [1, 1]),
    (["BackSpace"], "", -1, [0, 0]),
    (ALTGR_S, "Świątynia", 4, [1, 9]),
    (["w"], "Świątynia", 4, [2, 9]),
    (["x"], "Śwx", -1, [3, 3]),
    # Everything selected, then a letter: it replaces it all.
    (["ctrl+a"], "Śwx", -1, [0, 3]),
    (["p"], "Porty", 3, [1, 5]),
    (["End", "shift+Left", "shift+Left", "shift+Left"], "Porty", 3, [2, 5]),
    (["x"], "Pox", -1, [3, 3]),
    (["Home", "shift+End"], "Pox", -1, [0, 3]),
    (["g"], "Góry", 5, [1, 4]),
    # A letter at a caret inside the text goes in there; Delete takes the next one.
    (["Home", "Right"], "Góry", 5, [1, 1]),
    (["x"], "Gxóry", -1, [2, 2]),
    (["Delete"], "Gxry", -1, [2, 2]),
    (DRAG_ACROSS, "Gxry", -1, [0, 4]),
    (["w"], "Wioska Kabuzin", 1, [1, 14]),
]


class Input(wh.ProgramTestCase):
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
        # The X and Y readout labels in the panel, the X one above the Y one.
        left, top = wh.screen_point(self.main, *layout.bounds("Label1")[:2])
        return self.desktop.grab(left, top, 40, 32)[2]

    def settled_readout(self):
        def steady():
            first = self.readout()
            time.sleep(0.1)
            return first if self.readout() == first else None
        return wh.wait_for("the readout to settle", steady)

    def test_readout_follows_the_pointer(self):
        # On the mouse's raw input, not on the timer kept for desktops without it.
        d = self.desktop
        d.move(*wh.screen_point(self.main, 100, 100))
        at_a = self.settled_readout()
        d.move(*wh.screen_point(self.main, 305, 221))
        wh.wait_for("the readout to change", lambda: self.readout() != at_a)
        at_b = self.settled_readout()
        d.move(*wh.screen_point(self.main, 100, 100))
        wh.wait_for("the readout of the first point again", lambda: self.readout() == at_a)
        self.assertNotEqual(at_a, at_b)
        self.assertFalse([line for line in d.program_log() if "reads the pointer every 10 ms" in line])

    def combo(self):
        return self.control("ComboBox", list(layout.bounds("ComboBox1")))

    def click_into_combo(self):
        """Clicks into the combo box's text; back once its edit has the keyboard."""
        combo = self.combo()
        edit = next(c for c in self.children() if c["parent"] == combo["hwnd"] and c["class"].lower() == "edit")
        self.desktop.click(*wh.screen_point(self.main, *layout.text_point("ComboBox1")))
        wh.wait_for("the focus in the combo box", lambda: self.focus() == edit["hwnd"])
        return combo

    def test_combo_box_completes_typed_text(self):
        d = self.desktop
        combo = self.click_into_combo()
        for action, text, index, selection in COMBO_STEPS:
            if action == DRAG_ACROSS:
                # Across the combo's text, from its left edge to past the end of what it holds.
                left, top = layout.bounds("ComboBox1")[:2]
                start = wh.screen_point(self.main, left + 3, top + 11)
                end = wh.screen_point(self.main, left + 95, top + 11)
                d.xdotool("mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1",
                          "mousemove", "--sync", str(end[0]), str(end[1]), "mouseup", "1")
            elif action == ALTGR_S:
                d.altgr_key("s")
            else:
                d.keys(*action)
            expected = (text, index, selection)
            seen = []

            def shown():
                c = next(c for c in self.children() if c["hwnd"] == combo["hwnd"])
                seen[:] = [(c["text"], c["item_index"], c["selection"])]
                return seen[0] == expected
            wh.wait_for(lambda: "%s after %s (the box shows %s)" % (expected, action, seen), shown, timeout=10)

    def test_combo_box_takes_a_pasted_item(self):
        # The program's own choice shows in the fight page it opens.
        d = self.desktop
        d.probe("clipboard", "Wioska Kabuzin")
        combo = self.click_into_combo()
        d.keys("ctrl+a", "ctrl+v")
        wh.wait_for("the pasted text", lambda: self.control("ComboBox", combo["bounds"])["text"] == "Wioska Kabuzin")
        map_box = self.control("Button", list(layout.bounds("CheckBox2")))
        d.site.reset()
        d.click(*wh.center(self.main, map_box))
        try:
            wh.wait_for("the box ticked", lambda: self.control("Button", list(layout.bounds("CheckBox2")))["checked"] == 1)
            views = wh.wait_for("a fight page", lambda: d.site.views("fight"), timeout=60)
            self.assertEqual([v["path"].split("/")[4] for v in views], ["VILLAGE_KABUZIM"])
        finally:
            # A fight tick moves the pointer for a moment; a click that meets
            # it lands on the pane, so try again.
            for _ in range(3):
                d.click(*wh.center(self.main, map_box))
                try:
                    wh.wait_for("the box cleared", lambda: self.control("Button", list(layout.bounds("CheckBox2")))["checked"] == 0,
                                timeout=5)
                    break
                except AssertionError:
                    pass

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

    def test_keys_in_the_pane_stay_there_but_tab_leaves_it(self):
        d = self.desktop
        pane = self.control("Shell Embedding", list(layout.bounds("WebBrowser1")))
        first = self.control("Edit", list(layout.bounds("Edit1")))
        # Into the pane the way a keyboard user gets there: Tab from the last control.
        d.click(*wh.center(self.main, self.control("Edit", list(layout.bounds("LabeledEdit1")))))
        d.keys("Tab", "Tab")
        in_pane = lambda: (f := self.focus()) == pane["hwnd"] or f in {c["hwnd"] for c in self.children()
                                                                       if c["parent"] == pane["hwnd"]}
        wh.wait_for("the focus in the pane", in_pane)
        for key in ("Down", "Up", "Right", "Left", "Return", "Escape"):
            # Keys come in order: the Tab after the key leaves the pane for
            # the next control only if the key left the focus in the pane.
            d.keys(key, "Tab")
            wh.wait_for("the focus on the control after the pane, after %s" % key,
                        lambda: self.focus() == first["hwnd"])
            d.keys("shift+Tab")
            wh.wait_for("the focus back in the pane", in_pane)

    def test_speed_button_leaves_the_focus_where_it_was(self):
        d = self.desktop
        edit = self.control("Edit", list(layout.bounds("Edit2")))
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
