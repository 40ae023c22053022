"""The browser pane's OLE site with a stand-in control (pane_site_test.cpp),
run under Wine."""

import os
import subprocess
import unittest

import wine_harness as wh


class PaneSite(unittest.TestCase):
    def test_site_with_a_stand_in_control(self):
        display = wh.Xvfb()
        try:
            out = subprocess.run(["wine", os.environ["REDIV_PANE_SITE_TEST"]], env=wh.wine_env(display.display),
                                 capture_output=True, timeout=120)
        finally:
            display.stop()
        report = out.stdout.decode("utf-8", "replace")
        self.assertEqual(out.returncode, 0, report)
        self.assertIn("ok (0 failed)", report)


if __name__ == "__main__":
    unittest.main()
