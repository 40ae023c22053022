"""The program under Wine opens the game's pages in its pane: they reach the
practice site (Wine has no HTML engine here, so the pane draws nothing)."""

import unittest

import wine_harness as wh
import main_window as mw  # noqa: E402  (tools/harness, on the path wine_harness sets)


class Navigation(wh.ProgramTestCase):
    def control(self, class_name, text=None, bounds=None):
        for c in self.desktop.children(self.main["hwnd"]):
            if c["class"].lower() == class_name.lower() and (text is None or c["text"] == text) and (
                    bounds is None or c["bounds"] == bounds):
                return c
        raise AssertionError("no %s %r %r" % (class_name, text, bounds))

    def address_edit(self):
        return self.control("Edit", bounds=list(mw.bounds("Edit1")))

    def tick(self, caption):
        """Clicks an activity's check box, the site's record emptied first; returns the box."""
        self.desktop.site.reset()
        box = self.control("Button", caption)
        self.desktop.click(*wh.center(self.main, box))
        return box

    def window_now(self, hwnd):
        return next(w for w in self.desktop.top_windows() if w["hwnd"] == hwnd)

    def test_start_page_opens_after_the_notice_uruchom_shows(self):
        d = self.desktop
        d.site.reset()
        d.click(*wh.center(self.main, self.control("Button", "Uruchom")))
        box = wh.wait_for("the notice", d.notice)
        during = {w["class"]: w for w in d.top_windows() if w["visible"]}
        self.assertEqual(box["owner"], self.main["hwnd"], "the box stays above the main window")
        self.assertTrue(box["exstyle"] & wh.WS_EX_TOPMOST, "and above every other program's")
        self.assertTrue(box["enabled"])
        for name in ("RedivBotForm", "RedivBotApplication"):
            self.assertFalse(during[name]["enabled"], name + " is disabled while the box is open")
        # (The main window also leaves the always-on-top band meanwhile; Wine
        # keeps owned windows topmost whatever they ask, so that is not seen here.)
        self.assertEqual(d.site.views("start"), [], "the page opens once the notice is closed")

        d.keys("Return")
        (view,) = wh.wait_for("the start page", lambda: d.site.views("start"), timeout=30)
        self.assertEqual(view["path"], "/")
        self.assertTrue(self.window_now(self.main["hwnd"])["enabled"])

    def test_next_fight_notice_holds_nothing_up(self):
        d = self.desktop
        arena = self.tick("Atakuj na Arenie (link u góry)")
        try:
            notice = wh.wait_for("the next-fight notice", d.notice, timeout=60)
            self.assertTrue(d.site.views("inbox"), "the cycle has gone on to the inbox")
            self.assertEqual(notice["owner"], self.main["hwnd"], "it stays above the main window")
            self.assertTrue(notice["exstyle"] & wh.WS_EX_TOPMOST)
            self.assertFalse(notice["foreground"], "the keyboard stays where it was")
            self.assertTrue(self.window_now(self.main["hwnd"])["enabled"])
            # The window takes input meanwhile: "Uruchom" opens its own box.
            d.click(*wh.center(self.main, self.control("Button", "Uruchom")))
            modal = wh.wait_for("the notice of Uruchom",
                                lambda: next((w for w in d.top_windows() if w["class"] == "RedivBotNotice"
                                              and w["visible"] and w["hwnd"] != notice["hwnd"]), None))
            d.click(*wh.center(modal, wh.by_class(d.children(modal["hwnd"]), "Button", "OK")))
            wh.wait_for("the start page", lambda: d.site.views("start"), timeout=30)
            d.click(*wh.center(notice, wh.by_class(d.children(notice["hwnd"]), "Button", "OK")))
            wh.wait_for("the notices to go", lambda: d.notice() is None)
        finally:
            d.click(*wh.center(self.main, arena))
            wh.wait_for("the box cleared", lambda: self.control("Button", "Atakuj na Arenie (link u góry)")["checked"] == 0)

    def test_speed_button_opens_the_address_in_the_edit(self):
        d = self.desktop
        speed_button = wh.center(self.main, self.control("RedivBotSpeedButton"))

        # As the program filled it in: the arena page.
        d.site.reset()
        address = self.address_edit()["text"]
        d.click(*speed_button)
        (view,) = wh.wait_for("the arena page", lambda: d.site.views("arena"), timeout=30)
        self.assertEqual(d.site.base + view["path"], address.split("#")[0])

        # As the user typed it, without a scheme: the program adds http://.
        d.site.reset()
        typed = d.site.base[len("http://"):] + "/Game/Messages/ListMessages/?box=inbox&w=pl-world3"
        d.click(*wh.center(self.main, self.address_edit()))
        d.keys("End", "shift+Home")
        d.type(typed)
        wh.wait_for("the typed address", lambda: self.address_edit()["text"] == typed)
        d.click(*speed_button)
        (view,) = wh.wait_for("the inbox page", lambda: d.site.views("inbox"), timeout=30)
        self.assertEqual(view["path"], typed[typed.index("/"):])

    def test_map_fight_page_opens_on_the_fight_timer(self):
        d = self.desktop
        box = self.tick("Atakuj na mapie")
        try:
            wh.wait_for("the box ticked", lambda: self.control("Button", "Atakuj na mapie")["checked"] == 1)
            # The fight timer ticks every 20 s.
            views = wh.wait_for("a fight page", lambda: d.site.views("fight"), timeout=60)
            self.assertTrue(views[0]["path"].startswith("/Game/Fight/Index/"))
        finally:
            # A fight tick moves the pointer for a moment; a click that meets
            # it lands on the pane, so try again.
            for _ in range(3):
                d.click(*wh.center(self.main, box))
                try:
                    wh.wait_for("the box cleared", lambda: self.control("Button", "Atakuj na mapie")["checked"] == 0,
                                timeout=5)
                    break
                except AssertionError:
                    pass
            self.assertEqual(self.control("Button", "Atakuj na mapie")["checked"], 0)


if __name__ == "__main__":
    unittest.main()
