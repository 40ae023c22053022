"""The session ends in the middle of a pipe burst, as Windows tells it: the
window probe sends WM_QUERYENDSESSION to each of the program's top-level
windows once the program has pressed seven times, then WM_ENDSESSION. The
program presses nothing after it has answered the first, puts the pointer
back where the user left it, writes its turn's line (the clicks it made, and
that it was stopped) and ends with code 0 before Windows would end it."""

import unittest

import wine_harness as wh
import activities  # noqa: E402  (tools/harness, on the path wine_harness sets)
import main_window as mw  # noqa: E402

TAG_MASK, TAG = 0xFF000000, 0x52000000  # the extra information of the program's own events
PRESSES_BEFORE_THE_END = 7
STOPPED = "przerwano zamknięciem programu"      # the ending of a turn the stop cut short


def own(event):
    return event.get("injected") and event["extra"] & TAG_MASK == TAG


class SessionEnd(unittest.TestCase):
    def test_the_session_ends_in_the_middle_of_a_burst(self):
        desktop, main = wh.started_program(screen="1366x768")
        try:
            d = desktop
            user_at = (5, 5)
            watch = d.watch_mouse(120, end_session_after=PRESSES_BEFORE_THE_END)
            try:
                d.click(*wh.center(main, wh.by_class(d.children(main["hwnd"]), "Button", "Zapal wszystkie fajki")))
                d.move(*user_at)
                code = d.program.wait(timeout=90)
            finally:
                events = watch.stop()
            log = d.program_log()
        finally:
            desktop.close()

        self.assertEqual(code, 0, "exit code\n" + "\n".join(log))
        told = [e for e in events if e["event"] in ("queryendsession", "endsession")]
        self.assertEqual([e["event"] for e in told], ["queryendsession", "endsession"], told)
        asked_at = told[0]["time"]
        presses = [e for e in events if own(e) and e["event"] == "ldown"]
        print("%d presses, %d of them before the program answered WM_QUERYENDSESSION (tick %d)"
              % (len(presses), len([e for e in presses if e["time"] <= asked_at]), asked_at), flush=True)
        self.assertGreaterEqual(len(presses), PRESSES_BEFORE_THE_END)
        self.assertEqual([e for e in presses if e["time"] > asked_at], [], "a press after the program answered")
        self.assertLess(len(presses), 60, "the burst was not stopped")
        pressed_at = None
        for e in events:
            if own(e) and e["event"] == "ldown":
                pressed_at = (e["x"], e["y"])
            elif own(e) and e["event"] == "lup":
                self.assertEqual((e["x"], e["y"]), pressed_at, "a release off its press")
        moves = [e for e in events if own(e) and e["event"] == "move"]
        self.assertEqual((moves[-1]["x"], moves[-1]["y"]), user_at, "the pointer not put back where the user left it")

        lines = [l for l in activities.log_lines("\n".join(log), who="fajki") if l.ending == STOPPED]
        self.assertEqual(len(lines), 1, "\n".join(log))
        self.assertEqual(lines[0].clicks, len(presses) // 2, "\n".join(log))
        self.assertEqual(lines[0].missed, 0, "\n".join(log))


if __name__ == "__main__":
    unittest.main()
