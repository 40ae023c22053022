"""Tests of the practice site: run the server as a child process and talk HTTP to it."""

import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
from html.parser import HTMLParser

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from practice_site import LOCATIONS  # noqa: E402  (map_locations.txt)

SERVER = os.path.join(HERE, "practice_site.py")
TOKEN = "0123456789abcdef0123456789abcdef01234567"
PANE_CSS = "html,body{margin:0;padding:0;overflow:hidden;width:857px;height:657px}"
HIDDEN_TOP = 8
INBOX = "/Game/Messages/ListMessages/?box=inbox&w=pl-world3"


def arena_path(token=TOKEN, username="Zenon", w="pl-world3", arena="true"):
    return "/Game/Ranking/Character/?" + urllib.parse.urlencode(
        {"w": w, "token": token, "username": username, "arena": arena})


def friends_path(page):
    return "/Game/Social/Index/friend/?page=%s&w=pl-world3&box=inbox&order=od" % page


def fight_path(location):
    return "/Game/Fight/Index/%s/?w=pl-world3" % location


def start_server(*extra):
    proc = subprocess.Popen([sys.executable, SERVER, "--port", "0"] + list(extra),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return proc, proc.stdout.readline().rstrip("\n")


def stop_server(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    proc.stdout.close()


class Page(HTMLParser):
    """Elements with an id (with their ancestors), inline scripts and form inputs."""

    VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "wbr"}

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.elements = {}
        self.scripts = []
        self.body_attrs = {}
        self.in_script = False
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "body":
            self.body_attrs = attrs
        if tag == "input":
            forms = [i for t, i in self.stack if t == "form"]
            if forms and forms[-1] in self.elements:
                self.elements[forms[-1]]["inputs"].append(attrs.get("name"))
        el_id = attrs.get("id")
        if el_id:
            if el_id in self.elements:
                raise AssertionError("duplicate id %s" % el_id)
            ids = [i for _, i in self.stack if i]
            self.elements[el_id] = {
                "id": el_id, "tag": tag, "attrs": attrs, "text": "", "inputs": [],
                "parent": ids[-1] if ids else None, "ancestors": list(self.stack)}
        if tag == "script":
            self.in_script = True
            self.scripts.append("")
        if tag not in self.VOID:
            self.stack.append((tag, el_id))

    def handle_endtag(self, tag):
        if tag == "script":
            self.in_script = False
        if tag in self.VOID:
            return
        while self.stack and self.stack.pop()[0] != tag:
            pass

    def handle_data(self, data):
        if self.in_script:
            self.scripts[-1] += data
            return
        for _, el_id in self.stack:
            if el_id:
                self.elements[el_id]["text"] += data

    def style(self, el_id):
        parts = [p.split(":", 1) for p in self.elements[el_id]["attrs"].get("style", "").split(";") if p.strip()]
        return {k.strip(): v.strip() for k, v in parts}

    def rect(self, el_id):
        """(left, top, right, bottom) of an absolutely positioned element, in page pixels."""
        style = self.style(el_id)
        if style.get("position") != "absolute":
            raise AssertionError("%s is not absolutely positioned" % el_id)
        left, top, width, height = (int(re.fullmatch(r"(-?\d+)px", style[k]).group(1))
                                    for k in ("left", "top", "width", "height"))
        return left, top, left + width, top + height


class SiteTestCase(unittest.TestCase):
    # The pages themselves, open to anyone; LoginTest has the login in front.
    SERVER_ARGS = ("--no-login",)

    @classmethod
    def setUpClass(cls):
        cls.proc, cls.base = start_server(*cls.SERVER_ARGS)
        match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)", cls.base)
        if not match:
            stop_server(cls.proc)
            raise AssertionError("unexpected first line %r" % cls.base)
        cls.port = int(match.group(1))

    @classmethod
    def tearDownClass(cls):
        stop_server(cls.proc)

    def setUp(self):
        self.request("POST", "/__record/reset")

    def request(self, method, path, body=None, headers=None, conn=None):
        own = conn is None
        if own:
            conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)
        try:
            if isinstance(body, str):
                body = body.encode("utf-8")
            conn.request(method, path, body=body, headers=headers or {})
            resp = conn.getresponse()
            data = resp.read()
            return resp.status, resp.headers, data
        finally:
            if own:
                conn.close()

    def get_page(self, path, conn=None, headers=None):
        status, hdrs, data = self.request("GET", path, conn=conn, headers=headers)
        self.assertEqual(status, 200, data[:500])
        self.assertEqual(hdrs["Content-Type"], "text/html; charset=utf-8")
        return Page(data.decode("utf-8")), data.decode("utf-8")

    def post_event(self, payload, content_type="application/json"):
        body = payload if isinstance(payload, (bytes, str)) else json.dumps(payload)
        return self.request("POST", "/__event", body, {"Content-Type": content_type})

    def post_form(self, path, fields, headers=None):
        hdrs = {"Content-Type": "application/x-www-form-urlencoded"}
        hdrs.update(headers or {})
        return self.request("POST", path, urllib.parse.urlencode(fields), hdrs)

    def events(self):
        status, hdrs, data = self.request("GET", "/__record")
        self.assertEqual(status, 200)
        self.assertEqual(hdrs["Content-Type"], "application/json")
        return json.loads(data.decode("utf-8"))["events"]

    def assert_covers(self, rect, x, y, margin):
        left, top, right, bottom = rect
        self.assertTrue(left + margin <= x < right - margin and top + margin <= y < bottom - margin,
                        "%r does not cover (%d, %d) with margin %d" % (rect, x, y, margin))

    def assert_from_page_origin(self, page, el_id):
        """Absolute positions are page positions only if every ancestor sits at (0, 0)."""
        for tag, ancestor in page.elements[el_id]["ancestors"]:
            if tag in ("html", "body"):
                continue
            self.assertIsNotNone(ancestor, "%s is inside an unplaced <%s>" % (el_id, tag))
            self.assertEqual(page.rect(ancestor)[:2], (0, 0), "%s is inside %s" % (el_id, ancestor))


