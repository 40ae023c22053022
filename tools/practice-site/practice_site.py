#!/usr/bin/env python3
"""Local practice copy of the game's web site for trying out Rediv Bot.

The server imitates the few game pages the bot opens (arena ranking, inbox,
location fights, friends list with pipes) with the click targets at fixed
places, and keeps a record of every page view and every click the pages
report.  Nothing leaves the machine: it listens on loopback only and the pages
load no outside resources.

Usage:
    practice_site.py [--port N] [--host 127.0.0.1] [--hang PREFIX]... [--latency-ms N] [--no-login]

The first line on stdout is the base address (``http://127.0.0.1:PORT``);
log lines go to stderr.  SIGTERM or Ctrl+C stops the server.
``--hang PREFIX`` makes every page whose request target (path and query)
starts with PREFIX never finish loading: its view is recorded and the
headers and the first half of the page are sent, then the answer stalls
until the client goes away or the server stops.
``--latency-ms N`` answers every page (everything but the record's own
addresses, /__record and /__event) N ms after its request has arrived, as a
distant site does.
Every game page needs a login: without a valid session cookie (none yet, or
the session ended) it redirects to /Login?ReturnUrl=<the page asked for>, and
the login form sends the player back there.  ``--no-login`` leaves the game
pages open to anyone, for runs whose subject is not the login.
Test controls under /__control/ (loopback clients only) end every session
(at once, or at a given press the pages report, the page then loaded
again if asked), take the site away for a while (refusing connections, or taking them and
never answering) or make its pages answer 500.

Geometry: the bot's browser pane is 857x657 CSS pixels and the top 8 rows of
it are covered by the bot's window, so the bot's client point (x, y) is page
point (x, y + 8).  All rectangles below are page coordinates.
"""

import argparse
import hashlib
import html
import http.cookies
import http.server
import ipaddress
import json
import os
import re
import secrets
import select
import signal
import socket
import sys
import threading
import time
import traceback
import unicodedata
import urllib.parse

PANE_WIDTH = 857
PANE_HEIGHT = 657
HIDDEN_TOP = 8          # page rows hidden under the bot's window
WORLD = "pl-world3"

MAX_URL = 8192          # request target length
MAX_BODY = 64 * 1024    # any request body
MAX_EVENT_BODY = 4096   # body of POST /__event
MAX_PRESS_PATH = 2048   # the address a press names
MAX_DRAIN = 1024 * 1024  # how much of a refused body we still read away
MAX_RECORD = 10000      # oldest entries are dropped beyond this
MAX_SESSIONS = 1000
MAX_NAME = 32
HANG_POLL = 0.25        # how often a stalled answer looks whether its client left
MAX_OUTAGE_S = 3600     # the longest window a test control opens


