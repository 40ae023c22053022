"""The pages' HTML, style and script: each page as the game lays it out, and
the script that reports every press, release and page event to /__event."""

import html

from site_geometry import (
    ARENA_NAMES, ATTACK_BUTTON, FIGHT_BUTTON, FRIEND_ROWS, HEADER_BAR, LIGHT_BUTTON, LOCATIONS, LOGIN_BUTTON,
    LOGIN_NAME_FIELD, MAX_FRIENDS_PAGE, OPPONENTS, PIPE_OVERLAY, PIPE_PANEL, friend_row)
from site_record import MAX_BURST_STEPS
from site_addresses import (
    ATTACK_PATH, INBOX_URL, LOGIN_PATH, MAX_NAME, RETURN_KEY, SAMPLE_TOKEN, START_PATH, arena_url, fight_url,
    friend_name, friends_url)


def esc(text):
    return html.escape(str(text), quote=True)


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