class PagesTest(SiteTestCase):
    def test_first_line_is_base_address(self):
        self.assertNotEqual(self.port, 0)
        self.assertRegex(self.base, r"^http://127\.0\.0\.1:[1-9][0-9]*$")

    def test_pages_render_and_views_are_recorded(self):
        cases = [
            ("start", "/", {}),
            ("arena", arena_path(username="Zenon Żółw"), {"token": TOKEN, "username": "Zenon Żółw"}),
            ("inbox", INBOX, {}),
            ("fight", fight_path("HARBOR"), {"location": "HARBOR"}),
            ("friends", friends_path(4), {"friends_page": 4}),
        ]
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)
        self.addCleanup(conn.close)
        for page_name, path, fields in cases:
            with self.subTest(page=page_name):
                status, hdrs, data = self.request("GET", path, conn=conn)  # one kept-alive connection
                self.assertEqual(status, 200)
                self.assertEqual(hdrs["Content-Type"], "text/html; charset=utf-8")
                self.assertEqual(hdrs["Cache-Control"], "no-store")
                self.assertEqual(int(hdrs["Content-Length"]), len(data))
                text = data.decode("utf-8")
                self.assertIn('<meta charset="utf-8">', text)
                self.assertIn(PANE_CSS, text)
                self.assertIn("*{box-sizing:border-box}", text)
                page = Page(text)
                self.assertEqual(page.rect("bar"), (0, 8, 857, 40))
                links = re.findall(r'<a href="([^"]*)"', text)
                for target in ("/", INBOX, friends_path(1)):
                    self.assertIn(target, [l.replace("&amp;", "&") for l in links])
                last = self.events()[-1]
                expected = {"kind": "view", "page": page_name, "path": path, "user": None}
                expected.update(fields)
                self.assertEqual({k: last[k] for k in expected}, expected)
        self.assertEqual([e["seq"] for e in self.events()], list(range(1, len(cases) + 1)))

    def test_page_texts(self):
        page, text = self.get_page(fight_path("TEMPLE_DISTRICT"))
        self.assertEqual(page.elements["location"]["text"], "Świątynia")
        page, text = self.get_page(friends_path(3))
        names = [page.elements["row%d" % k]["attrs"]["data-name"] for k in range(1, 16)]
        self.assertEqual(len(set(names)), 15)
        other, _ = self.get_page(friends_path(4))
        self.assertFalse(set(names) & {other.elements["row%d" % k]["attrs"]["data-name"] for k in range(1, 16)})
        page, text = self.get_page(arena_path(username="<i>Zły&Co</i>"))
        self.assertIn("&lt;i&gt;Zły&amp;Co&lt;/i&gt;", text)
        self.assertNotIn("<i>Zły", text)

    def test_locations_are_the_seven_of_the_location_box(self):
        self.assertEqual(len(LOCATIONS), 7, "map_locations.txt")
        self.assertEqual(next(iter(LOCATIONS.items())), ("OASIS_OF_SOUTH_WIND", "Oaza"), "the box's first item")
        for location, name in LOCATIONS.items():
            self.assertRegex(location, r"^[A-Z_]+$")
            self.assertTrue(name.strip() == name and name, location)
        page, text = self.get_page("/")
        for location, name in LOCATIONS.items():
            self.assertIn("Walka: %s" % name, text)

    def test_head_sends_headers_only_and_records_nothing(self):
        status, hdrs, data = self.request("HEAD", fight_path("HARBOR"))
        self.assertEqual(status, 200)
        self.assertEqual(data, b"")
        self.assertGreater(int(hdrs["Content-Length"]), 0)
        self.assertEqual(self.events(), [])

    def test_scripts_are_self_contained_and_old_style(self):
        for path in ("/", arena_path(), INBOX, fight_path("HARBOR"), friends_path(1)):
            with self.subTest(path=path):
                page, text = self.get_page(path)
                self.assertNotRegex(text, r"(src|href)=\"(https?:)?//")
                self.assertNotIn("@import", text)
                script = "\n".join(page.scripts)
                self.assertNotIn("=>", script)
                self.assertNotRegex(script, r"\b(let|const|class)\s")


    def test_pages_are_for_internet_explorer_11_at_its_newest(self):
        pages = ("/", arena_path(), INBOX, fight_path("HARBOR"), friends_path(1), "/Game/No/Such/Page")
        for path in pages:
            with self.subTest(path=path):
                status, hdrs, data = self.request("GET", path)
                self.assertEqual(hdrs["Content-Type"], "text/html; charset=utf-8")
                self.assertEqual(hdrs["X-UA-Compatible"], "IE=edge")
                if status != 200:
                    continue
                script = "\n".join(Page(data.decode("utf-8")).scripts)
                # What IE 11 lacks; fetch only where it is looked for first.
                self.assertNotIn("`", script)
                self.assertNotRegex(script, r"\bPromise\b|\.(includes|startsWith|endsWith|closest|forEach)\(|"
                                            r"Object\.assign|Array\.from|new (Event|CustomEvent)\(")
                self.assertEqual(script.count("fetch("), script.count("if (window.fetch)"))


