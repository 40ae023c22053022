"""The logged-in sessions, by their cookie's token."""

import secrets
import threading


MAX_SESSIONS = 1000


class Sessions:
    def __init__(self):
        self._lock = threading.Lock()
        self._users = {}

    def create(self, name):
        token = secrets.token_hex(16)
        with self._lock:
            self._users[token] = name
            while len(self._users) > MAX_SESSIONS:
                del self._users[next(iter(self._users))]
        return token

    def user(self, token):
        with self._lock:
            return self._users.get(token)

    def end_all(self):
        """Ends every session, as the game does at night; returns how many there were."""
        with self._lock:
            count = len(self._users)
            self._users = {}
        return count
