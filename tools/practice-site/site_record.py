"""The record of every page view and every event the pages report (/__record),
and the checking of an event a page sends (/__event)."""

import threading
import time

from site_geometry import FRIEND_ROWS, LOCATIONS, MAX_FRIENDS_PAGE, OPPONENTS
from site_addresses import ClientError


MAX_PRESS_PATH = 2048   # the address a press names
MAX_RECORD = 10000      # oldest entries are dropped beyond this


class Record:
    """Thread-safe list of what happened, numbered from 1."""

    def __init__(self, started):
        self._lock = threading.Lock()
        self._events = []
        self._seq = 0
        self._started = started

    def add(self, kind, page, user, **fields):
        with self._lock:
            self._seq += 1
            entry = {"seq": self._seq, "kind": kind, "page": page}
            entry.update(fields)
            entry["user"] = user
            entry["time"] = round(time.monotonic() - self._started, 3)
            self._events.append(entry)
            if len(self._events) > MAX_RECORD:
                del self._events[:len(self._events) - MAX_RECORD]
            return dict(entry)

    def events(self):
        with self._lock:
            return [dict(e) for e in self._events]

    def reset(self):
        with self._lock:
            self._events = []
            self._seq = 0


def _int_in(lo, hi):
    def check(value):
        return type(value) is int and lo <= value <= hi
    return check


_COORD = _int_in(-10000, 100000)


def _PAGE_MS(value):
    # The page's performance.now() (ms since it began loading); optional.
    return type(value) in (int, float) and 0 <= value <= 10 ** 10
_EVENT_FIELDS = {
    "arena_choose": ("arena", {"opponent": lambda v: v in OPPONENTS}),
    "fight": ("fight", {"location": lambda v: isinstance(v, str) and v in LOCATIONS}),
    "pipe_open": ("friends", {"friends_page": _int_in(1, MAX_FRIENDS_PAGE),
                              "row": _int_in(1, FRIEND_ROWS)}),
}
_EVENT_FIELDS["pipe_lit"] = _EVENT_FIELDS["pipe_open"]
_EVENT_FIELDS["pipe_closed"] = _EVENT_FIELDS["pipe_open"]
MAX_BURST_STEPS = 60    # a light friends page reports at most this many at once


def _burst_steps(value):
    # [[kind, row, page_ms], ...]: what the light friends page saw, in order.
    return (isinstance(value, list) and 0 < len(value) <= MAX_BURST_STEPS and
            all(isinstance(s, list) and len(s) == 3 and s[0] in ("pipe_open", "pipe_lit", "pipe_closed") and
                _int_in(1, FRIEND_ROWS)(s[1]) and _PAGE_MS(s[2]) for s in value))


_EVENT_FIELDS["pipe_burst"] = ("friends", {"friends_page": _int_in(1, MAX_FRIENDS_PAGE),
                                           "presses": _int_in(0, 100000), "releases": _int_in(0, 100000),
                                           "steps": _burst_steps})
# Every press of the mouse button on any page, wherever it lands: the page
# it landed on names itself.
PAGE_NAMES = ("start", "login", "arena", "attack_result", "inbox", "fight", "friends", "error")
_EVENT_FIELDS["press"] = (None, {"page": lambda v: v in PAGE_NAMES,
                                 "path": lambda v: isinstance(v, str) and v.startswith("/") and len(v) <= MAX_PRESS_PATH})
# And every release, so that a click whose release went elsewhere shows.
_EVENT_FIELDS["release"] = _EVENT_FIELDS["press"]


def validate_event(data):
    """Checks an event a page posted; returns (kind, page, fields)."""
    if not isinstance(data, dict):
        raise ClientError(400, "Zdarzenie musi być obiektem JSON.")
    kind = data.get("kind")
    if not isinstance(kind, str) or kind not in _EVENT_FIELDS:
        raise ClientError(400, "Nieznany rodzaj zdarzenia.")
    page, checks = _EVENT_FIELDS[kind]
    allowed = set(checks) | {"kind", "page", "x", "y", "page_ms"}
    unknown = sorted(set(data) - allowed)
    if unknown:
        raise ClientError(400, "Nieznane pola: %s." % ", ".join(unknown))
    if page is not None and "page" in data and data["page"] != page:
        raise ClientError(400, "Zdarzenie %s należy do strony %s." % (kind, page))
    fields = {}
    for key, check in checks.items():
        if key not in data or not check(data[key]):
            raise ClientError(400, "Brak lub złe pole %s." % key)
        fields[key] = data[key]
    if page is None:
        page = fields.pop("page")
    for key in ("x", "y"):
        if key not in data or not _COORD(data[key]):
            raise ClientError(400, "Pole %s musi być liczbą całkowitą." % key)
        fields[key] = data[key]
    if "page_ms" in data:
        if not _PAGE_MS(data["page_ms"]):
            raise ClientError(400, "Pole page_ms musi być liczbą milisekund od wczytania strony.")
        fields["page_ms"] = data["page_ms"]
    return kind, page, fields


# ---------------------------------------------------------------- HTML
