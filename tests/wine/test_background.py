"""The Windows program clicking in the background (-b, --background-clicks):
its clicks are mouse messages posted to the pane's input window. With
pipe lighting ticked, another program in front, a window of another
program over the whole pane, and the user moving the pointer off the pane
every few seconds:
- every pipe turn lands all its thirty clicks (the run log's count, which
  counts the clicks the pane's window took at their points);
- a watcher reading the X pointer at least 100 times a second (Wine's
  pointer is the X pointer) sees it only where the user put it, the X
  server records no XTest input and no WarpPointer from the program, and
  no button press or release at all; a low-level mouse hook sees no input
  of the program's either;
- the main window is an ordinary one (not topmost) and never comes to the
  front; the welcome notice says what the user may do meanwhile.
Then what a minimised main window and a locked session do to the turns:
minimised, the clicks still land (the pane's windows take the messages
wherever the window lies); locked, the turns are skipped with their reason,
and the clicks land again after it.
Wine has no HTML engine here: the WebBrowser control ("Shell Embedding")
has no window inside it, and no page records the clicks. The program
counts only what the engine's document window ("Internet Explorer_Server")
takes, so before there is one every click is refused and none counted;
then the test puts a stand-in of that window into the control, made on the
program's own thread by a hook library (document_stand_in.cpp), and the
clicks it takes are what the rest of the test counts."""

import time
import unittest

import wine_harness as wh
import activities  # noqa: E402  (tools/harness, on the path wine_harness sets)
import main_window as mw  # noqa: E402
from pointer_watcher import PointerWatcher  # noqa: E402

PANE = mw.pane()
USER_SPOTS = [(1240, 60), (1240, 980), (120, 990)]  # screen points off the main window
USER_MOVE_S = 3
TURNS = 2  # pipe turns watched


def pipe_turn_line(line):
    return getattr(activities.log_line(line), "who", None) == "fajki"