class GeometryTest(SiteTestCase):
    def test_arena_names_and_attack_button(self):
        page, text = self.get_page(arena_path())
        count = int(page.body_attrs["data-opponents"])
        self.assertEqual(count, 8)
        shown = {m.group(1): (int(m.group(2)), int(m.group(3)))
                 for m in re.finditer(r"<div>([^<]+) — X: (\d+), Y: (\d+)</div>", text)}
        rects = []
        for i in range(1, count + 1):
            el_id = "opp%d" % i
            self.assert_from_page_origin(page, el_id)
            rect = page.rect(el_id)
            rects.append(rect)
            left, top, right, bottom = rect
            self.assertGreaterEqual(top, 60)  # well below the header bar
            centre = ((left + right) // 2, (top + bottom) // 2)
            self.assertEqual(shown[page.elements[el_id]["attrs"]["data-name"]],
                             (centre[0], centre[1] - HIDDEN_TOP))
        for a, b in zip(rects, rects[1:]):
            self.assertLessEqual(a[3], b[1], "name boxes overlap")
        attack = page.rect("attackbutton")
        self.assertEqual(page.style("attackbutton").get("display"), "none")
        self.assert_from_page_origin(page, "attackbutton")
        for rect in rects:
            self.assertTrue(rect[2] <= attack[0] or rect[3] <= attack[1], "name box under the attack button")
        self.assertEqual(shown["Atakuj"], ((attack[0] + attack[2]) // 2, (attack[1] + attack[3]) // 2 - HIDDEN_TOP))
        form = page.elements["attackform"]
        self.assertEqual(form["attrs"]["action"], "/Game/Arena/Attack")
        self.assertEqual(form["attrs"]["method"], "post")
        self.assertEqual(sorted(form["inputs"]), ["opponent", "x", "y"])

    def test_fight_button_covers_client_point(self):
        for location, name in LOCATIONS.items():
            with self.subTest(location=location):
                page, text = self.get_page(fight_path(location))
                self.assertIn(name, text)
                self.assert_from_page_origin(page, "fightbutton")
                self.assert_covers(page.rect("fightbutton"), 127, 452 + HIDDEN_TOP, 20)
                self.assertEqual(page.elements["fightbutton"]["attrs"]["data-location"], location)
                self.assertIn("Walcz — X: 127, Y: 452", text)

    def test_friend_rows_and_light_button(self):
        page, text = self.get_page(friends_path(2))
        self.assertEqual(page.body_attrs["data-friends-page"], "2")
        for k in range(1, 16):
            with self.subTest(row=k):
                el_id = "row%d" % k
                self.assert_from_page_origin(page, el_id)
                left, top, right, bottom = page.rect(el_id)
                self.assertEqual((top, bottom), (176 + 25 * k, 201 + 25 * k))
                self.assert_covers((left, top, right, bottom), 280, 188 + 25 * k, 12)
                self.assertLessEqual(left, 150)
                self.assertGreaterEqual(right, 410)
                self.assertIn("Wiersz %d — X: 280, Y: %d" % (k, 180 + 25 * k), text)
        self.assertNotIn("row16", page.elements)
        self.assertEqual(page.rect("overlay"), (0, 0, 857, 657))
        self.assertEqual(page.style("overlay").get("display"), "none")
        self.assertEqual(page.elements["lightbutton"]["parent"], "overlay")
        self.assert_from_page_origin(page, "lightbutton")
        self.assert_covers(page.rect("lightbutton"), 280, 424 + HIDDEN_TOP, 15)
        self.assertIn("Zapal fajkę — X: 280, Y: 424", text)

    def test_login_form_stands_in_the_same_place_on_the_start_and_login_pages(self):
        # Right of every point the bot clicks on a game page, so that a press
        # of the bot's and one of the player logging in are told apart.
        for path in ("/", "/Login"):
            with self.subTest(page=path):
                page, _ = self.get_page(path)
                for el_id, client in (("loginname", (700, 126)), ("loginbutton", (670, 174))):
                    self.assert_from_page_origin(page, el_id)
                    self.assert_covers(page.rect(el_id), client[0], client[1] + HIDDEN_TOP, 10)
                    self.assertGreaterEqual(page.rect(el_id)[0], 600)
                self.assertEqual(page.elements["loginname"]["attrs"]["name"], "name")
                self.assertEqual(page.elements["loginbutton"]["attrs"]["type"], "submit")


class ErrorsTest(SiteTestCase):
    def test_bad_addresses(self):
        cases = [
            (arena_path(token=TOKEN.upper()), 400),
            (arena_path(token=TOKEN[:-1]), 400),
            (arena_path(token=TOKEN + "0"), 400),
            (arena_path(username=""), 400),
            (arena_path(w="pl-world4"), 400),
            (arena_path(arena="false"), 400),
            ("/Game/Ranking/Character/?w=pl-world3&token=%s&arena=true" % TOKEN, 400),
            (arena_path() + "&w=pl-world3", 400),
            (fight_path("ATLANTIS"), 404),
            ("/Game/Fight/Index/HARBOR/", 400),
            ("/Game/Fight/Index/HARBOR/?w=pl-world1", 400),
            (friends_path(0), 400),
            (friends_path(-1), 400),
            (friends_path("abc"), 400),
            (friends_path(""), 400),
            (friends_path("1.5"), 400),
            ("/Game/Social/Index/friend/?page=1&w=pl-world3&box=inbox", 400),
            ("/Game/Messages/ListMessages/?box=outbox&w=pl-world3", 400),
            ("/Game/Messages/ListMessages/?box=inbox", 400),
            ("/?a=%zz", 400),
            ("/?a=%ff", 400),
            ("/?a=1&&b=2", 400),
            ("/no/such/page", 404),
            ("/Game/Fight/Index/", 404),
        ]
        for path, expected in cases:
            with self.subTest(path=path):
                status, hdrs, data = self.request("GET", path)
                self.assertEqual(status, expected)
                self.assertEqual(hdrs["Content-Type"], "text/html; charset=utf-8")
                self.assertEqual(int(hdrs["Content-Length"]), len(data))
                self.assertIn(b'<meta charset="utf-8">', data)
        self.assertEqual(self.events(), [])

    def test_wrong_methods(self):
        for method, path, expected_allow in [("GET", "/login", "POST"), ("GET", "/__event", "POST"),
                                             ("POST", "/", "GET, HEAD"), ("POST", friends_path(1), "GET, HEAD")]:
            with self.subTest(method=method, path=path):
                status, hdrs, _ = self.request(method, path)
                self.assertEqual(status, 405)
                self.assertEqual(hdrs["Allow"], expected_allow)
        self.assertEqual(self.events(), [])

    def test_favicon_is_not_recorded(self):
        status, _, _ = self.request("GET", "/favicon.ico")
        self.assertEqual(status, 404)
        self.assertEqual(self.events(), [])


class RecordTest(SiteTestCase):
    VALID = [
        ({"kind": "arena_choose", "opponent": "Lis", "x": 200, "y": 131},
         {"page": "arena", "opponent": "Lis"}),
        ({"kind": "fight", "location": "PALACE_GARDEN", "x": 127, "y": 460, "page": "fight"},
         {"page": "fight", "location": "PALACE_GARDEN"}),
        ({"kind": "pipe_open", "friends_page": 3, "row": 1, "x": 280, "y": 213},
         {"page": "friends", "friends_page": 3, "row": 1}),
        ({"kind": "pipe_lit", "friends_page": 3, "row": 15, "x": 280, "y": 432, "page_ms": 1234.567},
         {"page": "friends", "friends_page": 3, "row": 15, "page_ms": 1234.567}),
        ({"kind": "pipe_closed", "friends_page": 1, "row": 8, "x": 0, "y": 0},
         {"page": "friends", "friends_page": 1, "row": 8}),
        ({"kind": "press", "page": "inbox", "path": INBOX, "x": 280, "y": 213},
         {"page": "inbox", "path": INBOX}),
        ({"kind": "release", "page": "inbox", "path": INBOX, "x": 1168, "y": 711},
         {"page": "inbox", "path": INBOX}),
        ({"kind": "pipe_burst", "friends_page": 2, "presses": 4, "releases": 4, "x": 280, "y": 432,
          "steps": [["pipe_open", 1, 10.5], ["pipe_lit", 1, 12]]},
         {"page": "friends", "friends_page": 2, "presses": 4, "releases": 4,
          "steps": [["pipe_open", 1, 10.5], ["pipe_lit", 1, 12]]}),
    ]

    def test_valid_events_are_recorded_in_order(self):
        for payload, fields in self.VALID:
            with self.subTest(kind=payload["kind"]):
                status, hdrs, data = self.post_event(payload)
                self.assertEqual(status, 200, data)
                self.assertEqual(json.loads(data)["event"]["kind"], payload["kind"])
        events = self.events()
        self.assertEqual([e["seq"] for e in events], list(range(1, len(self.VALID) + 1)))
        times = [e["time"] for e in events]
        self.assertTrue(all(isinstance(t, float) for t in times))
        self.assertEqual(times, sorted(times))
        for event, (payload, fields) in zip(events, self.VALID):
            expected = dict(fields, kind=payload["kind"], x=payload["x"], y=payload["y"], user=None)
            self.assertEqual({k: event[k] for k in expected}, expected)
            self.assertEqual(set(event), set(expected) | {"seq", "time"})

    def test_bad_events_are_refused(self):
        good = {"kind": "fight", "location": "HARBOR", "x": 127, "y": 460}
        cases = [
            ("unknown kind", dict(good, kind="dance"), 400),
            ("view from page", dict(good, kind="view"), 400),
            ("float x", dict(good, x=127.5), 400),
            ("string y", dict(good, y="460"), 400),
            ("bool x", dict(good, x=True), 400),
            ("huge x", dict(good, x=10 ** 9), 400),
            ("missing y", {k: v for k, v in good.items() if k != "y"}, 400),
            ("unknown location", dict(good, location="ATLANTIS"), 400),
            ("extra field", dict(good, colour="red"), 400),
            ("page time before the page", dict(good, page_ms=-1), 400),
            ("page time as text", dict(good, page_ms="12.5"), 400),
            ("page time as a flag", dict(good, page_ms=True), 400),
            ("wrong page", dict(good, page="arena"), 400),
            ("unknown opponent", {"kind": "arena_choose", "opponent": "Nikt", "x": 1, "y": 1}, 400),
            ("row 0", {"kind": "pipe_lit", "friends_page": 1, "row": 0, "x": 1, "y": 1}, 400),
            ("row 16", {"kind": "pipe_lit", "friends_page": 1, "row": 16, "x": 1, "y": 1}, 400),
            ("page 0", {"kind": "pipe_open", "friends_page": 0, "row": 1, "x": 1, "y": 1}, 400),
            ("press on no page", {"kind": "press", "path": "/", "x": 1, "y": 1}, 400),
            *[("burst: " + name, dict({"kind": "pipe_burst", "friends_page": 1, "presses": 2, "releases": 2,
                                        "steps": [["pipe_open", 1, 5.0]], "x": 1, "y": 1}, **change), 400)
              for name, change in [("no steps", {"steps": []}), ("a step of no kind", {"steps": [["pipe", 1, 5.0]]}),
                                   ("a step on row 16", {"steps": [["pipe_lit", 16, 5.0]]}),
                                   ("a step without its time", {"steps": [["pipe_lit", 1]]}),
                                   ("too many steps", {"steps": [["pipe_lit", 1, 5.0]] * 61}),
                                   ("presses as text", {"presses": "2"})]],
            ("press on an unknown page", {"kind": "press", "page": "shop", "path": "/", "x": 1, "y": 1}, 400),
            ("press without a path", {"kind": "press", "page": "start", "x": 1, "y": 1}, 400),
            ("press with a bare path", {"kind": "press", "page": "start", "path": "start", "x": 1, "y": 1}, 400),
            ("press with a long path", {"kind": "press", "page": "start", "path": "/" * 3000, "x": 1, "y": 1}, 400),
            ("array", "[1, 2]", 400),
            ("not json", "kind=fight", 400),
            ("deep nesting", "[" * 2000 + "]" * 2000, 400),
            ("bad utf-8", b'{"kind": "\xff"}', 400),
        ]
        for name, payload, expected in cases:
            with self.subTest(case=name):
                status, _, _ = self.post_event(payload)
                self.assertEqual(status, expected)
        status, _, _ = self.post_event(good, content_type="text/plain")
        self.assertEqual(status, 415)
        self.assertEqual(self.events(), [])

    def test_reset(self):
        for method, path in [("POST", "/__record/reset"), ("GET", "/__record?reset=1")]:
            with self.subTest(method=method):
                self.post_event(self.VALID[0][0])
                self.get_page("/")
                self.assertEqual(len(self.events()), 2)
                status, hdrs, data = self.request(method, path)
                self.assertEqual(status, 200)
                self.assertEqual(hdrs["Content-Type"], "application/json")
                self.assertEqual(json.loads(data), {"events": []})
                self.assertEqual(self.events(), [])
                self.post_event(self.VALID[1][0])
                self.assertEqual([e["seq"] for e in self.events()], [1])
                self.request("POST", "/__record/reset")

    def test_login_session(self):
        page, text = self.get_page("/")
        self.assertNotIn("greeting", page.elements)
        self.assertIn('action="/login"', text)
        self.assertIn('name="name"', text)
        status, hdrs, _ = self.post_form("/login", {"name": "Zenon Żółw"})
        self.assertEqual(status, 303)
        self.assertEqual(hdrs["Location"], "/")
        cookie = hdrs["Set-Cookie"]
        match = re.match(r"session=([0-9a-f]{16,});", cookie)
        self.assertIsNotNone(match, cookie)
        self.assertIn("HttpOnly", cookie)
        self.assertIn("SameSite=Lax", cookie)
        session = {"Cookie": "session=" + match.group(1)}
        page, _ = self.get_page("/", headers=session)
        self.assertIn("Zenon Żółw", page.elements["greeting"]["text"])
        self.request("POST", "/__event", json.dumps(self.VALID[1][0]),
                     dict(session, **{"Content-Type": "application/json"}))
        self.get_page(fight_path("HARBOR"), headers={"Cookie": "session=0000"})
        users = [(e["kind"], e["user"]) for e in self.events()]
        self.assertEqual(users, [("view", None), ("login", "Zenon Żółw"), ("view", "Zenon Żółw"),
                                 ("fight", "Zenon Żółw"), ("view", None)])

    def test_login_refuses_bad_names(self):
        for name in ["", "   ", "x" * 33, "a\x00b"]:
            with self.subTest(name=name):
                status, hdrs, _ = self.post_form("/login", {"name": name})
                self.assertEqual(status, 400)
                self.assertNotIn("Set-Cookie", hdrs)
        self.assertEqual(self.events(), [])

    def test_arena_attack_and_inbox(self):
        page, _ = self.get_page(arena_path())
        opponent = page.elements["opp3"]["attrs"]["data-name"]
        status, _, data = self.post_form("/Game/Arena/Attack", {"opponent": opponent, "x": "460", "y": "320"})
        self.assertEqual(status, 200)
        self.assertIn(opponent, data.decode("utf-8"))
        self.post_event({"kind": "fight", "location": "BEDOUIN_CAMP", "x": 127, "y": 460})
        events = self.events()
        self.assertEqual([(e["kind"], e["page"]) for e in events],
                         [("view", "arena"), ("arena_attack", "arena"), ("view", "attack_result"), ("fight", "fight")])
        attack = events[1]
        self.assertEqual((attack["opponent"], attack["x"], attack["y"], attack["user"]), (opponent, 460, 320, None))
        self.assertEqual(events[2]["opponent"], opponent)
        _, text = self.get_page(INBOX)
        fight_at, attack_at = text.find("Wioska Beduinów"), text.find(opponent)
        self.assertGreaterEqual(attack_at, 0)
        self.assertGreaterEqual(fight_at, 0)
        self.assertLess(fight_at, attack_at, "newest report must come first")

    def test_arena_attack_refuses_bad_forms(self):
        cases = [{"opponent": "Nikt", "x": "1", "y": "1"}, {"opponent": "Lis", "x": "1"},
                 {"opponent": "Lis", "x": "1.5", "y": "2"}, {"x": "1", "y": "1"}]
        for fields in cases:
            with self.subTest(fields=fields):
                status, _, _ = self.post_form("/Game/Arena/Attack", fields)
                self.assertEqual(status, 400)
        self.assertEqual(self.events(), [])

    def test_lit_rows_are_marked(self):
        self.post_event({"kind": "pipe_lit", "friends_page": 2, "row": 5, "x": 280, "y": 432})
        # A light page's burst: only its lit rows count, not those opened and closed.
        self.post_event({"kind": "pipe_burst", "friends_page": 2, "presses": 8, "releases": 8, "x": 280, "y": 432,
                         "steps": [["pipe_open", 9, 1.0], ["pipe_lit", 9, 2.0], ["pipe_open", 10, 3.0],
                                   ["pipe_closed", 10, 4.0]]})
        page, _ = self.get_page(friends_path(2))
        self.assertEqual(page.elements["lit5"]["parent"], "row5")
        self.assertEqual([i for i in page.elements if i.startswith("lit")], ["lit5", "lit9"])
        page, _ = self.get_page(friends_path(3))
        self.assertEqual([i for i in page.elements if i.startswith("lit")], [])


class RobustnessTest(SiteTestCase):
    def raw(self, data):
        with socket.create_connection(("127.0.0.1", self.port), timeout=20) as sock:
            sock.sendall(data)
            chunks = []
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                chunks.append(chunk)
        return b"".join(chunks)

    def assert_alive(self):
        status, _, _ = self.request("GET", "/")
        self.assertEqual(status, 200)

    def test_oversized_bodies(self):
        cases = [
            ("/login", "application/x-www-form-urlencoded", b"name=" + b"a" * (64 * 1024)),
            ("/__event", "application/json", b'{"kind": "fight", "pad": "' + b"a" * 5000 + b'"}'),
        ]
        for path, ctype, body in cases:
            with self.subTest(path=path):
                status, hdrs, _ = self.request("POST", path, body, {"Content-Type": ctype})
                self.assertEqual(status, 413)
                self.assertEqual(hdrs["Connection"], "close")
                self.assert_alive()

    def test_garbage_requests(self):
        cases = [
            ("junk line", b"GARBAGE\r\n\r\n", b"HTTP/1.1 400 "),
            ("binary", b"\x00\xff\xfe\x01 \x02 \x03\r\n\r\n", b"HTTP/1.1 400 "),
            ("http/0.9", b"GET /\r\n", b"HTTP/1.1 400 "),
            ("bad length", b"POST /__event HTTP/1.1\r\nContent-Length: x\r\n\r\n", b"HTTP/1.1 400 "),
            ("long url", b"GET /" + b"a" * 9000 + b" HTTP/1.1\r\n\r\n", b"HTTP/1.1 414 "),
            ("chunked", b"POST /__event HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", b"HTTP/1.1 411 "),
        ]
        for name, data, expected in cases:
            with self.subTest(case=name):
                answer = self.raw(data)
                self.assertTrue(answer.startswith(expected), answer[:100])
                self.assertIn(b"\r\nContent-Length: ", answer)
                self.assert_alive()
        self.assertEqual([e["page"] for e in self.events()], ["start"] * len(cases))


class LifecycleTest(unittest.TestCase):
    def test_stops_cleanly_on_signal(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                proc, base = start_server()
                try:
                    port = int(base.rsplit(":", 1)[1])
                    idle = socket.create_connection(("127.0.0.1", port), timeout=20)  # a kept-alive client
                    self.addCleanup(idle.close)
                    proc.send_signal(sig)
                    self.assertEqual(proc.wait(timeout=20), 0)
                    with self.assertRaises(ConnectionRefusedError):
                        socket.create_connection(("127.0.0.1", port), timeout=20).close()
                finally:
                    stop_server(proc)

    def test_listens_on_loopback_only(self):
        for host in ["0.0.0.0", "192.0.2.10", "::", "example.invalid"]:
            with self.subTest(host=host):
                result = subprocess.run([sys.executable, SERVER, "--port", "0", "--host", host],
                                        capture_output=True, text=True, timeout=30)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stdout, "")
        for host, printed in [("localhost", "127.0.0.1"), ("127.0.0.2", "127.0.0.2")]:
            with self.subTest(host=host):
                proc, base = start_server("--host", host)
                stop_server(proc)
                self.assertRegex(base, r"^http://%s:[1-9][0-9]*$" % re.escape(printed))


def login_location(path):
    return "/Login?ReturnUrl=" + urllib.parse.quote(path, safe="/")


class LoginTest(SiteTestCase):
    """The game's own login in front of its pages (the site's default)."""

    SERVER_ARGS = ()
    GAME_PAGES = [("arena", arena_path()), ("inbox", INBOX), ("fight", fight_path("HARBOR")),
                  ("friends", friends_path(2)),
                  # The login comes before the page's own checks.
                  ("bad friends page", friends_path(0))]

    def log_in(self, name="Zenon", return_to="/"):
        status, hdrs, _ = self.post_form("/Login", {"name": name, "ReturnUrl": return_to})
        self.assertEqual(status, 303)
        return hdrs["Location"], {"Cookie": re.match(r"(session=[0-9a-f]+);", hdrs["Set-Cookie"]).group(1)}

    def test_game_pages_send_a_player_without_a_session_to_the_login_page(self):
        for cookie in (None, "session=0000"):
            for name, path in self.GAME_PAGES:
                with self.subTest(page=name, cookie=cookie):
                    status, hdrs, _ = self.request("GET", path, headers={"Cookie": cookie} if cookie else {})
                    self.assertEqual((status, hdrs["Location"]), (302, login_location(path)))
        attack = {"opponent": "Lis", "x": "460", "y": "320"}
        for referer, back in [(self.base + arena_path(), arena_path()), (None, "/"),
                              ("http://evil.example/x", "/x"), ("", "/")]:
            with self.subTest(attack_from=referer):
                status, hdrs, _ = self.post_form("/Game/Arena/Attack", attack,
                                                 {"Referer": referer} if referer is not None else {})
                self.assertEqual((status, hdrs["Location"]), (303, login_location(back)))
        page, _ = self.get_page("/")  # the start page needs no login
        self.assertIn("loginname", page.elements)
        self.assertEqual([(e["kind"], e["page"]) for e in self.events()], [("view", "start")])

    def test_a_login_sends_the_player_back_to_the_page_asked_for(self):
        path = friends_path(3)
        _, hdrs, _ = self.request("GET", path)
        page, _ = self.get_page(hdrs["Location"])
        self.assertEqual(page.body_attrs["data-page"], "login")
        self.assertEqual(page.elements["loginform"]["attrs"]["action"], "/Login")
        self.assertEqual(page.elements["loginform"]["inputs"], ["name", "ReturnUrl", None])
        self.assertIn('name="ReturnUrl" value="%s"' % path.replace("&", "&amp;"), _login_html(self, path))
        back, session = self.log_in("Zenon Żółw", path)
        self.assertEqual(back, path)
        self.get_page(path, headers=session)
        kept = [{k: e.get(k) for k in ("kind", "page", "user", "return_to", "friends_page")} for e in self.events()]
        self.assertEqual(kept, [
            {"kind": "view", "page": "login", "user": None, "return_to": path, "friends_page": None},
            {"kind": "view", "page": "login", "user": None, "return_to": path, "friends_page": None},
            {"kind": "login", "page": "login", "user": "Zenon Żółw", "return_to": path, "friends_page": None},
            {"kind": "view", "page": "friends", "user": "Zenon Żółw", "return_to": None, "friends_page": 3}])
        # The start page's own form logs in too, and stays on the start page.
        status, hdrs, _ = self.post_form("/login", {"name": "Ala"})
        self.assertEqual((status, hdrs["Location"]), (303, "/"))
        self.assertEqual([(e["kind"], e["page"]) for e in self.events()][-1], ("login", "start"))

    def test_a_return_address_off_this_site_is_refused(self):
        bad = ["//evil.example/", "///evil.example", "http://evil.example/", "https:evil.example",
               "javascript:alert(1)", "/\\evil.example", "\\\\evil.example", "evil.example/x",
               "/x\r\nSet-Cookie: a=b", "/ x", "/Login?ReturnUrl=//evil.example", "/__control/end-sessions", ""]
        for target in bad:
            with self.subTest(target=target):
                self.assertIn('name="ReturnUrl" value="/"', _login_html(self, target))
                back, _ = self.log_in("Zenon", target)
                self.assertEqual(back, "/")
        good = arena_path(username="Zenon Żółw") + "#top"
        self.assertEqual(self.log_in("Zenon", good)[0], good)

    def test_players_apart_in_the_record_their_inbox_and_their_lit_pipes(self):
        # Two players of one site, each with their own session: what each
        # one's pages reported is theirs in the record, and each reads only
        # their own reports and sees only the pipes they lit.
        _, ala = self.log_in("Ala")
        _, ola = self.log_in("Ola")
        self.request("POST", "/__record/reset")

        def report(session, event):
            status, _, _ = self.request("POST", "/__event", json.dumps(event),
                                        dict(session, **{"Content-Type": "application/json"}))
            self.assertEqual(status, 200)
        report(ala, {"kind": "fight", "location": "HARBOR", "x": 127, "y": 460})
        report(ala, {"kind": "pipe_lit", "friends_page": 2, "row": 5, "x": 280, "y": 313})
        report(ola, {"kind": "fight", "location": "BEDOUIN_CAMP", "x": 127, "y": 460})
        report(ola, {"kind": "pipe_lit", "friends_page": 2, "row": 7, "x": 280, "y": 363})
        self.assertEqual([(e["kind"], e["user"]) for e in self.events()],
                         [("fight", "Ala"), ("pipe_lit", "Ala"), ("fight", "Ola"), ("pipe_lit", "Ola")])
        for session, own, other, lit in ((ala, "Porty", "Wioska Beduinów", ["lit5"]),
                                         (ola, "Wioska Beduinów", "Porty", ["lit7"])):
            with self.subTest(player=session):
                page, _ = self.get_page(INBOX, headers=session)
                reports = page.elements["reports"]["text"]
                self.assertIn(own, reports)
                self.assertNotIn(other, reports)
                page, _ = self.get_page(friends_path(2), headers=session)
                self.assertEqual([i for i in page.elements if i.startswith("lit")], lit)

    def test_ending_every_session(self):
        self.request("POST", "/__control/end-sessions")   # the other tests' sessions
        self.request("POST", "/__record/reset")
        _, first = self.log_in("Ala")
        _, second = self.log_in("Ola")
        self.get_page(INBOX, headers=first)
        status, _, data = self.request("POST", "/__control/end-sessions")
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(data)["event"]["sessions"], 2)
        for session in (first, second):
            status, hdrs, _ = self.request("GET", INBOX, headers=session)
            self.assertEqual((status, hdrs["Location"]), (302, login_location(INBOX)))
        back, again = self.log_in("Ala", INBOX)
        self.get_page(back, headers=again)
        self.assertEqual([(e["kind"], e["user"]) for e in self.events() if e["kind"] != "view" or e["page"] == "inbox"],
                         [("login", "Ala"), ("login", "Ola"), ("view", "Ala"), ("sessions_ended", None),
                          ("login", "Ala"), ("view", "Ala")])

    def test_ending_every_session_at_a_press_of_the_program(self):
        # The third press from now ends them (the arena's opponent, or a row in the
        # middle of a burst); with reload, its answer tells the page to load again.
        for reload in (False, True):
            with self.subTest(reload=reload):
                self.request("POST", "/__control/end-sessions")
                self.request("POST", "/__record/reset")
                _, session = self.log_in("Ala")
                status, _, _ = self.request("POST", "/__control/end-sessions?at_press=3" + ("&reload=1" if reload else ""))
                self.assertEqual(status, 200)
                press = {"kind": "press", "page": "friends", "path": friends_path(2), "x": 280, "y": 213}
                answers = []
                for _ in range(3):
                    self.get_page(INBOX, headers=session)  # still logged in before each press
                    status, _, data = self.request("POST", "/__event", json.dumps(press),
                                                   dict(session, **{"Content-Type": "application/json"}))
                    self.assertEqual(status, 200)
                    answers.append(json.loads(data).get("reload", False))
                self.assertEqual(answers, [False, False, reload])
                status, hdrs, _ = self.request("GET", INBOX, headers=session)
                self.assertEqual((status, hdrs["Location"]), (302, login_location(INBOX)))
                back, again = self.log_in("Ala", INBOX)
                self.post_event(press)  # once only: the next press ends nothing
                self.get_page(back, headers=again)
                kinds = [(e["kind"], e.get("at_press")) for e in self.events() if e["kind"] not in ("view", "login")]
                self.assertEqual(kinds, [("sessions_end_armed", 3), ("press", None), ("press", None), ("press", None),
                                         ("sessions_ended", 3), ("press", None)])

    def test_controls_take_only_posts_with_sane_values(self):
        cases = [("GET", "/__control/end-sessions", 405), ("POST", "/__control/nothing", 404),
                 ("POST", "/__control/end-sessions?at_press=0", 400),
                 ("POST", "/__control/end-sessions?at_press=soon", 400),
                 ("POST", "/__control/end-sessions?reload=1", 400),
                 ("POST", "/__control/end-sessions?at_press=2&reload=yes", 400),
                 ("POST", "/__control/away?seconds=5", 400), ("POST", "/__control/away?seconds=5&mode=down", 400),
                 ("POST", "/__control/away?seconds=-1&mode=hang", 400),
                 ("POST", "/__control/away?seconds=3601&mode=refuse", 400),
                 ("POST", "/__control/fail?seconds=soon", 400), ("POST", "/__control/fail?seconds=5&status=404", 400)]
        for method, path, expected in cases:
            with self.subTest(path=path, method=method):
                self.assertEqual(self.request(method, path)[0], expected)
        self.assertEqual(self.events(), [])
        self.get_page("/")


def _login_html(test, return_to):
    return test.get_page("/Login?ReturnUrl=" + urllib.parse.quote(return_to, safe=""))[1]


class OutageTest(unittest.TestCase):
    """The test controls' outages, each on a site of its own."""

    WINDOW_S = 2.0

    def setUp(self):
        self.proc, self.base = start_server("--no-login")
        self.addCleanup(stop_server, self.proc)
        self.port = int(self.base.rsplit(":", 1)[1])

    def get(self, path, timeout=20):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            conn.request("GET", path)
            resp = conn.getresponse()
            return resp.status, resp.read()
        finally:
            conn.close()

    def control(self, path):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)
        try:
            conn.request("POST", path)
            resp = conn.getresponse()
            self.assertEqual(resp.status, 200)
            return json.loads(resp.read())["event"]
        finally:
            conn.close()

    def kept_alive(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=20)
        self.addCleanup(conn.close)
        conn.request("GET", INBOX)
        self.assertEqual(conn.getresponse().read()[:15], b"<!DOCTYPE html>")
        return conn

    def record_kinds(self):
        return [e["kind"] for e in json.loads(self.get("/__record")[1])["events"]]

    def test_away_refusing_connections_then_listening_again(self):
        idle = self.kept_alive()
        started = time.monotonic()
        self.assertEqual(self.control("/__control/away?seconds=%s&mode=refuse" % self.WINDOW_S)["mode"], "refuse")
        deadline = started + 1.0
        while True:  # the listening socket closes right after the answer
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=5).close()
            except ConnectionRefusedError:
                break
            except ConnectionResetError:
                pass  # taken into the backlog just as the socket closed: the next try is refused
            self.assertLess(time.monotonic(), deadline, "connections still taken")
            time.sleep(0.02)
        with self.assertRaises((ConnectionError, http.client.HTTPException, OSError)):
            idle.request("GET", INBOX)           # the open connection went with it
            idle.getresponse().read()
        while time.monotonic() < started + self.WINDOW_S - 0.3:
            with self.assertRaises(ConnectionRefusedError):
                self.get("/__record")             # the record goes away too
            time.sleep(0.2)
        time.sleep(started + self.WINDOW_S + 0.5 - time.monotonic())
        self.assertEqual(self.get(INBOX)[0], 200)  # the same port again
        self.assertEqual(self.record_kinds(), ["view", "away", "view"])

    def test_away_taking_connections_and_never_answering(self):
        idle = self.kept_alive()
        started = time.monotonic()
        self.control("/__control/away?seconds=%s&mode=hang" % self.WINDOW_S)
        fresh = socket.create_connection(("127.0.0.1", self.port), timeout=5)   # taken
        self.addCleanup(fresh.close)
        fresh.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % fight_path("HARBOR")).encode())
        idle.sock.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % INBOX).encode())
        self.assertEqual(self.get("/__record")[0], 200)   # the record still answers
        received = {}
        for name, sock in (("fresh", fresh), ("kept alive", idle.sock)):
            sock.settimeout(started + self.WINDOW_S + 3 - time.monotonic())
            data = b""
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                data += chunk
            received[name] = (data, time.monotonic() - started)
        for name, (data, took) in received.items():
            with self.subTest(connection=name):
                self.assertEqual(data, b"", "answered")
                self.assertGreaterEqual(took, self.WINDOW_S - 0.1, "dropped before the window ended")
        self.assertEqual(self.get(INBOX)[0], 200)
        self.assertEqual(self.record_kinds(), ["view", "away", "view"])

    def test_pages_fail_for_a_while(self):
        for status in (500, 503):
            with self.subTest(status=status):
                started = time.monotonic()
                self.control("/__control/fail?seconds=%s&status=%d" % (self.WINDOW_S, status))
                for path in ("/", INBOX, friends_path(1), "/Login"):
                    code, body = self.get(path)
                    self.assertEqual(code, status)
                    self.assertIn(b'data-page="error"', body)
                self.assertEqual(self.get("/__record")[0], 200)
                time.sleep(max(0.0, started + self.WINDOW_S + 0.2 - time.monotonic()))
                self.assertEqual(self.get(INBOX)[0], 200)
        self.assertEqual(self.record_kinds(), ["failing", "view", "failing", "view"])

    def test_stops_promptly_while_away(self):
        self.control("/__control/away?seconds=600&mode=refuse")
        started = time.monotonic()
        self.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.proc.wait(timeout=20), 0)
        self.assertLess(time.monotonic() - started, 5)


