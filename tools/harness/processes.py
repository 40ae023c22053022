"""Starting and ending the processes a harness runs, by their PID."""

import ctypes
import os
import signal
import subprocess
import time

from procfs import child_pids, pid_alive


def environment_without(*names):
    """This process's environment less the variables named: for a program
    started where there is no desktop (no DISPLAY, no session bus, ...)."""
    return {name: value for name, value in os.environ.items() if name not in names}


def _die_with_parent():
    """In a child before exec: end when the harness ends, however it ends."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def start_process(args, **kwargs):
    """A child process that cannot outlive the harness (start it from the
    main thread: the signal comes when the starting thread ends)."""
    return subprocess.Popen(args, preexec_fn=_die_with_parent, **kwargs)


def stop_process(process, timeout=10):
    """Ends a process this harness started, then waits briefly for its
    children (WebKit's web and network processes end with their UI process)
    and kills any that stay."""
    if process is None or process.poll() is not None:
        return
    helpers = child_pids(process.pid)
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    _end_helpers(helpers)


def kill_process(process):
    """SIGKILL to a process this harness started, as a crash ends it (it
    lets go of nothing itself), then its children as stop_process does."""
    helpers = child_pids(process.pid)
    process.kill()
    process.wait()
    _end_helpers(helpers)


def _end_helpers(helpers):
    """Waits briefly for the children of a process that ended, and kills any that stay."""
    deadline = time.monotonic() + 5
    for pid in helpers:
        while pid_alive(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if pid_alive(pid):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
