"""What the site holds while it runs: its record, its sessions, and the windows
the test controls open (pages that hang or fail, the sessions' end at a press)."""

import threading
import time

from site_record import Record
from site_sessions import Sessions


class Site:
    def __init__(self, hang_prefixes=(), latency_ms=0, login_required=True):
        self.started = time.monotonic()
        self.record = Record(self.started)
        self.sessions = Sessions()
        self.hang_prefixes = tuple(hang_prefixes)
        self.latency_s = latency_ms / 1000.0
        self.login_required = login_required
        self.friends_variant = "full"   # or "light": FRIENDS_LIGHT_JS
        self._lock = threading.Lock()
        self._hang_until = 0.0
        self._fail_until = 0.0
        self._fail_status = 500
        self._presses_left = 0     # presses until the sessions end (0: not armed)
        self._press_armed = (0, False)

    # The test controls' windows, on the monotonic clock.

    def hang_for(self, seconds):
        with self._lock:
            self._hang_until = time.monotonic() + seconds

    def hanging(self):
        with self._lock:
            return time.monotonic() < self._hang_until

    def hang_ends(self):
        with self._lock:
            return self._hang_until

    def end_sessions_at_press(self, press, reload):
        with self._lock:
            self._presses_left = press
            self._press_armed = (press, reload)

    def press_counted(self):
        """A press was reported: (at_press, reload) when the sessions end at it, else None."""
        with self._lock:
            if self._presses_left == 0:
                return None
            self._presses_left -= 1
            return self._press_armed if self._presses_left == 0 else None

    def fail_for(self, seconds, status):
        with self._lock:
            self._fail_until = time.monotonic() + seconds
            self._fail_status = status

    def failing(self):
        """The status pages answer with now (a 5xx), or None."""
        with self._lock:
            return self._fail_status if time.monotonic() < self._fail_until else None
