"""Two programs in one Wine session, both with the real pointer: the second
says at start that the pointer is taken and names -b, in the notice that
stands in for its welcome notice and on its standard error, shows no main
window and ends with status 1; the first runs on."""

import os
import subprocess
import unittest

import wine_harness as wh

TAKEN_WORDS = ["Na tym pulpicie inny Rediv Bot już klika", "kursorem myszy. Dwa boty zabierałyby sobie",
               "nawzajem kursor, więc ten się nie uruchomi.", "Uruchom go z opcją -b, a będzie klikał w tle,",
               "we własnym oknie, obok tamtego."]


class SecondProgram(unittest.TestCase):
    def test_a_second_program_with_the_pointer_says_so_and_does_not_start(self):
        d = wh.Desktop()
        second = out = None
        try:
            first_main = d.start_past_welcome()

            env = wh.wine_env(d.display)
            env["REDIV_GAME_SITE"] = d.site.base
            out = open(os.path.join(wh.WORK, "second-program-%s.log" % d.display.lstrip(":")), "w+b")
            second = subprocess.Popen(["wine", os.environ["REDIV_WIN32_EXE"]], env=env, stdout=out,
                                      stderr=subprocess.STDOUT)
            notice = wh.wait_for("the second program's notice", d.notice, timeout=60)
            d.screenshot("second-program-notice.png")
            # The notice paints its text: read it as its user copies it.
            d.probe("activate", str(notice["hwnd"]))
            d.keys("ctrl+c")
            body = wh.wait_for("the notice's text on the clipboard",
                               lambda: (t := d.clipboard()).startswith("Witaj") and t, timeout=10)
            for line in TAKEN_WORDS:
                self.assertIn(line, body)
            said = wh.wait_for("its words on standard error", lambda: (
                out.flush(), open(out.name, "rb").read().decode("utf-8", "replace"))[1] or None, timeout=10)
            for line in TAKEN_WORDS:
                self.assertIn(line, said)
            mains = [w for w in d.top_windows() if w["class"] == "RedivBotForm" and w["visible"]]
            self.assertEqual([w["hwnd"] for w in mains], [first_main["hwnd"]], "no main window of the second")

            d.probe("press", str(wh.by_class(d.children(notice["hwnd"]), "button")["hwnd"]))
            self.assertEqual(second.wait(timeout=60), 1)
            self.assertIsNone(d.program.poll(), "the first program runs on")
            self.assertEqual(d.main_window()["hwnd"], first_main["hwnd"])
        finally:
            if second is not None and second.poll() is None:
                second.kill()
                second.wait()
            if out is not None:
                out.close()
            d.close()


if __name__ == "__main__":
    unittest.main()
