"""The soak's facts: the screen, the controls' points, the activities' periods
and the limits its checks allow; its clock and its log."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import activities  # noqa: E402
import main_window as mw  # noqa: E402


SCREEN = (1280, 1024)
PARKED = (1240, 980)                  # screen point outside the main window

# Client points of the controls.
ARENA_BOX = mw.box_point(activities.box("arena"))           # "Atakuj na Arenie"
NICK_X, NICK_Y = mw.text_point("Edit2"), mw.text_point("Edit3")
ATTACK_X, ATTACK_Y = mw.text_point("Edit4"), mw.text_point("Edit5")
MAP_BOX = mw.box_point(activities.box("mapa"))              # "Atakuj na mapie"
PIPES_BOX = mw.box_point(activities.box("fajki"))           # "Zapal wszystkie fajki"
PAGES_EDIT = mw.center("LabeledEdit1")                      # "Liczba stron:"
URUCHOM = mw.center("Button1")

# The practice arena: name 1 and the attack button (client points).
ARENA_NAME = (200, 123)
ARENA_ATTACK = (460, 312)
ARENA_NAME_OPPONENT = "Sokół"         # the first name, at ARENA_NAME
FRIENDS_PAGES = 3

BOX_TITLE = mw.NOTICE_CAPTION
ERROR_TEXT = "'abc' is not a valid integer value."
ARENA_NOTICE = "Następna walka za 10 minut"

MAP_PERIOD = float(activities.period_s("mapa"))
BURST_IN_FLIGHT = 10.0   # a burst begun this long before the site stops or the record is read may be cut short
HANDS_OFF = 2.0    # a cycle clicks only once the user's hand has rested this long
TYPING_PAUSE = 8.0  # and opens a page or clicks only once the typing has paused this long
WALKER_PERIOD = float(activities.period_s("znajomi"))
PIPE_PERIOD = float(activities.period_s("fajki"))
POINTER_AWAY_LIMIT = 1.5      # seconds the pointer may be away during a cycle
BOX_READ_LIMIT = 20.0         # seconds a box's text may take to show on the accessibility bus
PAGE_WAIT = 16.0              # a turn waits up to 15 s for its page, then ends
CLICK_WAIT = 13.0             # and up to 12 s for the page's word on its clicks
HANG_SECONDS = 35.0           # long enough for a pipe tick to find a hanging page, whatever the phase
MEMORY_ALLOWANCE_MIB = 4.0    # growth allowed after the warm-up, per ten minutes begun
TICK = 0.2


def log(message):
    sys.stderr.write("soak %7.1f s: %s\n" % (time.monotonic() - STARTED, message))
    sys.stderr.flush()


STARTED = time.monotonic()
STARTED_WALL = time.time()
# The program's lines on every activity waiting for the site, and on their
# going on again.
SITE_WAITS = ("Strona nie działa", "Strona prosi o zalogowanie")
SITE_BACK = "Strony czynności znów się otwierają"


def page(client):
    return mw.page_point(*client)
