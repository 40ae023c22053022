"""The GTK desktop's pointer and its look at the window stacking, against a
real X server: the C++ tests of platform/gtk/tests/x_desktop_test.cpp run on
a display of their own."""

import os
import subprocess
import sys
import unittest

import rediv_session as rs

TESTS = sys.argv[1]


class XDesktopTest(unittest.TestCase):
    def test_the_x_desktop_tests_pass_on_a_real_server(self):
        xvfb = rs.Xvfb()
        try:
            env = dict(os.environ, DISPLAY=xvfb.display)
            env.pop("WAYLAND_DISPLAY", None)
            result = subprocess.run([TESTS], env=env, capture_output=True, text=True, timeout=240)
        finally:
            xvfb.stop()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("[  PASSED  ]", result.stdout)


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
