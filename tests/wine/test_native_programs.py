"""Windows programs of their own that test one part of the program against
Wine's real Windows interfaces, each on a private Xvfb display:
pane_site_test.cpp (the browser pane's OLE site with a stand-in control) and
pointer_test.cpp (which clicks count as landed on a real message queue)."""

import os
import subprocess
import unittest

import wine_harness as wh


class NativePrograms(unittest.TestCase):
    def run_program(self, variable):
        display = wh.Xvfb()
        try:
            out = subprocess.run(["wine", os.environ[variable]], env=wh.wine_env(display.display),
                                 capture_output=True, timeout=120)
        finally:
            display.stop()
        report = out.stdout.decode("utf-8", "replace")
        self.assertEqual(out.returncode, 0, report + out.stderr.decode("utf-8", "replace")[-2000:])
        self.assertIn("ok (0 failed)", report)

    def test_pane_site_with_a_stand_in_control(self):
        self.run_program("REDIV_PANE_SITE_TEST")

    def test_pointer_input_counts_only_what_the_pane_took_at_its_point(self):
        self.run_program("REDIV_POINTER_TEST")


if __name__ == "__main__":
    unittest.main()
