"""The Windows program keeps the display and the system on while an activity
is ticked, and lets go when all are clear and when it ends: the calls of
SetThreadExecutionState, seen in Wine's trace of them (its ntdll warns of
each call with the flags)."""

import os
import re
import subprocess
import tempfile
import unittest

import wine_harness as wh

ES_CONTINUOUS, ES_SYSTEM_REQUIRED, ES_DISPLAY_REQUIRED = 0x80000000, 0x1, 0x2
AWAKE = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED
LET_GO = ES_CONTINUOUS
CALL = re.compile(rb"NtSetThreadExecutionState \((0x[0-9a-fA-F]+),")

MAP_FIGHTS = "Atakuj na mapie"
PIPES = "Zapal wszystkie fajki"


class TracedDesktop(wh.Desktop):
    """The harness's desktop, with the program's execution-state calls traced."""

    def start_program(self, args=()):
        self.trace = tempfile.TemporaryFile()
        env = wh.wine_env(self.display)
        env.update(WINEDEBUG="-all,warn+ntdll", REDIV_GAME_SITE=self.site.base)
        self.program = subprocess.Popen(["wine", os.environ["REDIV_WIN32_EXE"], *args], env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.trace)
        wh.wait_for("the program's first window", lambda: self.x_windows("Rediv", visible_only=False), timeout=60)

    def states(self):
        self.trace.seek(0)
        return [int(flags, 16) for flags in CALL.findall(self.trace.read())]

    def close(self):
        super().close()
        self.trace.close()


class KeepAwake(unittest.TestCase):
    def setUp(self):
        self.desktop = d = TracedDesktop()
        try:
            self.main = d.start_past_welcome()
        except BaseException:
            d.close()
            raise

    def tearDown(self):
        self.desktop.close()

    def box(self, caption):
        return wh.by_class(self.desktop.children(self.main["hwnd"]), "Button", caption)

    def toggle(self, caption, checked):
        # The box's own click message rather than the pointer: the ticked
        # activities click with the pointer, and a click of ours made while a
        # pipe burst runs lands where the burst has just put the pointer.
        self.desktop.probe("press", str(self.box(caption)["hwnd"]))
        wh.wait_for("%s %s" % (caption, "ticked" if checked else "clear"),
                    lambda: self.box(caption)["checked"] == int(checked))

    def expect_states(self, want):
        d = self.desktop
        try:
            wh.wait_for("%d execution-state calls" % len(want), lambda: len(d.states()) >= len(want), timeout=30)
        except AssertionError:
            self.fail("calls %s, wanted %s" % ([hex(s) for s in d.states()], [hex(s) for s in want]))
        self.assertEqual([hex(s) for s in d.states()], [hex(s) for s in want])

    def test_awake_while_an_activity_is_ticked_and_let_go_when_clear_and_at_the_end(self):
        self.assertEqual(self.desktop.states(), [], "nothing ticked at the start")
        self.toggle(MAP_FIGHTS, True)
        self.expect_states([AWAKE])
        self.toggle(PIPES, True)
        self.toggle(MAP_FIGHTS, False)
        self.toggle(PIPES, False)
        self.expect_states([AWAKE, LET_GO])

        self.toggle(PIPES, True)
        self.expect_states([AWAKE, LET_GO, AWAKE])
        self.desktop.probe("close", str(self.main["hwnd"]))
        self.assertEqual(self.desktop.program.wait(30), 0)
        self.expect_states([AWAKE, LET_GO, AWAKE, LET_GO])


if __name__ == "__main__":
    unittest.main()
