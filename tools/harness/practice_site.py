"""The practice site (tools/practice-site/practice_site.py) in a process of
a harness's own on a loopback port, and its record of what the pages saw."""

import json
import subprocess
import sys
import time
import urllib.request

from processes import start_process, stop_process

# In the path of the requests that measure the site's clock.
CALIBRATION = "harness=calibrate"


def matching(events, kind=None, **fields):
    """The record's entries of a kind (any when None) whose fields hold these values."""
    return [e for e in events
            if (kind is None or e["kind"] == kind) and all(e.get(k) == v for k, v in fields.items())]


class PracticeSite:
    def __init__(self, script, hang=(), latency_ms=0, login=True):
        """login=False starts the site with --no-login: its game pages open
        to anyone, for harnesses whose subject is not the login."""
        self.script = script
        self.port = 0
        self.process = None
        self.login = login
        self.start(hang, latency_ms)

    def start(self, hang=(), latency_ms=0):
        """Starts the site: on a free port the first time, after stop() on
        the port it had.  hang and latency_ms are the site's --hang prefixes
        and --latency-ms."""
        command = [sys.executable, self.script, "--port", str(self.port)]
        for prefix in hang:
            command += ["--hang", prefix]
        if latency_ms:
            command += ["--latency-ms", str(latency_ms)]
        if not self.login:
            command.append("--no-login")
        deadline = time.monotonic() + 20
        while True:
            self.started = time.monotonic()
            process = start_process(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            line = process.stdout.readline().strip()
            # The record's times count from the site's start, on the same
            # monotonic clock as ours: between these two moments.
            self.started_at = time.monotonic()
            if line.startswith("http://127.0.0.1:"):
                break
            stop_process(process)
            process.stdout.close()
            if not self.port or time.monotonic() > deadline:
                raise RuntimeError("the practice site did not start on port %d (said %r)" % (self.port, line))
            time.sleep(0.3)           # the port may still be held by the stopped one
        self.process = process
        self.base = line
        self.port = int(line.rsplit(":", 1)[1])

    def stop(self):
        if self.process:
            stop_process(self.process)
            self.process.stdout.close()
            self.process = None

    # -- the site's clock

    def now(self):
        """The present moment on the record's clock, a little behind at most."""
        return time.monotonic() - self.started_at

    def time(self):
        """The present moment on the record's clock, a little ahead at most."""
        return time.monotonic() - self.started

    def calibrate(self, tries=5):
        """Measures the offset with record time + offset = time.monotonic()
        here (kept as offset), with page requests whose entries' path holds
        CALIBRATION. The inbox it asks for must be open: a site with login=False."""
        best = None
        for _ in range(tries):
            before = time.monotonic()
            self._get("/Game/Messages/ListMessages/?box=inbox&w=pl-world3&" + CALIBRATION)
            after = time.monotonic()
            mine = [e for e in self.record() if CALIBRATION in e.get("path", "")]
            if best is None or after - before < best[0]:
                best = (after - before, (before + after) / 2 - mine[-1]["time"])
        self.offset = best[1]
        return self.offset

    # -- the test controls (/__control/)

    def end_sessions(self):
        """Ends every session, as the game does at night; returns the record's entry."""
        return self._control("end-sessions")

    def end_sessions_at_press(self, press, reload=False):
        """Ends every session at the press-th press the pages report from now
        on; with reload, that page loads itself again (the login page)."""
        return self._control("end-sessions?at_press=%d%s" % (press, "&reload=1" if reload else ""))

    def away(self, seconds, mode):
        """Takes the site away for that long: mode "refuse" refuses connections
        (the record too), "hang" takes them and never answers."""
        return self._control("away?seconds=%g&mode=%s" % (seconds, mode))

    def fail(self, seconds, status=500):
        """Pages answer status for that long."""
        return self._control("fail?seconds=%g&status=%d" % (seconds, status))

    def friends_variant(self, variant):
        """From now on the friends pages are "light" ones (one report a burst,
        nothing for each press) or "full" ones (a report for every event)."""
        return self._control("friends-page?variant=" + variant)

    def _control(self, what):
        return json.loads(self._get("/__control/" + what, data=b""))["event"]

    # -- the record

    def _get(self, path, data=None):
        with urllib.request.urlopen(self.base + path, data=data, timeout=10) as reply:
            return reply.read()

    def record(self):
        """Every entry of the site's record (/__record)."""
        return json.loads(self._get("/__record"))["events"]

    def reset(self):
        self._get("/__record/reset", data=b"")

    def gather(self, kept):
        """Takes the record's entries into kept (seq: entry), for a run that
        outgrows the site's record (it keeps only its newest entries): call
        it often enough that no entry is dropped between two calls, which
        it checks. Returns kept."""
        events = self.record()
        if events and events[0]["seq"] > (max(kept) if kept else 0) + 1:
            raise AssertionError("the site dropped entries %d to %d of its record before they were gathered"
                                 % ((max(kept) if kept else 0) + 1, events[0]["seq"] - 1))
        kept.update((e["seq"], e) for e in events)
        return kept

    def events(self, kind=None, **fields):
        return matching(self.record(), kind, **fields)

    def views(self, page=None):
        return [e for e in self.events("view") if page is None or e["page"] == page]

    def presses(self, since_seq=0):
        """Every press of the mouse button that reached a page, after an entry of the record."""
        return [e for e in self.events("press") if e["seq"] > since_seq]

    def last_seq(self):
        events = self.events()
        return events[-1]["seq"] if events else 0