class HangTest(unittest.TestCase):
    """--hang PREFIX: matching pages send headers and half of the page, then stall."""

    @classmethod
    def setUpClass(cls):
        cls.proc, cls.base = start_server("--no-login", "--hang", "/Game/Fight/Index/HARBOR/", "--hang", "/Game/Social/")
        cls.port = int(cls.base.rsplit(":", 1)[1])

    @classmethod
    def tearDownClass(cls):
        stop_server(cls.proc)

    def raw_get(self, path, wait):
        """Sends a GET and reads for `wait` seconds; returns (head, body bytes so far, closed)."""
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=20)
        self.addCleanup(sock.close)
        sock.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % path).encode("ascii"))
        sock.settimeout(0.2)
        data, closed = b"", False
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            try:
                chunk = sock.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                closed = True
                break
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        return head.decode("iso-8859-1"), body, closed

    def events(self):
        with urllib.request.urlopen(self.base + "/__record", timeout=20) as reply:
            return json.loads(reply.read().decode("utf-8"))["events"]

    def test_matching_page_stalls_after_half_of_its_body(self):
        head, body, closed = self.raw_get(fight_path("HARBOR"), 1.5)
        self.assertFalse(closed)
        self.assertTrue(head.startswith("HTTP/1.1 200"), head)
        length = int(re.search(r"Content-Length: (\d+)", head).group(1))
        self.assertEqual(len(body), length // 2)
        self.assertTrue(body.startswith(b"<!DOCTYPE html>"))
        hung = [e for e in self.events() if e["kind"] == "view" and e.get("location") == "HARBOR"]
        self.assertEqual(len(hung), 1)

    def test_stalled_connection_answers_nothing_more(self):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=20)
        self.addCleanup(sock.close)
        request = "GET %s HTTP/1.1\r\nHost: x\r\n\r\n"
        sock.sendall((request % fight_path("HARBOR")).encode("ascii"))
        sock.settimeout(5)
        first = sock.recv(65536)
        self.assertTrue(first.startswith(b"HTTP/1.1 200"))
        sock.sendall((request % "/").encode("ascii"))     # a second request on the stalled connection
        sock.settimeout(1.0)
        later = b""
        try:
            while True:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                later += chunk
        except socket.timeout:
            pass
        self.assertNotIn(b"HTTP/1.1", later)

    def test_every_matching_prefix_stalls(self):
        head, body, closed = self.raw_get(friends_path(3), 1.0)
        self.assertFalse(closed)
        length = int(re.search(r"Content-Length: (\d+)", head).group(1))
        self.assertLess(len(body), length)

    def test_other_pages_and_errors_are_answered_whole(self):
        for path, status in [(fight_path("PORTY"), 404), (fight_path("TEMPLE_DISTRICT"), 200), ("/", 200),
                             (INBOX, 200), ("/Game/Social/Index/friend/?page=0&w=pl-world3&box=inbox&order=od", 400)]:
            with self.subTest(path=path):
                conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
                self.addCleanup(conn.close)
                conn.request("GET", path)
                resp = conn.getresponse()
                data = resp.read()
                self.assertEqual(resp.status, status)
                self.assertEqual(len(data), int(resp.headers["Content-Length"]))

    def test_head_of_matching_page_is_not_stalled(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        self.addCleanup(conn.close)
        conn.request("HEAD", fight_path("HARBOR"))
        resp = conn.getresponse()
        self.assertEqual(resp.status, 200)
        self.assertEqual(resp.read(), b"")

    def test_stalled_answers_do_not_stop_the_server_or_block_others(self):
        socks = []
        for _ in range(5):
            sock = socket.create_connection(("127.0.0.1", self.port), timeout=20)
            self.addCleanup(sock.close)
            sock.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % fight_path("HARBOR")).encode("ascii"))
            socks.append(sock)
        for sock in socks[:3]:
            sock.close()             # clients that give up
        start = time.monotonic()
        with urllib.request.urlopen(self.base + "/", timeout=5) as reply:
            self.assertEqual(reply.status, 200)
        self.assertLess(time.monotonic() - start, 2.0)

    def test_stops_promptly_with_a_stalled_client(self):
        proc, base = start_server("--hang", "/")
        try:
            port = int(base.rsplit(":", 1)[1])
            sock = socket.create_connection(("127.0.0.1", port), timeout=20)
            self.addCleanup(sock.close)
            sock.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
            sock.settimeout(5)
            self.assertTrue(sock.recv(100).startswith(b"HTTP/1.1 200"))
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(timeout=10), 0)
        finally:
            stop_server(proc)

    def test_prefix_must_be_a_path(self):
        result = subprocess.run([sys.executable, SERVER, "--port", "0", "--hang", "Game/"],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, "")


