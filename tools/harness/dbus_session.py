"""Running a harness script inside a D-Bus session of its own."""

import atexit
import os
import shutil
import signal
import sys
import tempfile


def run_in_dbus_session(name):
    """Re-runs this script inside a fresh D-Bus session bus, once.

    The session gets a runtime directory of its own too: the accessibility
    bus puts its socket there, and sessions sharing one (the default,
    ~/.cache, is shared) would talk to each other's programs, or to none.
    name tells the harnesses' sessions apart (REDIV_<NAME>_RUNTIME_DIR).
    """
    variable = "REDIV_%s_RUNTIME_DIR" % name.upper()
    runtime_dir = os.environ.get(variable)
    if runtime_dir:
        atexit.register(shutil.rmtree, runtime_dir, True)
        # Stopped from outside (a test timeout): still end what was started.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
        return
    runtime_dir = tempfile.mkdtemp(prefix="rediv-%s-" % name)
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime_dir, **{variable: runtime_dir})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable] + sys.argv, env)
