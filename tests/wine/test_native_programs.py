"""Windows programs of their own (in platform/win32/tests/) that test one part
of the program against Wine's real Windows interfaces, each on a private Xvfb
display: pane_site_test.cpp (the browser pane's OLE site with a stand-in
control), pane_document_test.cpp (which document the pane says it shows,
with Wine's WebBrowser control on the practice site), pane_cookies_test.cpp
(the pane's cookies kept to its program, against Wine's WinINet),
session_watch_test.cpp (a lock, a screen saver and a disconnection),
pointer_test.cpp (which clicks count as landed on a real message queue) and
pointer_motion_test.cpp (the mouse's raw input for the readout)."""

import http.server
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import wine_harness as wh


def unused_port():
    """A loopback port nobody listens on: a connection there is refused."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Redirect:
    """A server that answers every request with a redirect to `to`."""

    def __init__(self, to):
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(302)
                self.send_header("Location", to)
                self.send_header("Content-Length", "0")
                self.end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.address = "http://127.0.0.1:%d/Game/Ranking/" % self.server.server_port

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(10)


class NativePrograms(unittest.TestCase):
    def run_program(self, variable, *args, display=None):
        own = display is None
        if own:
            display = wh.Xvfb()
        try:
            out = subprocess.run(["wine", os.environ[variable], *args], env=wh.wine_env(display.display),
                                 capture_output=True, timeout=180)
        finally:
            if own:
                display.stop()
        report = out.stdout.decode("utf-8", "replace")
        self.assertEqual(out.returncode, 0, report + out.stderr.decode("utf-8", "replace")[-2000:])
        self.assertIn("ok (0 failed)", report)
        return report

    def test_pane_site_with_a_stand_in_control(self):
        self.run_program("REDIV_PANE_SITE_TEST")

    def test_pane_document_after_redirects_http_errors_and_refused_connections(self):
        desktop = wh.Desktop()
        redirect = None
        try:
            page = desktop.site.base + "/"
            redirect = Redirect(page)
            missing = desktop.site.base + "/Game/Nowhere/"
            self.run_program("REDIV_PANE_DOCUMENT_TEST", page, missing, redirect.address,
                             "http://127.0.0.1:%d/Game/Social/" % unused_port(), display=desktop.xvfb)
            # The loads reached the site: the page (three times, the redirect's
            # one among them) and the missing one.
            self.assertEqual([v["path"] for v in desktop.site.views()], ["/", "/", "/", "/"])
        finally:
            if redirect:
                redirect.stop()
            desktop.close()

    def test_cookies_of_the_pane_stay_with_its_program(self):
        """A cookie set by one process, with or without the asking the pane
        does before its first request: the process reads it back (the
        asking leaves the player's login working), and the next process of
        the same user (a second program, or the next run) does not see it.
        Wine takes the asking but still writes a cookie the site asks to
        keep into the user's store (Windows holds it as a session cookie):
        that is printed, not checked, here."""
        stamp = "%d%d" % (os.getpid(), int(time.time()))
        for mode in ("set", "set-own"):
            with self.subTest(mode=mode):
                name = "%s%s" % (mode.replace("-", ""), stamp)
                self.run_program("REDIV_PANE_COOKIES_TEST", mode, "session", name)
                self.assertIn(name + " absent", self.run_program("REDIV_PANE_COOKIES_TEST", "read", name))
        name = "lasting" + stamp
        self.run_program("REDIV_PANE_COOKIES_TEST", "set-own", "lasting", name)
        print("a lasting cookie after the asking, in the next process: %s" % self.run_program(
            "REDIV_PANE_COOKIES_TEST", "read", name).split()[1], flush=True)

    def test_session_watch_tells_a_lock_a_screen_saver_and_a_disconnection_apart(self):
        self.run_program("REDIV_SESSION_WATCH_TEST")

    def test_pointer_motion_registers_raw_input_and_tells_each_move(self):
        self.run_program("REDIV_POINTER_MOTION_TEST")

    def test_pointer_input_counts_only_what_the_pane_took_at_its_point(self):
        """The program asks for the user's clicks ("user-click X Y N" on its
        standard output); they are made through X, as a person's are, and
        answered with the file clicked-N."""
        display = wh.Xvfb()
        answers = tempfile.mkdtemp(prefix="pointer-test-", dir=wh.WORK)
        program = subprocess.Popen(["wine", os.environ["REDIV_POINTER_TEST"], "Z:" + answers.replace("/", "\\")],
                                   env=wh.wine_env(display.display), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        errors = []
        threading.Thread(target=lambda: errors.append(program.stderr.read()), daemon=True).start()
        report = []
        try:
            for raw in program.stdout:
                line = raw.decode("utf-8", "replace")
                report.append(line)
                if line.startswith("user-click "):
                    x, y, n = line.split()[1:]
                    wh.xdotool.xdotool(display.env(), "mousemove", x, y, "click", "1")
                    open(os.path.join(answers, "clicked-" + n), "w").close()
            program.wait(timeout=180)
        finally:
            if program.poll() is None:
                wh.stop_process(program, timeout=5)
            display.stop()
            shutil.rmtree(answers, ignore_errors=True)
        text = "".join(report)
        print("".join(line for line in report if line.startswith("minimised")), end="", flush=True)
        self.assertEqual(program.returncode, 0, text + b"".join(errors).decode("utf-8", "replace")[-2000:])
        self.assertIn("ok (0 failed)", text)
        self.assertIn("user-click 300 300 3", text, "the user's clicks were asked for and made")


if __name__ == "__main__":
    unittest.main()