class LatencyTest(unittest.TestCase):
    """--latency-ms N: every page is answered N ms after its request, the record at once."""

    LATENCY_S = 1.5

    @classmethod
    def setUpClass(cls):
        cls.proc, cls.base = start_server("--no-login", "--latency-ms", str(int(cls.LATENCY_S * 1000)))

    @classmethod
    def tearDownClass(cls):
        stop_server(cls.proc)

    def fetch(self, path, data=None, headers=None):
        started = time.monotonic()
        request = urllib.request.Request(self.base + path, data=data, headers=headers or {})
        try:
            with urllib.request.urlopen(request, timeout=30) as reply:
                status, body = reply.status, reply.read()
        except urllib.error.HTTPError as e:
            status, body = e.code, e.read()
        return status, body, time.monotonic() - started

    def test_pages_wait_and_the_record_does_not(self):
        self.fetch("/__record?reset=1")
        # A page asked for in the background is still on its way while the
        # record answers, and its view is recorded when it is answered.
        answered = []
        pending = threading.Thread(target=lambda: answered.append(self.fetch(fight_path("HARBOR"))))
        pending.start()
        event = json.dumps({"kind": "fight", "location": "HARBOR", "x": 127, "y": 460}).encode()
        status, _, _ = self.fetch("/__event", event, {"Content-Type": "application/json"})
        self.assertEqual(status, 200)
        status, body, _ = self.fetch("/__record")
        self.assertEqual(status, 200)
        self.assertTrue(pending.is_alive(), "the page came before the record")
        self.assertEqual([e["kind"] for e in json.loads(body)["events"]], ["fight"])
        pending.join()
        status, _, took = answered[0]
        self.assertEqual(status, 200)
        self.assertGreaterEqual(took, self.LATENCY_S)
        views = [e for e in json.loads(self.fetch("/__record")[1])["events"] if e["kind"] == "view"]
        self.assertEqual([v["location"] for v in views], ["HARBOR"])

    def test_every_kind_of_page_waits(self):
        form = urllib.parse.urlencode({"name": "Zenon"}).encode()
        cases = [("start page", "/", None), ("friends page", friends_path(2), None),
                 ("unknown address", "/nowhere", None), ("login", "/login", form)]
        for name, path, data in cases:
            with self.subTest(page=name):
                headers = {"Content-Type": "application/x-www-form-urlencoded"} if data else {}
                _, _, took = self.fetch(path, data, headers)
                self.assertGreaterEqual(took, self.LATENCY_S)

    def test_latency_must_be_a_sane_number_of_ms(self):
        for value in ("-1", "60001", "soon"):
            with self.subTest(value=value):
                result = subprocess.run([sys.executable, SERVER, "--port", "0", "--latency-ms", value],
                                        capture_output=True, text=True, timeout=30)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")