class Rect:
    """Axis-aligned rectangle in page pixels: [left, left+width) x [top, top+height)."""

    def __init__(self, left, top, width, height):
        self.left, self.top, self.width, self.height = left, top, width, height

    @property
    def right(self):
        return self.left + self.width

    @property
    def bottom(self):
        return self.top + self.height

    @property
    def centre(self):
        return (self.left + self.width // 2, self.top + self.height // 2)

    @property
    def client_centre(self):
        x, y = self.centre
        return (x, y - HIDDEN_TOP)

    def style(self):
        return "position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx" % (
            self.left, self.top, self.width, self.height)


HEADER_BAR = Rect(0, HIDDEN_TOP, PANE_WIDTH, 32)          # page y 8..40

OPPONENTS = ["Sokół", "Żbik", "Wędrowiec", "Kamień", "Burza", "Lis", "Jastrząb", "Cień"]
ARENA_NAME_LEFT, ARENA_NAME_TOP, ARENA_NAME_STEP = 100, 120, 30
ARENA_NAME_WIDTH, ARENA_NAME_HEIGHT = 200, 22
ARENA_NAMES = [Rect(ARENA_NAME_LEFT, ARENA_NAME_TOP + ARENA_NAME_STEP * i,
                    ARENA_NAME_WIDTH, ARENA_NAME_HEIGHT) for i in range(len(OPPONENTS))]
ATTACK_BUTTON = Rect(400, 300, 120, 40)                   # centre client (460, 312)


def read_locations(path):
    """{fight page id: the location box's item}, in the box's order, from map_locations.txt."""
    locations = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                location, name = line.split(None, 1)
                locations[location] = name
    return locations


LOCATIONS = read_locations(os.path.join(os.path.dirname(os.path.abspath(__file__)), "map_locations.txt"))
FIGHT_BUTTON = Rect(47, 430, 160, 60)                     # centre client (127, 452)

FRIEND_ROWS = 15
FRIEND_ROW_LEFT, FRIEND_ROW_WIDTH, FRIEND_ROW_HEIGHT = 150, 260, 25
MAX_FRIENDS_PAGE = 999999


def friend_row(k):
    """Row k (1..15): page y [176+25k, 201+25k), centre client (280, 180+25k)."""
    return Rect(FRIEND_ROW_LEFT, 176 + 25 * k, FRIEND_ROW_WIDTH, FRIEND_ROW_HEIGHT)


PIPE_OVERLAY = Rect(0, 0, PANE_WIDTH, PANE_HEIGHT)
PIPE_PANEL = Rect(150, 300, 260, 170)
LIGHT_BUTTON = Rect(220, 412, 120, 40)                    # centre client (280, 424)

# The login form, on the start page and on the login page alike, right of
# every point the bot clicks on the game pages.
LOGIN_NAME_FIELD = Rect(600, 120, 200, 28)                # centre client (700, 126)
LOGIN_BUTTON = Rect(600, 164, 140, 36)                    # centre client (670, 174)

START_PATH = "/"
LOGIN_PATH = "/Login"
RETURN_KEY = "ReturnUrl"
CONTROL_PREFIX = "/__control/"
ARENA_PATH = "/Game/Ranking/Character/"
INBOX_PATH = "/Game/Messages/ListMessages/"
FRIENDS_PATH = "/Game/Social/Index/friend/"
ATTACK_PATH = "/Game/Arena/Attack"
FIGHT_RE = re.compile(r"/Game/Fight/Index/([^/?#]+)/")
INBOX_URL = INBOX_PATH + "?box=inbox&w=" + WORLD
RECORD_PATHS = ("/__record", "/__record/reset", "/__event")
CONTROL_PATHS = (CONTROL_PREFIX + "end-sessions", CONTROL_PREFIX + "away", CONTROL_PREFIX + "fail",
                 CONTROL_PREFIX + "friends-page")
FRIENDS_VARIANTS = ("full", "light")
# Game pages: these need a login (the start and login pages do not).
GAME_PATHS = (ARENA_PATH, INBOX_PATH, FRIENDS_PATH, ATTACK_PATH)
SAMPLE_TOKEN = hashlib.sha1(b"rediv practice").hexdigest()
TOKEN_RE = re.compile(r"[0-9a-f]{40}")
PAGE_NUMBER_RE = re.compile(r"[0-9]{1,6}")
BAD_PERCENT_RE = re.compile(r"%(?![0-9A-Fa-f]{2})")


def friends_url(page):
    return "%s?page=%d&w=%s&box=inbox&order=od" % (FRIENDS_PATH, page, WORLD)


def fight_url(location):
    return "/Game/Fight/Index/%s/?w=%s" % (location, WORLD)


def arena_url(token, username):
    return "%s?w=%s&token=%s&username=%s&arena=true" % (
        ARENA_PATH, WORLD, token, urllib.parse.quote(username, safe=""))


def login_url(return_to):
    return "%s?%s=%s" % (LOGIN_PATH, RETURN_KEY, urllib.parse.quote(return_to, safe="/"))


def local_return(target):
    """target when it is a path on this site a player may be sent back to,
    else None (an outside address, a scheme, a host, a backslash, controls,
    the login page itself or the record's addresses)."""
    if not isinstance(target, str) or not target.startswith("/") or len(target) > MAX_URL:
        return None
    if target.startswith("//") or "\\" in target:
        return None
    if any(c.isspace() or unicodedata.category(c).startswith("C") for c in target):
        return None
    parts = urllib.parse.urlsplit(target)
    if parts.scheme or parts.netloc:
        return None
    if parts.path == LOGIN_PATH or parts.path.lower() == "/login" or parts.path.startswith("/__"):
        return None
    return target


def is_game_path(path):
    return path in GAME_PATHS or FIGHT_RE.fullmatch(path) is not None


def friend_name(page, row):
    return "Przyjaciel %d-%02d" % (page, row)


def esc(text):
    return html.escape(str(text), quote=True)


class ClientError(Exception):
    """A request the server refuses; becomes an HTML error page."""

    def __init__(self, status, message, close=False, headers=()):
        super().__init__(message)
        self.status = status
        self.message = message
        self.close = close
        self.headers = list(headers)


def parse_query(query):
    """Strict parsing of a query string or form body.

    Refuses bad percent-encoding, invalid UTF-8, empty parameters and keys
    given more than once.
    """
    result = {}
    if query == "":
        return result
    for part in query.split("&"):
        if part == "":
            raise ClientError(400, "Pusty parametr w zapytaniu.")
        if BAD_PERCENT_RE.search(part):
            raise ClientError(400, "Błędne kodowanie %XX w zapytaniu.")
        raw_key, _, raw_value = part.partition("=")
        try:
            key = urllib.parse.unquote_plus(raw_key, errors="strict")
            value = urllib.parse.unquote_plus(raw_value, errors="strict")
        except UnicodeDecodeError:
            raise ClientError(400, "Zapytanie nie jest poprawnym UTF-8.")
        if key == "":
            raise ClientError(400, "Parametr bez nazwy.")
        if key in result:
            raise ClientError(400, "Parametr %s podany więcej niż raz." % key)
        result[key] = value
    return result


def require(params, key, expected=None):
    if key not in params:
        raise ClientError(400, "Brak parametru %s." % key)
    value = params[key]
    if expected is not None and value != expected:
        raise ClientError(400, "Parametr %s musi mieć wartość %s." % (key, expected))
    return value


def valid_name(name):
    name = name.strip()
    if not 1 <= len(name) <= MAX_NAME:
        return None
    if any(unicodedata.category(c).startswith("C") for c in name):
        return None
    return name


# ---------------------------------------------------------------- state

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


# ---------------------------------------------------------------- events from pages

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

BASE_CSS = """html,body{margin:0;padding:0;overflow:hidden;width:857px;height:657px}
*{box-sizing:border-box}
body{font-family:sans-serif;font-size:14px;background:#efe4c8;color:#2b1d0e}
a{color:#6b2d0c}
.hidden-strip{position:absolute;left:0;top:0;width:857px;height:8px;background:#999}
#bar{background:#5a3b1a;color:#f5e9cf;line-height:32px;padding:0 10px;z-index:1}
#bar a{color:#ffe7a8;margin-right:18px}
#pointer{position:absolute;right:10px;top:0;font-size:12px}
.text{position:absolute}
.target{-webkit-user-select:none;-moz-user-select:none;-ms-user-select:none;user-select:none;cursor:pointer}
.opp{background:#fff8e6;border:1px solid #b08850;line-height:20px;padding-left:8px}
.opp.chosen{background:#e0b040;font-weight:bold}
.button{background:#8c2a10;color:#fff;border:2px solid #4a1405;text-align:center;font-weight:bold}
.frow{background:#fff8e6;border-bottom:1px solid #d2b98a;line-height:24px;padding-left:8px}
.frow.odd{background:#f6ead0}
.lit{color:#c04000;font-size:11px;margin-left:8px}
.points{font-size:12px;line-height:16px}
#overlay{background:rgba(0,0,0,0.45);z-index:10;display:none}
#pipepanel{background:#fff3d6;border:2px solid #5a3b1a;padding:10px;text-align:center}
#lightbutton{z-index:11}
.report{background:#fff8e6;border:1px solid #d2b98a;margin:0 0 6px 0;padding:4px 8px}"""

# Sends one event to the server; done(ok) is called once it has arrived or failed.
# Written for old engines too: no arrow functions, no let, XMLHttpRequest when
# fetch is missing.
COMMON_JS = r"""
var pendingEvents = 0;
var idleWaiters = [];
function eventFinished() {
  pendingEvents -= 1;
  if (pendingEvents <= 0) {
    pendingEvents = 0;
    var waiters = idleWaiters;
    idleWaiters = [];
    for (var i = 0; i < waiters.length; i++) { waiters[i](); }
  }
}
function sendEvent(data, done) {
  // The page's own clock when it took the event: the report's trip to the
  // site comes on top of it.
  if (window.performance && performance.now) { data.page_ms = Math.round(performance.now() * 1000) / 1000; }
  var body = JSON.stringify(data);
  var finished = false;
  pendingEvents += 1;
  // answer: the site's word on the event (null when it has none).
  function finish(ok, answer) {
    if (finished) { return; }
    finished = true;
    if (done) { done(ok, answer || null); }
    eventFinished();
  }
  function parsed(text) {
    try { return JSON.parse(text); } catch (e) { return null; }
  }
  if (window.fetch) {
    window.fetch('/__event', {method: 'POST', credentials: 'same-origin',
                              headers: {'Content-Type': 'application/json'}, body: body})
      .then(function (r) {
        return r.text().then(function (t) { finish(r.ok, parsed(t)); }, function () { finish(r.ok, null); });
      }, function () { finish(false, null); });
    return;
  }
  var xhr = new XMLHttpRequest();
  xhr.open('POST', '/__event', true);
  xhr.setRequestHeader('Content-Type', 'application/json');
  xhr.onreadystatechange = function () {
    if (xhr.readyState === 4) { finish(xhr.status === 200, parsed(xhr.responseText)); }
  };
  xhr.send(body);
}
// Runs fn once no event is on its way (or after two seconds at most), so a
// navigation does not cut off an event still being sent.
function whenEventsSent(fn) {
  var called = false;
  function once() { if (!called) { called = true; fn(); } }
  if (pendingEvents === 0) { once(); return; }
  idleWaiters.push(once);
  window.setTimeout(once, 2000);
}
function pagePoint(e) {
  var x = e.pageX, y = e.pageY;
  if (typeof x !== 'number') {
    var doc = document.documentElement || {}, body = document.body || {};
    x = e.clientX + (doc.scrollLeft || body.scrollLeft || 0);
    y = e.clientY + (doc.scrollTop || body.scrollTop || 0);
  }
  return {x: Math.round(x), y: Math.round(y)};
}
function setText(el, text) {
  if (el) { el.textContent = text; }
}
(function () {
  var page = document.body.getAttribute('data-page');
  if (!page || !document.addEventListener) { return; }
  var where = window.location ? window.location.pathname + window.location.search : '/';
  document.addEventListener('mousedown', function (e) {
    var p = pagePoint(e);
    sendEvent({kind: 'press', page: page, path: where, x: p.x, y: p.y}, function (ok, answer) {
      // The site ended the session at this press and answers the click with
      // the page as it now is (its login page), as a game page can.
      if (answer && answer.reload) { whenEventsSent(function () { window.location.reload(); }); }
    });
  }, true);
  document.addEventListener('mouseup', function (e) {
    var p = pagePoint(e);
    sendEvent({kind: 'release', page: page, path: where, x: p.x, y: p.y});
  }, true);
})();
(function () {
  var readout = document.getElementById('pointer');
  if (!readout || !document.addEventListener) { return; }
  document.addEventListener('mousemove', function (e) {
    var p = pagePoint(e);
    setText(readout, 'kursor (klient) X: ' + p.x + ', Y: ' + (p.y - 8));
  }, false);
})();
"""

ARENA_JS = r"""
(function () {
  var count = parseInt(document.body.getAttribute('data-opponents'), 10);
  var attack = document.getElementById('attackbutton');
  var form = document.getElementById('attackform');
  var chosenText = document.getElementById('chosen');
  var chosen = null;
  function bind(el) {
    el.addEventListener('click', function (e) {
      var p = pagePoint(e);
      if (chosen) { chosen.className = 'text target opp'; }
      chosen = el;
      el.className = 'text target opp chosen';
      setText(chosenText, 'Przeciwnik: ' + el.getAttribute('data-name'));
      attack.style.display = 'block';
      sendEvent({kind: 'arena_choose', opponent: el.getAttribute('data-name'), x: p.x, y: p.y});
    }, false);
  }
  for (var i = 1; i <= count; i++) { bind(document.getElementById('opp' + i)); }
  attack.addEventListener('click', function (e) {
    if (!chosen) { return; }
    var p = pagePoint(e);
    form.elements.opponent.value = chosen.getAttribute('data-name');
    form.elements.x.value = String(p.x);
    form.elements.y.value = String(p.y);
    whenEventsSent(function () { form.submit(); });
  }, false);
})();
"""

FIGHT_JS = r"""
(function () {
  var button = document.getElementById('fightbutton');
  var status = document.getElementById('fightstatus');
  button.addEventListener('click', function (e) {
    var p = pagePoint(e);
    setText(status, 'Walka trwa…');
    sendEvent({kind: 'fight', location: button.getAttribute('data-location'), x: p.x, y: p.y},
              function (ok) { setText(status, ok ? 'Walka stoczona' : 'Błąd: walka nie zapisana'); });
  }, false);
})();
"""

# What both kinds of friends page do with the pipe box.
PIPE_BOX_JS = r"""
function inside(node, container) {
  while (node) {
    if (node === container) { return true; }
    node = node.parentNode;
  }
  return false;
}
function markLit(k) {
  var row = document.getElementById('row' + k);
  if (document.getElementById('lit' + k)) { return; }
  var mark = document.createElement('span');
  mark.id = 'lit' + k;
  mark.className = 'lit';
  mark.appendChild(document.createTextNode('fajka zapalona'));
  row.appendChild(mark);
}
"""

FRIENDS_JS = PIPE_BOX_JS + r"""
(function () {
  var page = parseInt(document.body.getAttribute('data-friends-page'), 10);
  var rows = parseInt(document.body.getAttribute('data-rows'), 10);
  var overlay = document.getElementById('overlay');
  var light = document.getElementById('lightbutton');
  var title = document.getElementById('pipetitle');
  var current = 0;
  function bind(k) {
    var row = document.getElementById('row' + k);
    row.addEventListener('dblclick', function (e) {
      var p = pagePoint(e);
      current = k;
      setText(title, 'Fajka: ' + row.getAttribute('data-name'));
      overlay.style.display = 'block';
      sendEvent({kind: 'pipe_open', friends_page: page, row: k, x: p.x, y: p.y});
    }, false);
  }
  for (var k = 1; k <= rows; k++) { bind(k); }
  overlay.addEventListener('dblclick', function (e) {
    if (!current) { return; }
    var p = pagePoint(e);
    var row = current;
    var lit = inside(e.target, light);
    current = 0;
    overlay.style.display = 'none';
    if (lit) { markLit(row); }
    sendEvent({kind: lit ? 'pipe_lit' : 'pipe_closed', friends_page: page, row: row, x: p.x, y: p.y});
  }, false);
})();
"""


# The light friends page: the same rows, box and button, but like a game's
# page it tells the site nothing of each press. It counts presses and
# releases and notes each pipe opened, lit or closed with its own clock, and
# reports them all at once when the pointer's buttons have rested for
# QUIET_MS (or when its notes fill a report).
FRIENDS_LIGHT_JS = PIPE_BOX_JS + r"""
(function () {
  var QUIET_MS = 300, MAX_STEPS = %d;
  var page = parseInt(document.body.getAttribute('data-friends-page'), 10);
  var rows = parseInt(document.body.getAttribute('data-rows'), 10);
  var overlay = document.getElementById('overlay');
  var light = document.getElementById('lightbutton');
  var title = document.getElementById('pipetitle');
  var current = 0, presses = 0, releases = 0, steps = [], quiet = null, last = {x: 0, y: 0};
  function now() { return window.performance && performance.now ? Math.round(performance.now() * 1000) / 1000 : 0; }
  function report() {
    quiet = null;
    if (!steps.length) { presses = releases = 0; return; }
    sendEvent({kind: 'pipe_burst', friends_page: page, presses: presses, releases: releases, steps: steps,
               x: last.x, y: last.y});
    presses = releases = 0;
    steps = [];
  }
  function note(kind, row) {
    steps.push([kind, row, now()]);
    if (steps.length >= MAX_STEPS) { report(); }
  }
  function rest(e) {
    last = pagePoint(e);
    if (quiet !== null) { window.clearTimeout(quiet); }
    quiet = window.setTimeout(report, QUIET_MS);
  }
  document.addEventListener('mousedown', function (e) { presses += 1; rest(e); }, true);
  document.addEventListener('mouseup', function (e) { releases += 1; rest(e); }, true);
  function bind(k) {
    var row = document.getElementById('row' + k);
    row.addEventListener('dblclick', function () {
      current = k;
      setText(title, 'Fajka: ' + row.getAttribute('data-name'));
      overlay.style.display = 'block';
      note('pipe_open', k);
    }, false);
  }
  for (var k = 1; k <= rows; k++) { bind(k); }
  overlay.addEventListener('dblclick', function (e) {
    if (!current) { return; }
    var row = current, lit = inside(e.target, light);
    current = 0;
    overlay.style.display = 'none';
    if (lit) { markLit(row); }
    note(lit ? 'pipe_lit' : 'pipe_closed', row);
  }, false);
})();
""" % MAX_BURST_STEPS


def page_html(title, body, script="", body_attrs=None, user=None, page=None):
    """A whole page; page (one of PAGE_NAMES) makes it report every press."""
    body_attrs = dict(body_attrs or {})
    if page:
        body_attrs["data-page"] = page
    attrs = "".join(' %s="%s"' % (k, esc(v)) for k, v in body_attrs.items())
    who = "zalogowany: %s" % esc(user) if user else "niezalogowany"
    return """<!DOCTYPE html>
<html lang="pl">
<head>
<meta charset="utf-8">
<title>%(title)s — Rediv (ćwiczebna)</title>
<style>
%(css)s
</style>
</head>
<body%(attrs)s>
<div class="hidden-strip"></div>
<div id="bar" style="%(bar)s"><a href="/">Start</a><a href="%(inbox)s">Poczta</a><a href="%(friends)s">Przyjaciele</a><span class="who">%(who)s</span><span id="pointer"></span></div>
%(body)s
<script>
%(common)s
%(script)s
</script>
</body>
</html>
""" % {"title": esc(title), "css": BASE_CSS, "attrs": attrs, "bar": HEADER_BAR.style(),
       "inbox": esc(INBOX_URL), "friends": esc(friends_url(1)), "who": who, "body": body,
       "common": COMMON_JS, "script": script}


def text_block(left, top, width, content, extra_class="", element_id=None):
    id_attr = ' id="%s"' % element_id if element_id else ""
    classes = ("text " + extra_class).strip()
    return '<div%s class="%s" style="left:%dpx;top:%dpx;width:%dpx">%s</div>' % (
        id_attr, classes, left, top, width, content)


def point_line(label, rect):
    x, y = rect.client_centre
    return "<div>%s — X: %d, Y: %d</div>" % (esc(label), x, y)


def login_form(action, return_to, label):
    """The name field and the button at their fixed places (LOGIN_NAME_FIELD,
    LOGIN_BUTTON); the page asked for travels in a hidden field."""
    return ('<form id="loginform" method="post" action="%s" '
            'style="position:absolute;left:0px;top:0px;width:0px;height:0px">'
            '<label class="text" style="left:%dpx;top:%dpx;width:110px;line-height:28px">Nazwa gracza:</label>'
            '<input id="loginname" name="name" maxlength="%d" required autocomplete="off" '
            'style="%s;font-size:14px">'
            '<input type="hidden" name="%s" value="%s">'
            '<input id="loginbutton" type="submit" value="%s" style="%s;font-size:14px"></form>'
            % (action, LOGIN_NAME_FIELD.left - 112, LOGIN_NAME_FIELD.top, MAX_NAME, LOGIN_NAME_FIELD.style(),
               RETURN_KEY, esc(return_to), esc(label), LOGIN_BUTTON.style()))


def start_page(user):
    parts = [text_block(40, 56, 440, "<h2 style=\"margin:0\">Rediv — strona ćwiczebna</h2>")]
    if user:
        parts.append(text_block(40, 96, 440, "<p style=\"margin:0\" id=\"greeting\">Witaj, <b>%s</b>!</p>" % esc(user)))
        label = "Zaloguj jako inny gracz"
    else:
        parts.append(text_block(40, 96, 440, "<p style=\"margin:0\">Nie jesteś zalogowany.</p>"))
        label = "Zaloguj"
    parts.append(login_form("/login", START_PATH, label))
    links = ['<li><a href="%s">Arena (przykładowy token)</a></li>'
             % esc(arena_url(SAMPLE_TOKEN, user or "gracz"))]
    links.append('<li><a href="%s">Poczta</a></li>' % esc(INBOX_URL))
    for page in (1, 2, 3):
        links.append('<li><a href="%s">Przyjaciele, strona %d</a></li>' % (esc(friends_url(page)), page))
    for location, name in LOCATIONS.items():
        links.append('<li><a href="%s">Walka: %s</a></li>' % (esc(fight_url(location)), esc(name)))
    links.append('<li><a href="/__record">Zapis zdarzeń (JSON)</a></li>')
    parts.append(text_block(40, 130, 440, "<ul style=\"margin:0\">%s</ul>" % "".join(links)))
    return page_html("Start", "\n".join(parts), user=user, page="start")


def login_page(return_to, user):
    parts = [text_block(40, 56, 440, "<h2 style=\"margin:0\">Logowanie</h2>"),
             text_block(40, 96, 440, "<p style=\"margin:0\" id=\"why\">Zaloguj się, aby grać dalej.</p>"),
             text_block(40, 130, 440, "Po zalogowaniu wrócisz na stronę: <code id=\"returnto\">%s</code>"
                        % esc(return_to)),
             login_form(LOGIN_PATH, return_to, "Zaloguj")]
    return page_html("Logowanie", "\n".join(parts), user=user, page="login")


def arena_page(username, user):
    parts = [text_block(100, 52, 440, "<h2 style=\"margin:0\">Arena — ranking</h2>"),
             text_block(100, 86, 440, "Twoja postać: <b>%s</b>" % esc(username))]
    for i, (name, rect) in enumerate(zip(OPPONENTS, ARENA_NAMES), start=1):
        parts.append('<div id="opp%d" class="text target opp" data-name="%s" style="%s">%d. %s</div>'
                     % (i, esc(name), rect.style(), i, esc(name)))
    parts.append(text_block(400, 260, 170, "Przeciwnik: —", element_id="chosen"))
    parts.append('<div id="attackbutton" class="text target button" style="%s;display:none;line-height:36px">Atakuj</div>'
                 % ATTACK_BUTTON.style())
    parts.append('<form id="attackform" method="post" action="%s" style="display:none">'
                 '<input type="hidden" name="opponent" value="">'
                 '<input type="hidden" name="x" value="">'
                 '<input type="hidden" name="y" value=""></form>' % ATTACK_PATH)
    points = ["<b>Punkty klienta (środki):</b>"]
    points += [point_line(name, rect) for name, rect in zip(OPPONENTS, ARENA_NAMES)]
    points.append(point_line("Atakuj", ATTACK_BUTTON))
    parts.append(text_block(580, 52, 270, "".join(points), "points"))
    return page_html("Arena", "\n".join(parts), ARENA_JS,
                     {"data-opponents": str(len(OPPONENTS))}, user, page="arena")


def attack_result_page(opponent, user):
    me = esc(user) if user else "Ty"
    body = "\n".join([
        text_block(100, 60, 600, "<h2 style=\"margin:0\">Raport z walki</h2>"),
        text_block(100, 100, 600, "<p id=\"result\" style=\"margin:0\">%s kontra <b>%s</b>: zwycięstwo!</p>"
                   % (me, esc(opponent))),
        text_block(100, 140, 600, '<a href="%s">Do poczty</a>' % esc(INBOX_URL)),
    ])
    return page_html("Raport z walki", body, user=user, page="attack_result")


def inbox_page(events, user):
    reports = []
    for e in reversed(events):
        if e["kind"] == "arena_attack":
            reports.append('<div class="report">#%d — Arena: walka z <b>%s</b> (%.1f s)</div>'
                           % (e["seq"], esc(e["opponent"]), e["time"]))
        elif e["kind"] == "fight":
            reports.append('<div class="report">#%d — Walka: <b>%s</b> (%s, %.1f s)</div>'
                           % (e["seq"], esc(LOCATIONS[e["location"]]), esc(e["location"]), e["time"]))
        if len(reports) >= 18:
            break
    if not reports:
        reports.append('<div class="report">Brak raportów.</div>')
    body = "\n".join([
        text_block(40, 52, 700, "<h2 style=\"margin:0\">Poczta — raporty z walk</h2>"),
        '<div id="reports" class="text" style="left:40px;top:90px;width:760px">%s</div>' % "".join(reports),
    ])
    return page_html("Poczta", body, user=user, page="inbox")


def fight_page(location, user):
    name = LOCATIONS[location]
    body = "\n".join([
        text_block(47, 56, 480, "<h2 style=\"margin:0\" id=\"location\">%s</h2>" % esc(name)),
        text_block(47, 92, 480, "Lokacja %s. Przeciwnicy czekają." % esc(location)),
        '<div id="fightbutton" class="text target button" data-location="%s" style="%s;line-height:56px">Walcz</div>'
        % (esc(location), FIGHT_BUTTON.style()),
        '<div id="fightstatus" class="text" style="left:230px;top:450px;width:300px"></div>',
        text_block(580, 56, 270, "<b>Punkty klienta (środki):</b>" + point_line("Walcz", FIGHT_BUTTON), "points"),
    ])
    return page_html("Walka — " + name, body, FIGHT_JS, user=user, page="fight")


def friends_page(page, lit_rows, user, variant="full"):
    parts = [text_block(150, 52, 400, "<h2 style=\"margin:0\">Przyjaciele — strona %d</h2>" % page),
             text_block(150, 90, 400, "Kliknij dwa razy na przyjaciela, aby otworzyć jego fajkę."),
             '<div class="text" style="left:150px;top:176px;width:260px;font-weight:bold;padding-left:8px">Przyjaciel</div>']
    for k in range(1, FRIEND_ROWS + 1):
        name = friend_name(page, k)
        mark = '<span id="lit%d" class="lit">fajka zapalona</span>' % k if k in lit_rows else ""
        parts.append('<div id="row%d" class="text target frow%s" data-name="%s" style="%s">%s%s</div>'
                     % (k, " odd" if k % 2 else "", esc(name), friend_row(k).style(), esc(name), mark))
    nav = []
    if page > 1:
        nav.append('<a href="%s">« poprzednia</a>' % esc(friends_url(page - 1)))
    if page < MAX_FRIENDS_PAGE:
        nav.append('<a href="%s">następna »</a>' % esc(friends_url(page + 1)))
    parts.append(text_block(150, 600, 400, " &nbsp; ".join(nav)))
    points = ["<b>Punkty klienta (środki):</b>"]
    points += [point_line("Wiersz %d" % k, friend_row(k)) for k in range(1, FRIEND_ROWS + 1)]
    points.append(point_line("Zapal fajkę", LIGHT_BUTTON))
    parts.append(text_block(600, 52, 250, "".join(points), "points"))
    parts.append('<div id="overlay" class="text" style="%s;display:none">'
                 '<div id="pipepanel" class="text" style="%s"><b id="pipetitle">Fajka</b>'
                 '<div style="margin-top:8px">Fajka przyjaźni czeka.</div></div>'
                 '<div id="lightbutton" class="text target button" style="%s;line-height:36px">Zapal fajkę</div>'
                 '</div>' % (PIPE_OVERLAY.style(), PIPE_PANEL.style(), LIGHT_BUTTON.style()))
    attrs = {"data-friends-page": str(page), "data-rows": str(FRIEND_ROWS)}
    if variant == "light":
        return page_html("Przyjaciele", "\n".join(parts), FRIENDS_LIGHT_JS, dict(attrs, **{"data-variant": "light"}),
                         user)
    return page_html("Przyjaciele", "\n".join(parts), FRIENDS_JS, attrs, user, page="friends")


def message_page(status, message, user=None):
    titles = {400: "Błędne żądanie", 404: "Nie znaleziono", 405: "Niedozwolona metoda",
              411: "Brak długości", 413: "Za duże żądanie", 414: "Za długi adres",
              415: "Zły typ treści", 500: "Błąd serwera", 501: "Nieobsługiwane"}
    title = titles.get(status, "Błąd")
    body = "\n".join([
        text_block(40, 60, 700, "<h2 style=\"margin:0\">%d — %s</h2>" % (status, esc(title))),
        text_block(40, 100, 700, "<p id=\"message\" style=\"margin:0\">%s</p>" % esc(message)),
        text_block(40, 140, 700, '<a href="/">Strona startowa</a>'),
    ])
    return page_html(title, body, user=user, page="error")


# ---------------------------------------------------------------- HTTP

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "RedivPractice/1.0"
    timeout = 30

    # -- plumbing

    def setup(self):
        super().setup()
        self.server.opened(self.connection)

    def finish(self):
        try:
            super().finish()
        finally:
            self.server.closed(self.connection)

    def parse_request(self):
        # A two-word request line is HTTP/0.9, which has no headers to wait for.
        line = str(self.raw_requestline, "iso-8859-1").rstrip("\r\n")
        if len(line.split()) == 2:
            self.command, self.requestline = None, line
            self.request_version = "HTTP/1.1"
            self.send_error(400, "HTTP/0.9 is not supported")
            return False
        return super().parse_request()

    def send_error(self, code, message=None, explain=None):
        # Used by the base class for malformed requests; always closes.
        if getattr(self, "request_version", "HTTP/0.9") == "HTTP/0.9":
            self.request_version = "HTTP/1.1"
        self.log_error("code %d, %s", code, message)
        self._respond_html(code, message_page(code, message or "Błędne żądanie."), close=True)

    def log_message(self, fmt, *args):
        if getattr(self, "_quiet", False):
            return
        sys.stderr.write("practice-site: %s %s\n" % (self.address_string(), fmt % args))

    def _hangs(self, status, content_type):
        if status != 200 or self.command != "GET" or not content_type.startswith("text/html"):
            return False
        return any(self.path.startswith(prefix) for prefix in self.site.hang_prefixes)

    def _stall(self, until=None):
        """Keeps the answer unfinished until the client leaves, or until the
        monotonic moment until, when the connection is dropped unanswered
        (or the process ends: handler threads are daemons)."""
        self.close_connection = True
        sock = self.connection
        while until is None or time.monotonic() < until:
            readable, _, _ = select.select([sock], [], [], HANG_POLL)
            if not readable:
                continue
            try:
                if not sock.recv(4096, socket.MSG_PEEK):
                    return              # the client closed the connection
            except OSError:
                return
            # The client sent more (it should not); read it away and go on waiting.
            try:
                sock.recv(4096)
            except OSError:
                return

    def _respond(self, status, body, content_type, headers=(), close=False):
        self._responded = True
        if self._hangs(status, content_type):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self._stall()
            return
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _respond_html(self, status, text, headers=(), close=False):
        # The Windows program's pane is Internet Explorer's engine: its newest
        # document mode, never an old compatibility one.
        headers = [("X-UA-Compatible", "IE=edge")] + list(headers)
        self._respond(status, text.encode("utf-8"), "text/html; charset=utf-8", headers, close)

    def _respond_json(self, status, obj):
        body = json.dumps(obj, ensure_ascii=False).encode("utf-8")
        self._respond(status, body, "application/json")

    def do_GET(self):
        self._dispatch()

    def do_HEAD(self):
        self._dispatch()

    def do_POST(self):
        self._dispatch()

    def _dispatch(self):
        self._responded = False
        self._quiet = False
        try:
            self._route()
        except ClientError as e:
            if e.close:
                self.close_connection = True
            self._respond_html(e.status, message_page(e.status, e.message, self._user()),
                               e.headers, e.close)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        except Exception:
            sys.stderr.write("practice-site: error handling %r\n%s" % (self.requestline, traceback.format_exc()))
            if self._responded:
                self.close_connection = True
            else:
                self._respond_html(500, message_page(500, "Wewnętrzny błąd serwera."), close=True)

    # -- request helpers

    @property
    def site(self):
        return self.server.site

    def _user(self):
        header = self.headers.get("Cookie") if self.headers else None
        if not header:
            return None
        cookies = http.cookies.SimpleCookie()
        try:
            cookies.load(header)
        except http.cookies.CookieError:
            return None
        morsel = cookies.get("session")
        return self.site.sessions.user(morsel.value) if morsel else None

    def _read_body(self, limit):
        if self.headers.get("Transfer-Encoding"):
            raise ClientError(411, "Wymagany nagłówek Content-Length.", close=True)
        lengths = self.headers.get_all("Content-Length") or []
        if not lengths:
            return b""  # neither length nor chunks: the request has no body
        if len(lengths) > 1 or not re.fullmatch(r"[0-9]{1,12}", lengths[0].strip()):
            raise ClientError(400, "Błędny nagłówek Content-Length.", close=True)
        length = int(lengths[0])
        if length > limit:
            self._refuse_body(length, limit)
        data = self.rfile.read(length)
        if len(data) != length:
            raise ClientError(400, "Treść żądania urwana.", close=True)
        return data

    def _refuse_body(self, length, limit):
        self._respond_html(413, message_page(413, "Treść żądania większa niż %d bajtów." % limit), close=True)
        # Read a moderate body away so the client sees the answer instead of a reset.
        remaining = length if length <= MAX_DRAIN else 0
        try:
            while remaining > 0:
                chunk = self.rfile.read(min(remaining, 65536))
                if not chunk:
                    break
                remaining -= len(chunk)
        except OSError:
            pass
        raise _Handled()

    def _form(self):
        ctype = (self.headers.get("Content-Type") or "").split(";")[0].strip().lower()
        if ctype != "application/x-www-form-urlencoded":
            raise ClientError(415, "Oczekiwano formularza (application/x-www-form-urlencoded).")
        try:
            text = self._body.decode("ascii")
        except UnicodeDecodeError:
            raise ClientError(400, "Formularz zawiera niezakodowane znaki.")
        return parse_query(text)

    # -- routing

    def _route(self):
        try:
            self._route_inner()
        except _Handled:
            pass

    def _route_inner(self):
        target = self.path
        if len(target) > MAX_URL:
            raise ClientError(414, "Adres dłuższy niż %d znaków." % MAX_URL, close=True)
        if not target.startswith("/"):
            raise ClientError(400, "Adres musi zaczynać się od /.", close=True)
        target = target.partition("#")[0]
        path, _, query = target.partition("?")
        always = path in RECORD_PATHS or path.startswith(CONTROL_PREFIX)
        if not always and self.site.hanging():
            # Taken and never answered; the connection is dropped when the
            # window ends (or when the client gives up first).
            self._stall(self.site.hang_ends())
            raise _Handled()
        # The body is read first so that the connection stays usable whatever
        # the answer is.
        self._body = self._read_body(MAX_EVENT_BODY if path == "/__event" else MAX_BODY)
        if self.site.latency_s and not always:
            time.sleep(self.site.latency_s)
        if not always:
            status = self.site.failing()
            if status:
                raise ClientError(status, "Serwer gry chwilowo nie działa.")
        if path == "/favicon.ico":
            self._quiet = True
            self._respond_html(404, message_page(404, "Brak ikony."))
            return
        method = self.command
        if path.startswith(CONTROL_PREFIX):
            self._control(path, query)
            return
        if self.site.login_required and is_game_path(path) and self._user() is None:
            self._to_login(path)
            return
        posts = {"/login": self._post_login, ATTACK_PATH: self._post_attack,
                 "/__event": self._post_event, "/__record/reset": self._post_reset}
        if path == LOGIN_PATH and method == "POST":
            self._post_login()
            return
        if path in posts:
            if method != "POST":
                raise ClientError(405, "Ten adres przyjmuje tylko POST.", headers=[("Allow", "POST")])
            posts[path]()
            return
        params = parse_query(query)
        fight = FIGHT_RE.fullmatch(path)
        if path == "/__record":
            handler = self._get_record
        elif path == START_PATH:
            handler = self._get_start
        elif path == LOGIN_PATH:
            handler = self._get_login
        elif path == ARENA_PATH:
            handler = self._get_arena
        elif path == INBOX_PATH:
            handler = self._get_inbox
        elif path == FRIENDS_PATH:
            handler = self._get_friends
        elif fight:
            if fight.group(1) not in LOCATIONS:
                raise ClientError(404, "Nieznana lokacja %s." % urllib.parse.unquote(fight.group(1)))
            handler = lambda p: self._get_fight(fight.group(1), p)
        else:
            raise ClientError(404, "Nie ma takiej strony: %s" % path)
        if method == "POST":
            raise ClientError(405, "Ten adres przyjmuje tylko GET.", headers=[("Allow", "GET, HEAD")])
        handler(params)

    def _to_login(self, path):
        """A game page asked for without a session: to the login page, which
        sends the player back here afterwards. A form posted without one
        cannot be sent again: back to the page it came from."""
        if self.command == "POST":
            referer = urllib.parse.urlsplit(self.headers.get("Referer") or "")
            back = local_return(urllib.parse.urlunsplit(("", "", referer.path, referer.query, ""))) or START_PATH
            status = 303
        else:
            back, status = self.path.partition("#")[0], 302
        self._respond_html(status, page_html("Zaloguj się", text_block(40, 60, 600, '<a href="%s">Logowanie</a>'
                                                                       % esc(login_url(back)))),
                           headers=[("Location", login_url(back))])

    # -- test controls

    def _control(self, path, query):
        if not ipaddress.ip_address(self.client_address[0].split("%")[0]).is_loopback:
            raise ClientError(403, "Sterowanie tylko z tego komputera.")
        if path not in CONTROL_PATHS:
            raise ClientError(404, "Nie ma takiego sterowania: %s" % path)
        if self.command != "POST":
            raise ClientError(405, "Ten adres przyjmuje tylko POST.", headers=[("Allow", "POST")])
        params = parse_query(query)
        if path == CONTROL_PREFIX + "friends-page":
            variant = params.get("variant", "")
            if variant not in FRIENDS_VARIANTS:
                raise ClientError(400, "Parametr variant: full albo light.")
            self.site.friends_variant = variant
            self._respond_json(200, {"ok": True, "event": self.site.record.add("friends_variant", "control", None,
                                                                               variant=variant)})
            return
        if path == CONTROL_PREFIX + "end-sessions":
            if "at_press" in params or "reload" in params:
                at_press = params.get("at_press", "")
                if not re.fullmatch(r"[1-9][0-9]{0,3}", at_press):
                    raise ClientError(400, "Parametr at_press: od 1 do 9999.")
                if params.get("reload", "1") != "1":
                    raise ClientError(400, "Parametr reload: tylko 1.")
                self.site.end_sessions_at_press(int(at_press), "reload" in params)
                entry = self.site.record.add("sessions_end_armed", "control", None, at_press=int(at_press),
                                             reload="reload" in params)
                self._respond_json(200, {"ok": True, "event": entry})
                return
            ended = self.site.sessions.end_all()
            entry = self.site.record.add("sessions_ended", "control", None, sessions=ended)
            self._respond_json(200, {"ok": True, "event": entry})
            return
        seconds = params.get("seconds", "")
        if not re.fullmatch(r"[0-9]{1,4}(\.[0-9]{1,3})?", seconds) or float(seconds) > MAX_OUTAGE_S:
            raise ClientError(400, "Parametr seconds: od 0 do %d sekund." % MAX_OUTAGE_S)
        seconds = float(seconds)
        if path == CONTROL_PREFIX + "fail":
            status = params.get("status", "500")
            if not re.fullmatch(r"5[0-9][0-9]", status):
                raise ClientError(400, "Parametr status: kod 5xx.")
            self.site.fail_for(seconds, int(status))
            entry = self.site.record.add("failing", "control", None, seconds=seconds, status=int(status))
            self._respond_json(200, {"ok": True, "event": entry})
            return
        mode = params.get("mode", "")
        if mode not in ("refuse", "hang"):
            raise ClientError(400, "Parametr mode: refuse albo hang.")
        entry = self.site.record.add("away", "control", None, seconds=seconds, mode=mode)
        if mode == "hang":
            self.site.hang_for(seconds)
            self._respond_json(200, {"ok": True, "event": entry})
            return
        # The answer goes out first; then the listening socket closes.
        self.close_connection = True
        self._respond(200, json.dumps({"ok": True, "event": entry}, ensure_ascii=False).encode("utf-8"),
                      "application/json", close=True)
        self.wfile.flush()
        self.server.refuse_for(seconds)

    def _view(self, page, **fields):
        user = self._user()
        if self.command == "GET":
            self.site.record.add("view", page, user, path=self.path, **fields)
        return user

    # -- pages

    def _get_start(self, params):
        self._respond_html(200, start_page(self._view("start")))

    def _get_login(self, params):
        return_to = local_return(params.get(RETURN_KEY, START_PATH)) or START_PATH
        self._respond_html(200, login_page(return_to, self._view("login", return_to=return_to)))

    def _get_arena(self, params):
        require(params, "w", WORLD)
        token = require(params, "token")
        if not TOKEN_RE.fullmatch(token):
            raise ClientError(400, "Token musi mieć 40 małych cyfr szesnastkowych.")
        username = require(params, "username")
        if not username.strip() or len(username) > 64:
            raise ClientError(400, "Pusta lub za długa nazwa postaci.")
        require(params, "arena", "true")
        user = self._view("arena", token=token, username=username)
        self._respond_html(200, arena_page(username, user))

    def _get_inbox(self, params):
        require(params, "box", "inbox")
        require(params, "w", WORLD)
        events = self.site.record.events()
        user = self._view("inbox")
        self._respond_html(200, inbox_page(events, user))

    def _get_fight(self, location, params):
        require(params, "w", WORLD)
        user = self._view("fight", location=location)
        self._respond_html(200, fight_page(location, user))

    def _get_friends(self, params):
        number = require(params, "page")
        if not PAGE_NUMBER_RE.fullmatch(number) or int(number) < 1:
            raise ClientError(400, "Numer strony musi być dodatnią liczbą całkowitą.")
        page = int(number)
        require(params, "w", WORLD)
        require(params, "box", "inbox")
        require(params, "order", "od")
        lit = set()
        for e in self.site.record.events():
            if e["kind"] == "pipe_lit" and e["friends_page"] == page:
                lit.add(e["row"])
            elif e["kind"] == "pipe_burst" and e["friends_page"] == page:
                lit.update(row for kind, row, _ in e["steps"] if kind == "pipe_lit")
        variant = self.site.friends_variant
        user = self._view("friends", friends_page=page, **({"variant": variant} if variant != "full" else {}))
        self._respond_html(200, friends_page(page, lit, user, variant))

    def _get_record(self, params):
        if params.get("reset") == "1" and self.command == "GET":
            self.site.record.reset()
        self._respond_json(200, {"events": self.site.record.events()})

    # -- actions

    def _post_login(self):
        form = self._form()
        name = valid_name(form.get("name", ""))
        if name is None:
            raise ClientError(400, "Nazwa gracza: od 1 do %d zwykłych znaków." % MAX_NAME)
        return_to = local_return(form.get(RETURN_KEY, START_PATH)) or START_PATH
        token = self.site.sessions.create(name)
        page = "login" if self.path.partition("?")[0] == LOGIN_PATH else "start"
        self.site.record.add("login", page, name, return_to=return_to)
        self._respond_html(303, page_html("Zalogowano", text_block(40, 60, 600, '<a href="%s">Dalej</a>'
                                                                   % esc(return_to)), user=name), headers=[
            ("Location", return_to),
            ("Set-Cookie", "session=%s; Path=/; HttpOnly; SameSite=Lax" % token)])

    def _post_attack(self):
        form = self._form()
        opponent = form.get("opponent", "")
        if opponent not in OPPONENTS:
            raise ClientError(400, "Nieznany przeciwnik.")
        coords = {}
        for key in ("x", "y"):
            value = form.get(key, "")
            if not re.fullmatch(r"-?[0-9]{1,6}", value):
                raise ClientError(400, "Pole %s musi być liczbą całkowitą." % key)
            coords[key] = int(value)
        user = self._user()
        self.site.record.add("arena_attack", "arena", user, opponent=opponent, **coords)
        self.site.record.add("view", "attack_result", user, path=self.path, opponent=opponent)
        self._respond_html(200, attack_result_page(opponent, user))

    def _post_event(self):
        ctype = (self.headers.get("Content-Type") or "").split(";")[0].strip().lower()
        if ctype != "application/json":
            raise ClientError(415, "Zdarzenie wysyła się jako application/json.")
        try:
            obj = json.loads(self._body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError, RecursionError):
            raise ClientError(400, "Treść nie jest poprawnym JSON.")
        kind, page, fields = validate_event(obj)
        entry = self.site.record.add(kind, page, self._user(), **fields)
        answer = {"ok": True, "event": entry}
        ending = self.site.press_counted() if kind == "press" else None
        if ending is not None:
            # The session ends at this press, as the game's can under a click.
            ended = self.site.sessions.end_all()
            self.site.record.add("sessions_ended", "control", None, sessions=ended, at_press=ending[0])
            if ending[1]:
                answer["reload"] = True  # the page shows what the site now answers it with
        self._respond_json(200, answer)

    def _post_reset(self):
        self.site.record.reset()
        self._respond_json(200, {"events": []})


class _Handled(Exception):
    """The response has been sent already; stop handling the request."""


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


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, family, site):
        self.address_family = family
        self.site = site
        self._connections = set()
        self._connections_lock = threading.Lock()
        self._listening = threading.Lock()       # held while the socket is away
        self._stopping = threading.Event()
        self._thread = None
        super().__init__(address, Handler)

    def opened(self, sock):
        with self._connections_lock:
            self._connections.add(sock)

    def closed(self, sock):
        with self._connections_lock:
            self._connections.discard(sock)

    def serve_in_background(self):
        self._thread = threading.Thread(target=self.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
        self._thread.start()

    def refuse_for(self, seconds):
        """Closes the listening socket and every open connection, so that
        connections are refused, and listens again on the same port after
        the given seconds. Returns at once."""
        threading.Thread(target=self._away, args=(seconds,), daemon=True).start()

    def _away(self, seconds):
        if not self._listening.acquire(blocking=False):
            return                      # away already
        try:
            self.shutdown()
            self.socket.close()
            with self._connections_lock:
                open_ones = list(self._connections)
            for sock in open_ones:
                try:
                    sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
            sys.stderr.write("practice-site: away for %.1f s, refusing connections\n" % seconds)
            self._stopping.wait(seconds)
            while not self._stopping.is_set():
                try:
                    self.socket = socket.socket(self.address_family, self.socket_type)
                    self.server_bind()
                    self.server_activate()
                    break
                except OSError as e:
                    self.socket.close()
                    sys.stderr.write("practice-site: cannot listen again yet: %s\n" % e)
                    self._stopping.wait(0.2)
            if not self._stopping.is_set():
                self.serve_in_background()
                sys.stderr.write("practice-site: listening again on %s\n" % self.base_url)
        finally:
            self._listening.release()

    def stop(self):
        self._stopping.set()
        with self._listening:           # an away window ends at once
            pass
        self.shutdown()
        self.server_close()

    def handle_error(self, request, client_address):
        exc = sys.exc_info()[1]
        if isinstance(exc, (ConnectionError, TimeoutError)):
            sys.stderr.write("practice-site: connection %s: %s\n" % (client_address, exc))
        else:
            super().handle_error(request, client_address)

    @property
    def base_url(self):
        host, port = self.server_address[:2]
        if self.address_family == socket.AF_INET6:
            host = "[%s]" % host
        return "http://%s:%d" % (host, port)


def loopback_address(host):
    """Returns (address, family) for a loopback host, else raises ValueError."""
    if host == "localhost":
        host = "127.0.0.1"
    try:
        address = ipaddress.ip_address(host)
    except ValueError:
        raise ValueError("not an IP address: %s" % host)
    if not address.is_loopback:
        raise ValueError("refusing to listen on non-loopback address %s" % host)
    return str(address), socket.AF_INET6 if address.version == 6 else socket.AF_INET


def port_number(text):
    value = int(text)
    if not 0 <= value <= 65535:
        raise argparse.ArgumentTypeError("port must be 0..65535")
    return value


def latency_ms(text):
    value = int(text)
    if not 0 <= value <= 60000:
        raise argparse.ArgumentTypeError("a latency is 0..60000 ms")
    return value


def hang_prefix(text):
    if not text.startswith("/"):
        raise argparse.ArgumentTypeError("a hang prefix is an address path starting with /")
    return text


def main(argv=None):
    parser = argparse.ArgumentParser(description="Local practice copy of the game's web site.")
    parser.add_argument("--port", type=port_number, default=8080, help="port, 0 picks a free one (default 8080)")
    parser.add_argument("--host", default="127.0.0.1", help="loopback address to listen on (default 127.0.0.1)")
    parser.add_argument("--hang", action="append", default=[], metavar="PREFIX", type=hang_prefix,
                        help="pages whose address (path and query) starts with PREFIX never finish loading; "
                             "may be given more than once")
    parser.add_argument("--latency-ms", type=latency_ms, default=0, metavar="N",
                        help="answer every page N ms after its request arrived (not the record's addresses)")
    parser.add_argument("--no-login", action="store_true",
                        help="game pages open without a login (for runs whose subject is not the login)")
    args = parser.parse_args(argv)
    try:
        host, family = loopback_address(args.host)
    except ValueError as e:
        sys.stderr.write("practice-site: %s\n" % e)
        return 2
    try:
        site = Site(args.hang, args.latency_ms, login_required=not args.no_login)
        server = Server((host, args.port), family, site)
    except OSError as e:
        sys.stderr.write("practice-site: cannot listen on %s:%d: %s\n" % (host, args.port, e))
        return 1

    stop = threading.Event()

    def on_signal(signum, frame):
        stop.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    server.serve_in_background()
    try:
        sys.stdout.write(server.base_url + "\n")
        sys.stdout.flush()
    except OSError:
        pass
    sys.stderr.write("practice-site: listening on %s\n" % server.base_url)
    try:
        while not stop.wait(0.5):
            pass
    finally:
        server.stop()
    sys.stderr.write("practice-site: stopped\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
