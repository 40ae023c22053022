"""Every pointer event the X server processes (motions, presses and
releases), the program's and the test's alike, in the server's own order,
read through the RECORD extension by tools/harness/c/xrecord_bursts.c."""

import subprocess
import threading

import rediv_session as rs

KINDS = {4: "press", 5: "release", 6: "motion"}   # the X event types recorded


class PointerRecord:
    """The events from when the recorder said READY until stop(); read as
    they come, so that the recorder never waits on a full pipe."""

    def __init__(self, recorder, env):
        self.process = rs.start_process([recorder], env=env, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "READY":
            rs.stop_process(self.process)
            raise RuntimeError("%s did not start recording" % recorder)
        self.lines = []
        self.reader = threading.Thread(target=lambda: self.lines.extend(self.process.stdout), daemon=True)
        self.reader.start()

    def events(self):
        """The pointer events recorded so far, each (kind, (x, y) on the
        screen, the X server's time in ms); kind is "motion", "press" or
        "release"."""
        events = []
        for line in list(self.lines):
            fields = line.split()
            if len(fields) == 6 and fields[0] == "EV" and int(fields[1]) in KINDS:
                events.append((KINDS[int(fields[1])], (int(fields[4]), int(fields[5])), int(fields[2])))
        return events

    def stop(self):
        """Ends the record: every event, as events() gives them."""
        rs.stop_process(self.process)
        self.reader.join(timeout=30)
        return self.events()