# Runs a page's own script against a tiny stand-in of the DOM, with fetch going
# to the real server, and reports what the page showed.
HARNESS_JS = r"""
const vm = require('vm');
const fs = require('fs');
const [base, pageFile, scenario, transport] = process.argv.slice(2);
const page = JSON.parse(fs.readFileSync(pageFile, 'utf8'));
const all = [];
const submitted = [];
function element(tag, attrs) {
  attrs = attrs || {};
  const el = {tagName: tag.toUpperCase(), attrs: attrs, id: attrs.id || '', className: attrs['class'] || '',
              style: {}, textContent: '', parentNode: null, children: [], listeners: {}};
  for (const part of (attrs.style || '').split(';')) {
    const i = part.indexOf(':');
    if (i > 0) { el.style[part.slice(0, i).trim()] = part.slice(i + 1).trim(); }
  }
  el.addEventListener = (type, fn) => { (el.listeners[type] = el.listeners[type] || []).push(fn); };
  el.getAttribute = (name) => (name in el.attrs ? el.attrs[name] : null);
  el.appendChild = (child) => { child.parentNode = el; el.children.push(child); all.push(child); return child; };
  return el;
}
const body = element('body', page.body_attrs);
const document = {
  body: body, documentElement: {}, listeners: {},
  getElementById: (id) => all.find((e) => e.id === id) || null,
  createElement: (tag) => element(tag, {}),
  createTextNode: (text) => ({textContent: text}),
  addEventListener: (type, fn) => { (document.listeners[type] = document.listeners[type] || []).push(fn); },
};
for (const info of page.elements) {
  const el = element(info.tag, info.attrs);
  el.parentId = info.parent;
  if (info.tag === 'form') {
    el.elements = {};
    for (const name of info.inputs) { el.elements[name] = {name: name, value: ''}; }
    el.submit = () => {  // navigating away cancels what the page is still sending
      for (const controller of inflight) { controller.abort(); }
      const fields = {};
      for (const name of info.inputs) { fields[name] = el.elements[name].value; }
      submitted.push(fetch(base + el.attrs.action, {method: 'POST', body: new URLSearchParams(fields).toString(),
        headers: {'Content-Type': 'application/x-www-form-urlencoded'}}).then((r) => r.status));
    };
  }
  all.push(el);
}
for (const el of all.slice()) {
  el.parentNode = el.parentId ? document.getElementById(el.parentId) : body;
}
const inflight = new Set();
function pageFetch(url, opts) {
  const controller = new AbortController();
  inflight.add(controller);
  const done = () => inflight.delete(controller);
  return fetch(base + url, Object.assign({}, opts, {signal: controller.signal}))
    .then((r) => { done(); return r; }, (err) => { done(); throw err; });
}
const [pathname, search] = page.path.split(/(?=\?)/);
let reloads = 0;
const sandbox = {document: document, JSON: JSON, Math: Math, parseInt: parseInt, String: String,
                 setTimeout: setTimeout, clearTimeout: clearTimeout, fetch: pageFetch,
                 location: {pathname: pathname, search: search || '', reload: () => { reloads += 1; }}};
if (transport === 'xhr') {  // an old engine without fetch
  delete sandbox.fetch;
  sandbox.XMLHttpRequest = function () {
    const xhr = this;
    const headers = {};
    xhr.readyState = 0;
    xhr.open = (method, url) => { xhr.method = method; xhr.url = url; xhr.readyState = 1; };
    xhr.setRequestHeader = (name, value) => { headers[name] = value; };
    xhr.send = (body) => {
      const settle = (status) => { xhr.status = status; xhr.readyState = 4; xhr.onreadystatechange(); };
      pageFetch(xhr.url, {method: xhr.method, headers: headers, body: body}).then((r) => settle(r.status), () => settle(0));
    };
  };
}
sandbox.window = sandbox;
vm.createContext(sandbox);
vm.runInContext(page.script, sandbox);

const byId = (id) => document.getElementById(id);
function fire(id, type, x, y) {
  const target = byId(id);
  const ev = {type: type, target: target, pageX: x, pageY: y, clientX: x, clientY: y};
  (document.listeners[type] || []).forEach((fn) => fn.call(document, ev));  // capture
  for (let n = target; n; n = n.parentNode) { (n.listeners[type] || []).forEach((fn) => fn.call(n, ev)); }
}
const idle = () => new Promise((resolve) => {
  const poll = () => (sandbox.pendingEvents === 0 ? resolve() : setTimeout(poll, 5));
  poll();
});
const scenarios = {
  arena: async (out) => {
    fire('opp3', 'click', 200, 191);
    out.chosen = byId('opp3').className;
    out.attack = byId('attackbutton').style.display;
    fire('attackbutton', 'click', 460, 320);  // before the choice has reached the server
    await idle();
    out.submitted = await Promise.all(submitted);
  },
  fight: async (out) => {
    fire('fightbutton', 'click', 127, 460);
    await idle();
    out.status = byId('fightstatus').textContent;
  },
  loginpresses: async (out) => {
    fire('loginname', 'mousedown', 700, 134);
    fire('loginname', 'mouseup', 701, 135);
    await idle();
  },
  presses: async (out) => {
    fire('fightbutton', 'mousedown', 127, 460);
    fire('fightstatus', 'mousedown', 300, 213);
    await idle();
  },
  pressesreload: async (out) => {
    for (const x of [127, 128]) {
      fire('fightbutton', 'mousedown', x, 460);
      fire('fightbutton', 'mouseup', x, 460);
      await idle();
      out['reloadsAfter' + x] = reloads;
    }
  },
  friendslight: async (out) => {
    const click2 = (id, x, y) => {
      for (let i = 0; i < 2; i++) { fire(id, 'mousedown', x, y); fire(id, 'mouseup', x, y); }
      fire(id, 'dblclick', x, y);
    };
    click2('row7', 280, 363);
    out.opened = byId('overlay').style.display;
    click2('lightbutton', 280, 432);
    out.lit7 = !!byId('lit7');
    out.sentDuringBurst = sandbox.pendingEvents;
    await new Promise((resolve) => setTimeout(resolve, 150));
    click2('row3', 280, 263);
    click2('overlay', 700, 100);
    out.sentBeforeRest = sandbox.pendingEvents;
    await new Promise((resolve) => setTimeout(resolve, 450));
    await idle();
    click2('row4', 280, 288);   // a burst of its own after the rest
    await new Promise((resolve) => setTimeout(resolve, 450));
    await idle();
  },
  friends: async (out) => {
    fire('row7', 'dblclick', 280, 363);
    out.opened = byId('overlay').style.display;
    out.title = byId('pipetitle').textContent;
    await idle();
    fire('lightbutton', 'dblclick', 280, 432);
    out.afterLight = byId('overlay').style.display;
    out.lit7 = !!byId('lit7');
    await idle();
    fire('row3', 'dblclick', 280, 263);
    await idle();
    fire('overlay', 'dblclick', 700, 100);
    out.afterClose = byId('overlay').style.display;
    out.lit3 = !!byId('lit3');
    await idle();
  },
};
const out = {};
scenarios[scenario](out).then(() => { process.stdout.write(JSON.stringify(out)); process.exit(0); },
                              (err) => { console.error(err); process.exit(1); });
"""


