"""What the soak starts beside the program and reads back: the practice site,
restarted and taken away as the run asks, and every press the X server sees."""

import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
from practice_site import CALIBRATION, PracticeSite, matching  # noqa: E402
from processes import stop_process  # noqa: E402


class Site(PracticeSite):
    """The practice site, restartable on the same port; keeps every record."""

    def __init__(self, script):
        self.instances = []           # [offset, last seq, events]
        # Its subject is the program across restarts of the site, which end
        # every session: the pages are left open (--no-login).
        super().__init__(script, login=False)

    def start(self, hang=(), latency_ms=0):
        super().start(hang, latency_ms)
        self.instances.append([self.calibrate(), 0, []])

    def collect(self):
        """Fetches what the running site recorded since the last call."""
        if self.process is None or self.process.poll() is not None:
            return
        instance = self.instances[-1]
        try:
            events = self.record()
        except OSError:
            return
        for e in events:
            if e["seq"] > instance[1] and CALIBRATION not in e.get("path", ""):
                e = dict(e, at=e["time"] + instance[0])
                instance[2].append(e)
        if events:
            instance[1] = max(instance[1], events[-1]["seq"])

    def stop(self):
        self.collect()
        super().stop()

    def events(self, kind=None, **fields):
        return matching([e for inst in self.instances for e in inst[2]], kind, **fields)


class Presses:
    """Every button press the X server processes, whoever made it, with the
    time it was read (CLOCK_MONOTONIC, as time.monotonic() here)."""

    def __init__(self, recorder, env):
        self.process = subprocess.Popen([recorder], env=env, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "READY":
            stop_process(self.process)
            raise RuntimeError("%s did not start recording" % recorder)
        self.presses = []                         # (time, x, y)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        for line in self.process.stdout:
            parts = line.split()
            if len(parts) == 6 and parts[0] == "EV" and parts[1] == "4":
                self.presses.append((int(parts[3]) / 1e9, int(parts[4]), int(parts[5])))

    def stop(self):
        stop_process(self.process)
