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

The site's parts, a module each: site_geometry (where the click targets lie),
site_addresses, site_pages (HTML, style and script), site_server (HTTP),
site_record, site_sessions, site_state and site_controls (the test controls).
The geometry's and the addresses' names are this module's too: tests load it
with runpy for them.
"""

import argparse
import os
import signal
import sys
import threading

# Its parts lie beside it, also when it is loaded with runpy from elsewhere.
HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.append(HERE)

from site_geometry import *  # noqa: E402,F401,F403  (the names tests load this module for)
from site_addresses import *  # noqa: E402,F401,F403
from site_server import Server, loopback_address  # noqa: E402
from site_state import Site  # noqa: E402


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
