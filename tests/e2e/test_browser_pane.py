"""The browser pane on its own (through rediv_browser_pane_probe): what it reports
while a page loads, which addresses it loads, that only the newest
navigation's end is reported, and, with clicks made inside the program,
that the user's own click in the pane answers none of the program's."""

import http.server
import queue
import socket
import subprocess
import sys
import threading
import time
import unittest

import rediv_session as rs
from xdotool import xdotool  # noqa: E402  (tools/harness, on the path rediv_session sets)

PROBE = sys.argv[1]


class PageServer(http.server.ThreadingHTTPServer):
    """Loopback pages; a path starting with /hold is answered only once
    release is set."""
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), PageHandler)
        self.requests = []
        self.release = threading.Event()
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.server_address[1]

    def paths(self):
        return [p for p in self.requests if p != "/favicon.ico"]

    def stop(self):
        self.release.set()
        self.shutdown()
        self.server_close()


class PageHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.server.requests.append(self.path)
        if self.path.startswith("/hold"):
            self.server.release.wait(30)
        body = b"<!DOCTYPE html><html><body><p>page</p></body></html>"
        if self.path.startswith("/busy"):
            # The page's script is busy for a while after the load: the input
            # handed to the pane meanwhile waits, in its order, for the page.
            body = (b"<!DOCTYPE html><html><body style='height: 2000px'><p>busy</p><script>"
                    b"setTimeout(function () { var end = Date.now() + BUSY_MS; while (Date.now() < end) {} }, 300);"
                    b"</script></body></html>").replace(b"BUSY_MS", str(BUSY_MS).encode())
        try:
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass  # the pane gave up on this page

    def log_message(self, *args):
        pass


BUSY_MS = 2500


