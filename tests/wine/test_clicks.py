"""The program's clicks under Wine, as a low-level mouse hook sees them: each
press travels in one batch with the move to its target and the pointer goes
back to the user's place after it; no press while a box is open or another
window covers the point; the primary button is pressed when the buttons are
swapped. On a 1366 x 768 screen the window and every point it clicks fit the
work area, and fit it again after a display or taskbar change; on a smaller
one the program says that it does not fit. The turn lines come from the
program's standard output sent to a file, as `RedivBot.exe > noc.txt`."""

import unittest

import wine_harness as wh
import activities  # noqa: E402  (tools/harness, on the path wine_harness sets)
import main_window as mw  # noqa: E402

TAG_MASK, TAG = 0xFF000000, 0x52000000  # the extra information of the program's own events
LAST_RELEASE, BATCH = 0x00800000, 0x007FFFFF  # in a press or release: its batch's last release, its number
PANE = mw.pane()  # the pane's visible part of the client area
ROWS, LIGHT_BUTTON, FIGHT_BUTTON = mw.PIPE_ROWS, mw.LIGHT_BUTTON, mw.FIGHT_BUTTON
READOUT_PANEL = mw.bounds("Panel1")


def own(event):
    return event["injected"] and event["extra"] & TAG_MASK == TAG


def presses(events):
    return [e for e in events if own(e) and e["event"] in ("ldown", "rdown")]


def pipe_turn_line(line):
    return getattr(activities.log_line(line), "who", None) == "fajki"