class PageScriptTest(SiteTestCase):
    def run_page(self, path, scenario, transport="fetch"):
        if not shutil.which("node"):
            self.fail("the page scripts run in node, which is missing (scripts/setup.sh installs nodejs)")
        page, _ = self.get_page(path)
        with tempfile.TemporaryDirectory() as tmp:
            harness = os.path.join(tmp, "harness.js")
            data = os.path.join(tmp, "page.json")
            with open(harness, "w", encoding="utf-8") as f:
                f.write(HARNESS_JS)
            with open(data, "w", encoding="utf-8") as f:
                json.dump({"elements": list(page.elements.values()), "body_attrs": page.body_attrs,
                           "script": "\n".join(page.scripts), "path": path}, f)
            result = subprocess.run(["node", harness, self.base, data, scenario, transport],
                                    capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return page, json.loads(result.stdout)

    def actions(self):
        return [{k: v for k, v in e.items() if k not in ("seq", "time", "user")}
                for e in self.events() if e["kind"] != "view" or e["page"] == "attack_result"]

    def test_arena_choose_then_attack(self):
        page, out = self.run_page(arena_path(), "arena")
        name = page.elements["opp3"]["attrs"]["data-name"]
        self.assertIn("chosen", out["chosen"])
        self.assertEqual(out["attack"], "block")
        self.assertEqual(out["submitted"], [200])
        self.assertEqual(self.actions(), [
            {"kind": "arena_choose", "page": "arena", "opponent": name, "x": 200, "y": 191},
            {"kind": "arena_attack", "page": "arena", "opponent": name, "x": 460, "y": 320},
            {"kind": "view", "page": "attack_result", "path": "/Game/Arena/Attack", "opponent": name},
        ])

    def test_fight_click(self):
        for transport in ("fetch", "xhr"):
            with self.subTest(transport=transport):
                self.request("POST", "/__record/reset")
                _, out = self.run_page(fight_path("HARBOR"), "fight", transport)
                self.assertEqual(out["status"], "Walka stoczona")
                self.assertEqual(self.actions(),
                                 [{"kind": "fight", "page": "fight", "location": "HARBOR", "x": 127, "y": 460}])

    def test_every_press_names_the_page_it_landed_on(self):
        _, _ = self.run_page(fight_path("HARBOR"), "presses")
        press = lambda x, y: {"kind": "press", "page": "fight", "path": fight_path("HARBOR"), "x": x, "y": y}
        # Sent side by side, they may arrive in either order.
        self.assertEqual(sorted(self.actions(), key=lambda e: e["x"]), [press(127, 460), press(300, 213)])
        names = [("/", "start"), (arena_path(), "arena"), (INBOX, "inbox"), (fight_path("OASIS_OF_SOUTH_WIND"), "fight"),
                 (friends_path(4), "friends"), ("/Login", "login"), ("/nowhere", "error")]
        for path, name in names:
            with self.subTest(path=path):
                _, _, data = self.request("GET", path)
                self.assertEqual(Page(data.decode("utf-8")).body_attrs.get("data-page"), name)

    def test_a_press_the_site_ends_the_session_at_loads_the_page_again(self):
        self.request("POST", "/__control/end-sessions?at_press=2&reload=1")
        _, out = self.run_page(fight_path("HARBOR"), "pressesreload")
        self.assertEqual((out["reloadsAfter127"], out["reloadsAfter128"]), (0, 1))
        self.assertEqual([e["kind"] for e in self.actions()].count("sessions_ended"), 1)

    def test_presses_on_the_login_page_name_it(self):
        path = login_location(INBOX)
        self.run_page(path, "loginpresses")
        self.assertEqual(sorted(self.actions(), key=lambda e: e["kind"]), [
            {"kind": "press", "page": "login", "path": path, "x": 700, "y": 134},
            {"kind": "release", "page": "login", "path": path, "x": 701, "y": 135}])

    def test_pipe_open_light_and_close(self):
        page, out = self.run_page(friends_path(2), "friends")
        self.assertEqual((out["opened"], out["afterLight"], out["afterClose"]), ("block", "none", "none"))
        self.assertIn(page.elements["row7"]["attrs"]["data-name"], out["title"])
        self.assertTrue(out["lit7"])
        self.assertFalse(out["lit3"])
        pipe = lambda kind, row, x, y: {"kind": kind, "page": "friends", "friends_page": 2, "row": row, "x": x, "y": y}
        self.assertEqual(self.actions(), [pipe("pipe_open", 7, 280, 363), pipe("pipe_lit", 7, 280, 432),
                                          pipe("pipe_open", 3, 280, 263), pipe("pipe_closed", 3, 700, 100)])


class LightFriendsTest(SiteTestCase):
    """The light friends page, served while the control asks for it: the
    same rows and box, but one report a burst instead of one an event."""
    run_page = PageScriptTest.run_page

    def setUp(self):
        super().setUp()
        self.variant("light")
        self.addCleanup(self.variant, "full")

    def variant(self, name):
        status, _, data = self.request("POST", "/__control/friends-page?variant=" + name)
        self.assertEqual(status, 200, data)

    def test_the_control_switches_the_page_and_takes_only_its_two_variants(self):
        light, _ = self.get_page(friends_path(2))
        self.variant("full")
        full, _ = self.get_page(friends_path(2))
        # The same places to click; only the light one leaves presses unreported.
        self.assertEqual({i: light.rect(i) for i in ("row1", "row15", "lightbutton")},
                         {i: full.rect(i) for i in ("row1", "row15", "lightbutton")})
        self.assertEqual((light.body_attrs.get("data-page"), full.body_attrs.get("data-page")), (None, "friends"))
        for query in ("variant=heavy", "variant=", "", "variant=light&variant=full"):
            with self.subTest(query=query):
                status, _, _ = self.request("POST", "/__control/friends-page?" + query)
                self.assertEqual(status, 400)
        self.assertEqual(self.request("GET", "/__control/friends-page?variant=light")[0], 405)
        views = [e for e in self.events() if e["kind"] == "view"]
        self.assertEqual([v.get("variant") for v in views], ["light", None])

    def test_a_burst_is_reported_once_after_the_buttons_rest(self):
        _, out = self.run_page(friends_path(2), "friendslight")
        self.assertEqual((out["opened"], out["lit7"]), ("block", True))
        # Nothing is sent while the burst goes on, even across a pause shorter than the rest.
        self.assertEqual((out["sentDuringBurst"], out["sentBeforeRest"]), (0, 0))
        bursts = [e for e in self.events() if e["kind"] != "friends_variant" and e["kind"] != "view"]
        self.assertEqual([(b["kind"], b["presses"], b["releases"], [s[:2] for s in b["steps"]]) for b in bursts], [
            ("pipe_burst", 8, 8, [["pipe_open", 7], ["pipe_lit", 7], ["pipe_open", 3], ["pipe_closed", 3]]),
            ("pipe_burst", 2, 2, [["pipe_open", 4]])])
        self.assertEqual((bursts[0]["x"], bursts[0]["y"]), (700, 100))


if __name__ == "__main__":
    unittest.main()