class Probe:
    def __init__(self, display, args=()):
        env = {"DISPLAY": display, "PATH": "/usr/bin:/bin"}
        self.process = rs.start_process([PROBE, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, env=env)
        self.lines = []
        self.incoming = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_for("ready")

    def _read(self):
        for line in self.process.stdout:
            self.incoming.put(line.rstrip("\n"))

    def _collect(self, timeout):
        try:
            self.lines.append(self.incoming.get(timeout=timeout) if timeout else self.incoming.get_nowait())
            return True
        except queue.Empty:
            return False

    def said(self):
        """Every line so far."""
        while self._collect(0):
            pass
        return self.lines

    def wait_for(self, line, timeout=30):
        deadline = time.monotonic() + timeout
        while line not in self.lines:
            if time.monotonic() > deadline:
                raise AssertionError("the pane never said %r; it said %r" % (line, self.lines))
            self._collect(0.2)

    def settle(self, seconds):
        """Collects whatever else the pane says within the time given."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self._collect(0.1)

    def go(self, address):
        self.process.stdin.write("go %s\n" % address)
        self.process.stdin.flush()

    def click(self, x, y):
        self.process.stdin.write("click %d %d\n" % (x, y))
        self.process.stdin.flush()

    def stop(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.close()
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class BrowserPaneTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = rs.Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        self.server = PageServer()
        self.probe = Probe(self.xvfb.display)

    def tearDown(self):
        self.probe.stop()
        self.server.stop()

    def finished_count(self):
        return self.probe.said().count("finished")

    def test_reports_a_load_from_start_to_end(self):
        address = self.server.base + "/page"
        self.probe.go(address)
        self.probe.wait_for("finished")
        lines = self.probe.lines
        self.assertNotIn("delivered inside navigate", lines)
        self.assertEqual(lines.index("navigate true"), 1)  # right after "ready": nothing came first
        # The engine's estimate as it came, in percent; the program's widget
        # layer shapes it (and reports the end as -1 of 100).
        progress = [tuple(map(int, l.split()[1:])) for l in lines if l.startswith("progress ")]
        self.assertTrue(progress, "no progress while loading")
        for position, maximum in progress:
            self.assertEqual(maximum, 100)
            self.assertTrue(0 <= position <= 100, position)
        statuses = [l[len("status "):] for l in lines if l.startswith("status")]
        self.assertIn(address, statuses)
        self.assertEqual(statuses[-1], "")
        self.assertLess(lines.index("started"), lines.index("finished"))
        self.assertEqual(lines.count("finished"), 1)

    def test_loads_the_address_it_is_given(self):
        # Addresses come final (see ui/page_address.h): the pane adds nothing.
        cases = [("a full address", self.server.base + "/full?x=1", ["/full?x=1"]),
                 ("the empty page", "about:blank", [])]
        for what, address, expected in cases:
            with self.subTest(address=what):
                before_finished, before_requests = self.finished_count(), len(self.server.paths())
                self.probe.go(address)
                rs.wait_for("the load to end", lambda: self.finished_count() == before_finished + 1, 30)
                self.assertEqual(self.server.paths()[before_requests:], expected)

    def test_a_load_that_fails_ends_too(self):
        self.probe.go("http://127.0.0.1:%d/" % closed_port())
        self.probe.wait_for("finished")
        self.probe.settle(2)
        self.assertEqual(self.finished_count(), 1)

    def test_only_the_newest_navigation_reports_its_end(self):
        cases = [("while the first is loading", True), ("right after the first", False)]
        for what, first_has_started in cases:
            with self.subTest(second_navigation=what):
                self.server.release.clear()
                before = self.finished_count()
                self.probe.go(self.server.base + "/hold-" + str(first_has_started))
                if first_has_started:
                    rs.wait_for("the first page to be asked for",
                                lambda: any(p.startswith("/hold") for p in self.server.paths()), 30)
                self.probe.go(self.server.base + "/second")
                # The first page is still held: this end can only be the second's.
                rs.wait_for("the second load to end", lambda: self.finished_count() > before, 30)
                self.server.release.set()
                self.probe.settle(2)
                self.assertEqual(self.finished_count(), before + 1, self.probe.lines)
                self.assertNotIn("delivered inside navigate", self.probe.lines)


class ClicksInsideTheProgramTest(unittest.TestCase):
    """The pane's page reports every press and release it takes, the user's
    as well as the program's. Held back by the page's busy script, the
    user's click, made through X just before the program's, reaches the page
    while the program's click waits for its own: it must neither settle that
    click as missed nor stand in for it."""
    # The probe's form lies at (31, 177), the pane 8 pixels up inside it.
    PROGRAM_POINT = (400, 420)

    @classmethod
    def setUpClass(cls):
        cls.xvfb = rs.Xvfb()

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def setUp(self):
        self.server = PageServer()
        self.probe = Probe(self.xvfb.display, ["--background-clicks"])

    def tearDown(self):
        self.probe.stop()
        self.server.stop()

    def test_the_users_click_in_the_pane_answers_none_of_the_programs(self):
        env = {"DISPLAY": self.xvfb.display, "PATH": "/usr/bin:/bin"}
        cases = [("elsewhere in the pane, before the program's", (600, 600), True),
                 ("elsewhere in the pane, after the program's", (600, 600), False),
                 ("at the program's point, before it", self.PROGRAM_POINT, True)]
        for n, (what, user_point, user_first) in enumerate(cases):
            with self.subTest(user_click=what):
                before = self.probe.said().count("finished")
                self.probe.go(self.server.base + "/busy-%d" % n)
                rs.wait_for("the page to load", lambda: self.probe.said().count("finished") > before, 30)
                time.sleep(0.8)  # the page's script is busy by now
                received = len([l for l in self.probe.said() if l.startswith("received ")])
                if not user_first:
                    self.probe.click(*self.PROGRAM_POINT)
                    self.probe.wait_for("clicked whole")
                xdotool(env, "mousemove", *user_point)
                xdotool(env, "click", "1")
                time.sleep(0.3)  # handed to the pane by now, still waiting for the page
                if user_first:
                    self.probe.click(*self.PROGRAM_POINT)
                rs.wait_for("the pane's receipt", lambda: len(
                    [l for l in self.probe.said() if l.startswith("received ")]) > received, BUSY_MS / 1000 + 15)
                said = [l for l in self.probe.said() if l.startswith(("clicked ", "received "))]
                self.assertEqual(said[-1], "received 1 0", said)
                self.probe.lines.clear()


if __name__ == "__main__":
    rs.run_in_dbus_session()
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:])
