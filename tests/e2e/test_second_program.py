"""Two programs on one X display: the first started with the real pointer
holds it; a second one started so says at start that the pointer is taken,
names -b, clicks nothing and ends with status 1; one started with -b runs
beside the first; and once the first is killed (SIGKILL: no chance to let
go of anything) the pointer is free again for the next.

On the bare server, or under the window manager REDIV_DESKTOP names. The
second program's notice is read through the accessibility bus, its own
application found there by its process id (both programs are "rediv-bot"
there). "No click of it" is what the X server and the practice site saw
while its notice stood: every pointer event the server processed, from
any client, and the second program's own XTest and warp requests (through
the RECORD extension, tools/harness/c/hands_off.c), and every press and page view
the site recorded. The first program has no activity ticked, so anything
seen meanwhile would be the second's. The harness reads the pointer as an
X client, which a server grab (the claim's look-and-take is one) holds
back for a moment; RECORD sees the requests whatever the timing.
"""

import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

import rediv_session as rs
from pointer_watcher import PointerWatcher  # noqa: E402  (tools/harness)
from processes import kill_process, start_process, stop_process  # noqa: E402

PROGRAM, SITE = sys.argv[1], sys.argv[2]
NOTICE = "^%s$" % re.escape(rs.NOTICE_CAPTION)
TAKEN_WORDS = ["Na tym pulpicie inny Rediv Bot już klika", "kursorem myszy. Dwa boty zabierałyby sobie",
               "nawzajem kursor, więc ten się nie uruchomi.", "Uruchom go z opcją -b, a będzie klikał w tle,",
               "we własnym oknie, obok tamtego."]


class Another:
    """One more program on the session's display and site, with its own
    standard error and its own view of the accessibility bus."""

    def __init__(self, session, args=()):
        self.session = session
        self.err = tempfile.TemporaryFile()
        env = dict(session.env, REDIV_GAME_SITE=session.site.base)
        self.process = start_process([PROGRAM] + list(args), env=env, stdout=subprocess.DEVNULL, stderr=self.err)
        self.a11y = rs.Accessibility()

    def stderr(self):
        return os.pread(self.err.fileno(), os.fstat(self.err.fileno()).st_size, 0).decode("utf-8", "replace")

    def find_app(self):
        desktop = self.a11y.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            try:
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == self.process.pid:
                    self.a11y.app = app
                    return app
            except Exception:   # an application that went away, or does not answer
                continue
        return None

    def running(self):
        if self.process.poll() is not None:
            raise AssertionError("the other program ended (code %s): %s" % (self.process.returncode, self.stderr()))
        return None

    def notice_texts(self):
        """Its notice's texts, once the notice stands on the screen."""
        rs.wait_for("the other program on the accessibility bus", lambda: self.running() or self.find_app(), 60, 0.3)
        return rs.wait_for("its notice's texts", lambda: self.running() or self.a11y.window_texts(rs.NOTICE_CAPTION),
                           60, 0.3)

    def answer_notice(self):
        rs.wait_for("its notice's OK pressed", lambda: self.a11y.press_button_in(rs.NOTICE_CAPTION), 10, 0.2)

    def stop(self):
        stop_process(self.process)
        self.err.close()


def main_windows(session):
    return session.visible_windows("^%s" % re.escape(rs.mw.CAPTION_PREFIX))


class SecondProgramTest(unittest.TestCase):
    def test_a_second_program_with_the_pointer_says_so_and_clicks_nothing(self):
        with rs.Session(PROGRAM, SITE) as session:
            session.start_to_the_start_page()
            session.move_pointer_to_screen(700, 650)
            since = session.site.last_seq()
            second = Another(session)
            try:
                texts = second.notice_texts()
                box = rs.wait_for("its notice on the screen", lambda: second.running() or session.visible_windows(
                    NOTICE), 30, 0.2)[0]
                # Above the first program's main window, which is kept on
                # top: the user sees the words.
                rs.wait_for("its notice above the first program's main window",
                            lambda: session.stacked_above(box, session.main_window()), 10, 0.2)
                watcher = PointerWatcher(session.env, box)
                time.sleep(3)
                report = watcher.finish()
                words = [t for t in texts if t.startswith("Witaj")]
                self.assertEqual(len(words), 1, texts)
                self.assertEqual(words[0].split("\n"),
                                 ["Witaj drogi użytkowniku Rediv Bot!"] + TAKEN_WORDS + ["", "~Zuvadi"])
                for line in TAKEN_WORDS:
                    self.assertIn(line, second.stderr(), "standard error says it before the notice is answered")
                self.assertEqual(len(main_windows(session)), 1, "the second program shows no main window")
                second.answer_notice()
                self.assertEqual(second.process.wait(timeout=30), 1)
                self.assertEqual(report.get("fake_input"), 0)
                self.assertEqual(report.get("warp"), 0)
                self.assertEqual(report["events"], [], "no pointer event at all while its notice stood")
                self.assertEqual(set(report["at"]), {(700, 650)})
                self.assertEqual(session.pointer(), (700, 650))
                self.assertEqual([e for e in session.site.events() if e["seq"] > since], [],
                                 "the site saw nothing of it")
                session.check_running()
                self.assertEqual(len(main_windows(session)), 1)
            finally:
                second.stop()

    def test_a_background_program_starts_beside_the_pointer_program(self):
        with rs.Session(PROGRAM, SITE) as session:
            session.start()
            beside = Another(session, ["-b"])
            try:
                welcome = " ".join(beside.notice_texts())
                self.assertIn("Bot klika w tle", welcome)
                self.assertNotIn("-b", welcome)
                beside.answer_notice()
                rs.wait_for("two main windows", lambda: beside.running() or len(main_windows(session)) == 2, 30, 0.3)
                time.sleep(2)
                beside.running()
                session.check_running()
                self.assertNotIn("inny Rediv Bot", beside.stderr())
            finally:
                beside.stop()

    def test_the_pointer_is_free_again_once_the_first_is_killed(self):
        with rs.Session(PROGRAM, SITE) as session:
            session.start()
            kill_process(session.program)
            rs.wait_for("the main window gone", lambda: not main_windows(session), 30, 0.3)
            next_one = Another(session)
            try:
                welcome = " ".join(next_one.notice_texts())
                self.assertIn("Aby bot działał poprawnie", welcome)
                self.assertNotIn("inny Rediv Bot", welcome)
                next_one.answer_notice()
                rs.wait_for("its main window", lambda: next_one.running() or main_windows(session), 30, 0.3)
                self.assertNotIn("inny Rediv Bot", next_one.stderr())
                # And it holds the pointer now: one more started so is refused.
                refused = Another(session)
                try:
                    self.assertIn("Na tym pulpicie inny Rediv Bot już klika", " ".join(refused.notice_texts()))
                    refused.answer_notice()
                    self.assertEqual(refused.process.wait(timeout=30), 1)
                finally:
                    refused.stop()
            finally:
                next_one.stop()


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