class BackgroundClicks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = d = wh.Desktop()
        try:
            def copy_text(notice):
                d.keys("ctrl+c")
                cls.welcome = wh.wait_for("the notice's text on the clipboard", d.clipboard, timeout=10)

            cls.main = d.start_past_welcome(["-b"], on_welcome=copy_text)
        except BaseException:
            d.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def program_windows(self):
        return [w for w in self.desktop.top_windows() if w["class"].startswith("RedivBot")]

    def turns_after(self, since, count, during=None):
        """The next `count` pipe turn lines after the first `since` log lines;
        during() runs meanwhile, every USER_MOVE_S seconds."""
        d = self.desktop
        end = time.monotonic() + 60 * count + 30
        while time.monotonic() < end:
            lines = [line for line in d.program_log()[since:] if pipe_turn_line(line)]
            if len(lines) >= count:
                return lines[:count]
            time.sleep(USER_MOVE_S)
            if during:
                during()
        raise AssertionError("fewer than %d pipe turns in time" % count)

    def test_1_the_notice_and_an_ordinary_window(self):
        self.assertIn("Bot klika w tle", self.welcome)
        self.assertIn("używać myszy", self.welcome)
        self.assertEqual(self.main["exstyle"] & wh.WS_EX_TOPMOST, 0, "the main window is kept on top")
        children = self.desktop.children(self.main["hwnd"])
        browser = wh.by_class(children, "Shell Embedding")["hwnd"]
        inside, found = {browser}, []
        for c in children:  # parents come before their children
            if c["parent"] in inside:
                inside.add(c["hwnd"])
                found.append("%s %s" % (c["class"], c["bounds"]))
        print("the browser pane's windows under Wine: %s" % (found or "none"), flush=True)

    def test_2_before_a_document_exists_no_click_counts(self):
        d = self.desktop
        since = len(d.program_log())
        box = wh.by_class(d.children(self.main["hwnd"]), "Button", "Zapal wszystkie fajki")
        d.click(*wh.center(self.main, box))
        wh.wait_for("pipe lighting ticked", lambda: wh.by_class(
            d.children(self.main["hwnd"]), "Button", "Zapal wszystkie fajki")["checked"] == 1, timeout=20)
        turn = self.turns_after(since, 1)[0]
        misses = [line for line in d.program_log()[since:] if "Chybione (" in line]
        print("with no document window: %s; %s" % (turn, misses[:1]), flush=True)
        self.assertIn(" — kliknięć: 0", turn)
        self.assertTrue(misses and all("system nie przyjął kliknięcia" in line for line in misses), misses)
        browser = wh.by_class(d.children(self.main["hwnd"]), "Shell Embedding")["hwnd"]
        document = d.probe("document", str(browser))
        self.assertTrue(document, "no stand-in document window")
        children = d.children(self.main["hwnd"])
        inside = {browser}
        for c in children:  # parents come before their children
            if c["parent"] in inside:
                inside.add(c["hwnd"])
        made = next(c for c in children if c["hwnd"] == document)
        print("the stand-in document window %s in %s" % (
            made["bounds"], next(c["class"] for c in children if c["hwnd"] == made["parent"])), flush=True)
        self.assertEqual(made["class"], "Internet Explorer_Server")
        self.assertIn(document, inside)

    def test_3_clicks_land_under_a_cover_with_the_user_at_the_mouse(self):
        d = self.desktop
        d.move(*USER_SPOTS[0])
        front = d.background_program("front", "400")
        left, top = wh.screen_point(self.main, 0, 0)
        try:
            cover = d.watch_mouse(400, cover=(left, top) + PANE)
        except BaseException:
            front.stop()
            raise
        clicked = [wh.screen_point(self.main, *p) for p in mw.PIPE_ROWS + [mw.LIGHT_BUTTON]]
        try:
            wh.wait_for("the cover over every point clicked",
                        lambda: all(d.probe("at", str(x), str(y)) == "ProbeCover" for x, y in clicked), timeout=20)
            watcher = PointerWatcher(d.xvfb.env(), d.probe("xwindow", str(self.main["hwnd"])))
        except BaseException:
            cover.stop()
            front.stop()
            raise
        spot = [0]
        placed = [USER_SPOTS[0]]

        def user_moves():
            spot[0] = (spot[0] + 1) % len(USER_SPOTS)
            d.move(*USER_SPOTS[spot[0]])
            placed.append(USER_SPOTS[spot[0]])

        try:
            since = len(d.program_log())
            # The turn under way as the cover came may have begun before it.
            lines = self.turns_after(since, TURNS + 1, user_moves)[1:]
        finally:
            report = watcher.finish()
            shot = d.screenshot("background-covered.png")
            uppermost = {d.probe("at", str(x), str(y)) for x, y in clicked}
            foreground = [w for w in self.program_windows() if w["foreground"]]
            events = cover.stop()
            front.stop()
        print("turns: %s; pointer read %d times in %.1f s; screenshot %s" % (
            lines, report["samples"], report["seconds"], shot), flush=True)
        self.assertEqual(uppermost, {"ProbeCover"}, "the cover was not over every point clicked at the end")
        for line in lines:
            self.assertTrue(line.endswith(" — kliknięć: 30"), line)
        self.assertGreaterEqual(report["samples"] / report["seconds"], 100, "the pointer read too seldom")
        self.assertEqual(set(report["at"]) - set(placed), set(), "the pointer stood where the user did not put it")
        self.assertEqual((report["fake_input"], report["warp"]), (0, 0), "the program's own X pointer requests")
        self.assertEqual([e for e in report["events"] if e[0] in (4, 5)], [], "a button press or release on X")
        self.assertEqual({(x, y) for kind, x, y in report["events"] if kind == 6} - set(placed), set(),
                         "a pointer motion the user did not make")
        self.assertEqual([e for e in events if e["injected"]], [], "injected input")
        self.assertEqual([e for e in events if e["event"] != "move"], [], "a press or release reached the desktop")
        self.assertEqual(foreground, [], "a window of the program came to the front")
        main = next(w for w in d.top_windows() if w["hwnd"] == self.main["hwnd"])
        self.assertEqual(main["exstyle"] & wh.WS_EX_TOPMOST, 0, "the main window became topmost")

    def test_4_a_minimised_window_and_a_locked_session(self):
        d = self.desktop
        main = str(self.main["hwnd"])
        since = len(d.program_log())
        d.probe("show", main, "minimise")
        try:
            wh.wait_for("the main window minimised", lambda: d.probe("iconic", main) == 1, timeout=20)
            minimised = self.turns_after(since, 2)[1:]
            at = next(w["client_origin"] for w in d.top_windows() if w["hwnd"] == self.main["hwnd"])
        finally:
            d.probe("show", main, "restore")
        print("minimised, the client area at %s: %s" % (at, minimised), flush=True)
        # Minimised, the window lies at (-32000, -32000), as on Windows: its
        # pane's points are off every monitor, and its windows still take
        # the messages there.
        self.assertLess(at[0], -30000)
        self.assertTrue(minimised[0].endswith(" — kliknięć: 30"), minimised)
        since = len(d.program_log())
        restored = self.turns_after(since, 2)[1:]
        self.assertTrue(restored[0].endswith(" — kliknięć: 30"), restored)
        app = str(d.window("RedivBotApplication")["hwnd"])
        since = len(d.program_log())
        d.probe("tell", app, "lock")
        try:
            skipped = d.wait_for_log("a turn skipped for the lock",
                                     lambda line: pipe_turn_line(line) and "pominięte: sesja zablokowana" in line,
                                     since=since, timeout=90)
        finally:
            d.probe("tell", app, "unlock")
        self.assertIn(" — kliknięć: 0; pominięto: kliknięcie w ", skipped)
        since = len(d.program_log())
        resumed = d.wait_for_log("a turn after the unlock", lambda line: pipe_turn_line(line) and "×" not in line,
                                 since=since, timeout=90)
        self.assertTrue(resumed.endswith(" — kliknięć: 30"), resumed)


if __name__ == "__main__":
    unittest.main()
