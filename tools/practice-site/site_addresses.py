"""The practice site's addresses, and the strict reading of a request's query."""

import hashlib
import re
import unicodedata
import urllib.parse

from site_geometry import WORLD


MAX_URL = 8192          # request target length
MAX_NAME = 32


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
