"""An X server (Xvfb) of a harness's own."""

import os
import random
import subprocess

from processes import start_process, stop_process

DISPLAYS = range(50, 150)


NO_REPEAT_MS = 60000         # a key held this long before the server repeats it


class Xvfb:
    """Xvfb on a display number no other server holds, listening on its local
    socket only; ready once it answers.

    args: more of Xvfb's options.  prepare(display), when given, sets the
    server up before anyone else uses it; the server then keeps what it set
    (without -noreset it goes back to its first state whenever its last
    client leaves)."""

    def __init__(self, args=(), screen="1280x1024", prepare=None):
        self.process = None
        self.display = None
        args = list(args) + (["-noreset"] if prepare else [])
        for number in random.sample(DISPLAYS, len(DISPLAYS)):
            if os.path.exists("/tmp/.X%d-lock" % number) or os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            if self._start(number, screen, args):
                break
        else:
            raise RuntimeError("no free X display between :%d and :%d" % (DISPLAYS[0], DISPLAYS[-1]))
        if prepare:
            try:
                prepare(self.display)
            except BaseException:
                self.stop()
                raise

    def _start(self, number, screen, args):
        ready_read, ready_write = os.pipe()
        # No key repeats: on a busy machine a key's release can come late
        # enough after its press for the server to repeat it ("http:::").
        process = start_process(["Xvfb", ":%d" % number, "-screen", "0", screen + "x24", "-nolisten", "tcp",
                                 "-ardelay", str(NO_REPEAT_MS), "-displayfd", str(ready_write)] + args,
                                pass_fds=(ready_write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(ready_write)
        with os.fdopen(ready_read, "rb") as ready:
            # The display number once it listens; nothing if it ended (another
            # server took the number meanwhile).
            answer = ready.readline().strip()
        if answer != str(number).encode():
            stop_process(process)
            return False
        self.process = process
        self.display = ":%d" % number
        return True

    def env(self, **extra):
        """This process's environment for a client of this display."""
        env = dict(os.environ, DISPLAY=self.display, **extra)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def stop(self):
        stop_process(self.process)
        self.process = None
