"""The practice site's HTTP server: the request handler and its routes, and a
server that can go away and listen again on the same port."""

import http.cookies
import http.server
import ipaddress
import json
import re
import select
import socket
import sys
import threading
import time
import traceback
import urllib.parse

from site_geometry import LOCATIONS, OPPONENTS, WORLD
from site_addresses import (
    ARENA_PATH, ATTACK_PATH, CONTROL_PREFIX, ClientError, FIGHT_RE, FRIENDS_PATH, INBOX_PATH, LOGIN_PATH,
    MAX_NAME, MAX_URL, PAGE_NUMBER_RE, RECORD_PATHS, RETURN_KEY, START_PATH, TOKEN_RE, is_game_path,
    local_return, login_url, parse_query, require, valid_name)
from site_record import validate_event
from site_pages import (
    arena_page, attack_result_page, esc, fight_page, friends_page, inbox_page, login_page, message_page,
    page_html, start_page, text_block)
from site_controls import ControlRoutes


MAX_BODY = 64 * 1024    # any request body
MAX_EVENT_BODY = 4096   # body of POST /__event
MAX_DRAIN = 1024 * 1024  # how much of a refused body we still read away
HANG_POLL = 0.25        # how often a stalled answer looks whether its client left


class Handler(ControlRoutes, http.server.BaseHTTPRequestHandler):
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
        user = self._view("inbox")
        # Each player reads their own reports only.
        events = [e for e in self.site.record.events() if e["user"] == user]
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
        variant = self.site.friends_variant
        user = self._view("friends", friends_page=page, **({"variant": variant} if variant != "full" else {}))
        # The pipes a player has lit, not those another player lit.
        lit = set()
        for e in self.site.record.events():
            if e.get("friends_page") != page or e["user"] != user:
                continue
            if e["kind"] == "pipe_lit":
                lit.add(e["row"])
            elif e["kind"] == "pipe_burst":
                lit.update(row for kind, row, _ in e["steps"] if kind == "pipe_lit")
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
