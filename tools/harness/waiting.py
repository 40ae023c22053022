"""Waiting for a state instead of sleeping for a guessed time."""

import time


def wait_for(what, check, timeout=30.0, interval=0.1):
    """Polls check() until it returns something true, and returns that; fails
    after timeout seconds.  what names the state, or is a function that
    names it with what was seen last."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for %s after %.0f s" % (what() if callable(what) else what, timeout))
        time.sleep(interval)
