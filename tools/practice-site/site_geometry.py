"""Where the practice site's click targets lie.

The bot's browser pane is 857x657 CSS pixels and the top 8 rows of it are
covered by the bot's window, so the bot's client point (x, y) is page point
(x, y + 8).  All rectangles here are page coordinates.
"""

import os


PANE_WIDTH = 857
PANE_HEIGHT = 657
HIDDEN_TOP = 8          # page rows hidden under the bot's window
WORLD = "pl-world3"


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
