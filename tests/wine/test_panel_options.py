"""The panel's settings on the Windows program's command line, under Wine:
a shortcut's options are in the panel's own Windows controls while the
welcome notice is up, the boxes are ticked once it is answered and their
activities take turns; a setting the panel would refuse ends the program
with code 2 before any window of its own, the message in its box when the
output goes nowhere (as from a shortcut)."""

import os
import subprocess
import time
import unittest

import wine_harness as wh

ARENA_PATH = "/Game/Ranking/Character/?w=pl-world3&token=89abcdef0123456789abcdef0123456789abcdef&username=Drugi&arena=true#"


def main_form(desktop):
    """The main window, shown or not."""
    return next((w for w in desktop.top_windows()
                 if w["class"] == "RedivBotForm" and w["text"].startswith("Rediv Bot - ")), None)


def panel(desktop, form):
    """What the panel's controls hold: the edit boxes' texts in tab order,
    the location box's text and index, and the three check boxes' ticks."""
    children = [c for c in desktop.children(form["hwnd"]) if c["parent"] == form["hwnd"]]
    combo = wh.by_class(children, "ComboBox")
    boxes = {c["text"]: bool(c["checked"]) for c in children if c["class"].lower() == "button" and "checked" in c}
    return {"edits": [c["text"] for c in children if c["class"].lower() == "edit"],
            "location": (combo["text"], combo["item_index"]),
            "ticks": [boxes["Atakuj na Arenie (link u góry)"], boxes["Atakuj na mapie"],
                      boxes["Zapal wszystkie fajki"]]}


class ShortcutOptions(unittest.TestCase):
    def test_the_options_are_in_the_panel_and_the_ticks_come_with_the_answer(self):
        d = wh.Desktop()
        try:
            arena = d.site.base + ARENA_PATH
            d.start_program(["--arena", arena, "--nick=412,301", "--attack", " 420,$14D", "--location", "porty",
                             "--pages", "7", "--tick", "map,pipes"])
            wh.wait_for("the welcome notice", d.notice, timeout=60)
            form = wh.wait_for("the main window made", lambda: main_form(d), timeout=30)
            at_notice = panel(d, form)
            # Past the map fight's first tick (20 s) with the notice still up.
            time.sleep(22)
            still_at_notice = panel(d, form)
            lines_at_notice = [line for line in d.program_log() if " — " in line]
            d.keys("Return")
            d.main_window()
            after = wh.wait_for("the boxes ticked", lambda: (p := panel(d, form))["ticks"] == [False, True, True] and p,
                                timeout=20)
            fight = d.wait_for_log("a map fight", lambda line: "mapa " in line and "HARBOR" in line, timeout=60)
            walker = d.wait_for_log("the walker's first page", lambda line: "znajomi " in line and "page=1&" in line,
                                    timeout=60)
        finally:
            d.close()
        filled = [arena, "412", "301", " 420", "$14D", "7"]
        self.assertEqual(at_notice, {"edits": filled, "location": ("Porty", 3), "ticks": [False, False, False]})
        self.assertEqual(still_at_notice["ticks"], [False, False, False], "nothing ticks while the notice is up")
        self.assertEqual(lines_at_notice, [], "no activity took a turn before the answer")
        self.assertEqual(after["edits"], filled)
        self.assertIn(" — kliknięć: ", fight)
        self.assertIn(" — kliknięć: 0", walker, "CheckBox3's own handler started the walker")

    def test_a_setting_the_panel_refuses_ends_the_program_before_any_window(self):
        d = wh.Desktop()
        shortcut = None
        try:
            env = wh.wine_env(d.display)
            env["REDIV_GAME_SITE"] = d.site.base
            # From a console: the message on its standard error; the program
            # ends by itself, so no window of its own waits for anyone.
            run = subprocess.run(["wine", os.environ["REDIV_WIN32_EXE"], "--tick", "map", "--nick", "12x,5"], env=env,
                                 capture_output=True, timeout=60)
            # From a shortcut, the output going nowhere: the message in a box
            # of its own (its text is the same as the console's, by the same
            # path: looked at in the screenshot), no window of the program's.
            shortcut = subprocess.Popen(["wine", "start", "/wait", "/unix", os.environ["REDIV_WIN32_EXE"], "--tick",
                                         "map", "--pages", "123"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            boxes = wh.wait_for("the message box", lambda: d.x_windows("^RedivBot$"), timeout=60)
            centre = d.probe("at", "640", "512")
            others = d.top_windows()  # every window of a thread that has one of the program's classes
            d.screenshot("refused_option_box.png")
            d.keys("Return")
            code = shortcut.wait(timeout=30)
            shortcut = None
        finally:
            if shortcut is not None:
                wh.stop_process(shortcut, timeout=5)
            d.close()
        self.assertEqual(run.returncode, 2)
        self.assertIn(b"RedivBot: --nick: '12x' is not a valid integer value\n"
                      b"Try 'RedivBot.exe --help' for more information.", run.stderr.replace(b"\r\n", b"\n"))
        self.assertEqual(run.stdout, b"")
        self.assertEqual(len(boxes), 1)
        self.assertEqual(centre, "#32770", "the system's message box, centred")
        self.assertEqual(others, [], "no window of the program's own")
        self.assertEqual(code, 2)


if __name__ == "__main__":
    unittest.main()
