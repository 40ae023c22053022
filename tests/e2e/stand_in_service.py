"""A stand-in D-Bus service of the tests' own (fake_screensaver.py,
fake_notifications.py) run on the test's session bus, its calls collected
from the JSON lines it prints."""

import json
import os
import subprocess
import sys
import threading

import rediv_session as rs

HERE = os.path.dirname(os.path.abspath(__file__))


class StandInService:
    def __init__(self, script):
        self.calls = []
        self.ready = threading.Event()
        self.process = rs.start_process([sys.executable, os.path.join(HERE, script)],
                                        stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(30):
            self.stop()
            raise RuntimeError("the stand-in service %s did not start" % script)

    def _read(self):
        for line in self.process.stdout:
            if line.strip() == "ready":
                self.ready.set()
            elif line.strip():
                self.calls.append(json.loads(line))

    def of(self, method):
        return [c for c in list(self.calls) if c["method"] == method]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()