class Clicks(unittest.TestCase):
    """On a 1366 x 768 screen, with pipe lighting ticked once for all tests."""

    @classmethod
    def setUpClass(cls):
        cls.desktop, cls.main = wh.started_program(screen="1366x768")
        try:
            d = cls.desktop
            d.click(*wh.center(cls.main, wh.by_class(d.children(cls.main["hwnd"]), "Button", "Zapal wszystkie fajki")))
            cls.user_at = (5, 5)
            d.move(*cls.user_at)
            d.wait_for_log("the first pipe turn", pipe_turn_line)
        except BaseException:
            cls.desktop.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def next_turn(self, during):
        """Runs during(), then waits for the pipe turn that begins after it."""
        since = len(self.desktop.program_log())
        result = during()
        line = self.desktop.wait_for_log("the next pipe turn", pipe_turn_line, since=since, timeout=60)
        return result, line

    def test_window_and_click_points_fit_the_work_area(self):
        monitor = self.desktop.probe("monitor", str(self.main["hwnd"]))
        self.assertEqual(monitor["monitor"], [0, 0, 1366, 768])
        wl, wt, ww, wh_ = monitor["work"]
        left, top, width, height = self.main["outer"]
        self.assertEqual(left, 31, "kept where it fits across")
        self.assertEqual(top + height, wt + wh_, "moved up just enough")
        self.assertLessEqual(wl, left)
        self.assertLessEqual(wt, top)
        points = ROWS + [LIGHT_BUTTON, FIGHT_BUTTON, READOUT_PANEL[:2],
                         (READOUT_PANEL[0] + READOUT_PANEL[2] - 1, READOUT_PANEL[1] + READOUT_PANEL[3] - 1)]
        for client in points:
            x, y = wh.screen_point(self.main, *client)
            self.assertTrue(wl <= x < wl + ww and wt <= y < wt + wh_, "%s at %s" % (client, (x, y)))
        self.assertIsNone(self.desktop.notice(), "no notice: it fits")

    def test_the_window_fits_again_after_a_display_or_taskbar_change(self):
        d, hwnd = self.desktop, str(self.main["hwnd"])
        wl, wt, ww, wh_ = d.probe("monitor", hwnd)["work"]
        left, top, width, height = self.main["outer"]
        try:
            for change in ("display", "workarea"):
                with self.subTest(change=change):
                    d.probe("place", hwnd, str(wl + ww - width // 2), str(wt + wh_ - height // 3))
                    d.probe("tell", hwnd, change)
                    now = wh.wait_for("the window back on the work area", lambda: next(
                        (w["outer"] for w in d.top_windows() if w["hwnd"] == self.main["hwnd"]
                         and w["outer"][0] + width <= wl + ww and w["outer"][1] + height <= wt + wh_), None),
                        timeout=20)
                    self.assertEqual((now[0] + width, now[1] + height), (wl + ww, wt + wh_),
                                     "moved back just enough")
        finally:
            d.probe("place", hwnd, str(left), str(top))
        self.assertIsNone(d.notice(), "no box for it: a turn would wait behind it")

    def test_each_click_travels_with_its_move_and_the_pointer_goes_back(self):
        watch = self.desktop.watch_mouse(120)
        try:
            _, line = self.next_turn(lambda: None)
        finally:
            events = watch.stop()
        self.assertTrue(line.endswith(" — kliknięć: 30"), line)
        targets = {wh.screen_point(self.main, *p) for p in ROWS + [LIGHT_BUTTON]}
        pressed = set()
        for i, e in enumerate(events):
            if not own(e) or e["event"] not in ("ldown", "lup"):
                continue
            # Back to the batch's move: nothing of anyone else's in between.
            j = i - 1
            while j >= 0 and own(events[j]) and events[j]["event"] in ("ldown", "lup"):
                j -= 1
            self.assertGreaterEqual(j, 0)
            move = events[j]
            self.assertTrue(own(move) and move["event"] == "move", "event %d %s comes after %s" % (i, e, move))
            self.assertEqual((e["x"], e["y"]), (move["x"], move["y"]), "event %d acts where its move went" % i)
            if e["event"] == "ldown":
                pressed.add((e["x"], e["y"]))
            self.assertNotEqual(e["extra"] & BATCH, 0, "event %d carries its batch's number" % i)
            if e["extra"] & LAST_RELEASE:  # the put-back comes next
                after = next(a for a in events[i + 1:] if own(a))
                self.assertEqual((after["event"], after["x"], after["y"]), ("move",) + self.user_at)
        self.assertEqual(pressed, targets, "every row and the light button, at their exact pixels")
        downs = [e for e in events if own(e) and e["event"] == "ldown"]
        self.assertEqual(len(downs), 60, "fifteen rows and fifteen light buttons, double-clicked")
        self.assertEqual([e for e in events if own(e) and e["event"] in ("rdown", "rup")], [])

    def test_no_press_while_another_window_covers_the_pane(self):
        left, top = wh.screen_point(self.main, 0, 0)
        watch = self.desktop.watch_mouse(120, cover=(left, top) + PANE)
        try:
            _, line = self.next_turn(lambda: None)
        finally:
            events = watch.stop()
        self.assertIn("punkt zasłania inne okno", line)
        self.assertEqual(presses(events), [])

    def test_a_locked_session_skips_the_turn_and_the_work_resumes(self):
        """Wine has no session lock: the application window, which the program
        registers for the session's notifications, is told of a lock and an
        unlock as Windows tells it. (Wine keeps a screen saver's state per
        process, so another program cannot start one for the program:
        session_watch_test.cpp sets it from inside, and the screen saver's own
        words are tested on the simulated desktop.)"""
        d = self.desktop
        app = str(d.window("RedivBotApplication")["hwnd"])
        since = len(d.program_log())
        try:
            d.probe("tell", app, "lock")
            skipped = d.wait_for_log("a turn skipped for the lock",
                                     lambda line: pipe_turn_line(line) and "pominięte: sesja zablokowana" in line,
                                     since=since, timeout=40)
            self.assertIn(" — kliknięć: 0; pominięto: kliknięcie w ", skipped)
            # At most the turn under way when the lock came made its clicks.
            lines = [line for line in d.program_log()[since:] if pipe_turn_line(line)]
            self.assertLessEqual(lines.index(skipped), 1, lines)
        finally:
            d.probe("tell", app, "unlock")
        since = len(d.program_log())
        resumed = d.wait_for_log("a turn after the unlock", lambda line: pipe_turn_line(line) and "×" not in line,
                                 since=since, timeout=40)
        self.assertTrue(resumed.endswith(" — kliknięć: 30"), resumed)

    def test_no_press_while_a_box_is_open(self):
        d = self.desktop
        uruchom = wh.by_class(d.children(self.main["hwnd"]), "Button", "Uruchom")

        def open_box():
            d.click(*wh.center(self.main, uruchom))
            wh.wait_for("the notice", d.notice)
            d.move(*self.user_at)

        watch = d.watch_mouse(120)
        try:
            _, line = self.next_turn(open_box)
        finally:
            events = watch.stop()
            if d.notice():
                ok = wh.by_class(d.children(d.notice()["hwnd"]), "Button", "OK")
                d.click(*wh.center(d.notice(), ok))
                wh.wait_for("the notice to go", lambda: d.notice() is None)
                d.move(*self.user_at)
        self.assertIn("okno programu czeka na zamknięcie komunikatu", line)
        self.assertEqual(presses(events), [])


class SwappedButtons(unittest.TestCase):
    def test_the_primary_button_is_pressed(self):
        desktop = wh.Desktop()
        try:
            desktop.probe("swap", "1")
            main = desktop.start_past_welcome()
            box = wh.by_class(desktop.children(main["hwnd"]), "Button", "Zapal wszystkie fajki")
            watch = desktop.watch_mouse(120)
            try:
                desktop.probe("press", str(box["hwnd"]))
                line = desktop.wait_for_log("a pipe turn", pipe_turn_line)
            finally:
                events = watch.stop()
            self.assertTrue(line.endswith(" — kliknięć: 30"), line)
            mine = [e["event"] for e in events if own(e) and e["event"] != "move"]
            self.assertEqual(mine, ["rdown", "rup"] * 60)
        finally:
            try:
                desktop.probe("swap", "0")
            finally:
                desktop.close()


class TooSmallScreen(unittest.TestCase):
    def test_the_program_says_it_does_not_fit(self):
        desktop = wh.Desktop(screen="1024x600")
        try:
            desktop.start_program()
            wh.wait_for("the welcome notice", desktop.notice, timeout=60)
            welcome = desktop.notice()["hwnd"]
            desktop.keys("Return")
            main = desktop.main_window()
            notice = wh.wait_for("the notice that the window does not fit",
                                 lambda: (n := desktop.notice()) and n["hwnd"] != welcome and n, timeout=30)
            self.assertEqual(notice["owner"], main["hwnd"])
            self.assertEqual(main["outer"][:2], [0, 0], "the title bar and the pane's corner on the screen")
            self.assertEqual(main["client_size"], list(mw.CLIENT_SIZE), "its designed size, part of it off the screen")
            left, top, width, height = notice["outer"]
            desktop.move(left + width // 2, top + height // 2)  # keys go where the pointer is
            desktop.keys("ctrl+c")
            text = wh.wait_for("the notice's text", lambda: "nie mieści" in (t := desktop.clipboard()) and t)
            self.assertIn("%d × %d" % tuple(main["outer"][2:]), text)
            self.assertIn("1024 × 600", text)
        finally:
            desktop.close()


if __name__ == "__main__":
    unittest.main()
