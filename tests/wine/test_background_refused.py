"""The Windows program asked to click in the background (-b,
--background-clicks), which its desktop cannot do yet: a box says so, no
window of the program opens, and the program ends with exit code 1 once the
box is answered."""

import unittest

import wine_harness as wh

REFUSAL = "Clicks in the background (--background-clicks) are not available on this desktop yet."


class BackgroundRefused(unittest.TestCase):
    def test_the_option_is_refused_with_a_box(self):
        for option in ("--background-clicks", "-b"):
            with self.subTest(option=option):
                desktop = wh.Desktop()
                try:
                    desktop.start_program([option])
                    box = wh.wait_for("the refusal box", lambda: desktop.window("#32770", "Rediv Bot", True),
                                      timeout=60)
                    texts = [c["text"] for c in desktop.children(box["hwnd"])]
                    self.assertIn(REFUSAL, texts)
                    self.assertIsNone(desktop.window("RedivBotForm"), "a form was made")
                    self.assertIsNone(desktop.notice(), "the welcome notice came")
                    desktop.keys("Return")
                    self.assertEqual(desktop.program.wait(30), 1)
                finally:
                    desktop.close()


if __name__ == "__main__":
    unittest.main()
