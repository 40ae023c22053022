"""The program's boxes, read through the accessibility bus in a process of
their own (this file run with --read-boxes), so that a slow bus never holds
the run up."""

import json
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import main_window as mw  # noqa: E402
from accessibility import Accessibility  # noqa: E402
from processes import stop_process  # noqa: E402
from soak_facts import log  # noqa: E402


class BoxReader:
    """Reads the text of the program's boxes through the accessibility bus.

    The readings are made by one child process that keeps its connection to
    the bus, each with a time limit: libatspi can deadlock on re-entrant
    D-Bus dispatch, and a stuck reading must not stop the run (the child is
    then ended and a new one started). A reading that does not finish says
    how far it got."""

    LIMIT = 5.0

    def __init__(self):
        probe = subprocess.run([sys.executable, "-c", "import gi; gi.require_version('Atspi', '2.0')"],
                               capture_output=True)
        self.available = probe.returncode == 0
        self.timeouts = 0
        self.last_complaint = None
        self.child = None
        self.steps_file = None

    def _start(self):
        self.steps_file = tempfile.TemporaryFile(mode="w+")
        self.child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--read-boxes"],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.steps_file,
                                      text=True, bufsize=1)

    def close(self):
        if self.child is not None:
            stop_process(self.child)
            self.child = None
            self.steps_file.close()

    def box_texts(self):
        """The label texts of the program's boxes, or None when none could be read."""
        if not self.available:
            return None
        if self.child is None or self.child.poll() is not None:
            self.close()
            self._start()
        begin = time.monotonic()
        self.steps_file.seek(0, os.SEEK_END)
        mark = self.steps_file.tell()
        try:
            self.child.stdin.write("read\n")
            self.child.stdin.flush()
            ready, _, _ = select.select([self.child.stdout], [], [], self.LIMIT)
            answer = self.child.stdout.readline() if ready else ""
        except OSError:
            answer = ""
        if not answer:
            self.timeouts += 1
            self.steps_file.seek(mark)
            log("reading the boxes did not finish in %.1f s; %s"
                % (time.monotonic() - begin, self.steps(self.steps_file.read(), begin)))
            self.close()
            return None
        reading = json.loads(answer)
        texts = [t for t in reading["texts"] if t]
        complaint = reading["error"]
        if not texts and complaint and complaint != self.last_complaint:
            self.last_complaint = complaint
            log("reading the boxes: %s" % complaint[-300:])
        return texts or None

    @staticmethod
    def steps(stderr, begin):
        """How far a reading that did not finish got: each step's moment, from its start."""
        done = ["%s at %.1f s" % (p[1], float(p[2]) - begin)
                for p in (l.split() for l in stderr.splitlines()) if len(p) == 3 and p[0] == "step"]
        return "it got to: " + (", ".join(done) if done else "nothing (the reader had not started)")


def box_labels(a11y, node, depth=0):
    """The texts of the labels in a window, in the tree's order; a call the
    program does not answer raises (a screen reader would be left waiting)."""
    if node is None or depth > 8:
        return []
    found = [node.get_name()] if node.get_role() == a11y.Atspi.Role.LABEL and node.get_name() else []
    for i in range(node.get_child_count()):
        found += box_labels(a11y, node.get_child_at_index(i), depth + 1)
    return found


def read_boxes():
    """Answers each line on standard input with the label texts of every
    window of the program but the main one (a JSON line)."""
    def step(name):
        # The clock is the machine's: the caller tells how far each step got.
        sys.stderr.write("step %s %.3f\n" % (name, time.monotonic()))
        sys.stderr.flush()

    step("started")
    a11y = Accessibility(timeout_ms=2000)   # a call that gets no answer fails instead of waiting
    for _ in sys.stdin:
        step("asked")
        texts, error = [], ""
        try:
            app = a11y.find_app()
            if app is None:
                error = "no application of the program on the bus"
            else:
                step("app")
                app.set_cache_mask(a11y.Atspi.Cache.NONE)
                boxes = [(name, w) for name, w in a11y.windows() if not mw.is_main_caption(name)]
                step("windows")
                for name, window in boxes:
                    texts.append(" ".join(box_labels(a11y, window)))
                    step("labels")
        except Exception as e:    # the program went away, or does not answer
            error = "the program's windows: %s" % e
        print(json.dumps({"texts": texts, "error": error}), flush=True)
    return 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--read-boxes"]:
        sys.exit(read_boxes())
