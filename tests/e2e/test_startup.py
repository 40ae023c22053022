"""Starting where the program cannot work: it says why and does not start."""

import re
import subprocess
import sys
import unittest

import rediv_session as rs
from processes import environment_without  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROGRAM, SITE = sys.argv[1], sys.argv[2]


def run_program(env, timeout=60):
    return subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=timeout)


class StartupTest(unittest.TestCase):
    def test_refuses_a_desktop_where_it_cannot_move_the_pointer(self):
        cases = [("no display at all", None, "no X11 display"),
                 ("an X server without XTEST", ("-extension", "XTEST"), "no XTEST extension")]
        for what, server_args, reason in cases:
            with self.subTest(desktop=what):
                xvfb = rs.Xvfb(server_args) if server_args is not None else None
                try:
                    env = environment_without("DISPLAY", "WAYLAND_DISPLAY", "REDIV_GAME_SITE")
                    if xvfb:
                        env["DISPLAY"] = xvfb.display
                    result = run_program(env)
                finally:
                    if xvfb:
                        xvfb.stop()
                self.assertEqual(result.returncode, 1)
                self.assertIn("cannot move the mouse pointer", result.stderr)
                self.assertIn(reason, result.stderr)
                self.assertIn("needs an X11 display with the XTEST extension", result.stderr)

    def test_background_mode_refuses_a_desktop_with_no_display_at_all(self):
        """With -b a Wayland display would do, but neither display opens."""
        cases = [("neither WAYLAND_DISPLAY nor DISPLAY", {}),
                 ("a WAYLAND_DISPLAY and a DISPLAY that name nothing",
                  {"WAYLAND_DISPLAY": "rediv-no-compositor", "DISPLAY": ":65000"})]
        for what, extra in cases:
            with self.subTest(environment=what):
                env = dict(environment_without("DISPLAY", "WAYLAND_DISPLAY", "REDIV_GAME_SITE"), **extra)
                result = subprocess.run([PROGRAM, "--background-clicks"], env=env, capture_output=True, text=True,
                                        timeout=60)
                self.assertEqual(result.returncode, 1)
                self.assertIn("no display could be opened", result.stderr)
                self.assertNotIn("cannot move the mouse pointer", result.stderr)

    def test_a_bad_site_setting_is_reported_in_an_error_box(self):
        with rs.Session(PROGRAM, SITE, env={"REDIV_GAME_SITE": "ftp://127.0.0.1"}) as session:
            rs.wait_for("the error box", lambda: session.visible_windows("^Rediv Bot$"), 60, 0.2)
            self.assertIsNone(session.program.poll())  # waits for the user to read it
            session.key("Return")
            session.program.wait(timeout=30)
            self.assertEqual(session.program.returncode, 2)
            self.assertTrue(re.search(r"REDIV_GAME_SITE must be .*ftp://127\.0\.0\.1", session.program_output()))


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
