"""Several players, each with a shortcut of their own: the command line that
holds an account's settings (the arena address with its token, the two
positions, the location, the page count, the activities to tick) and
clicks in the background, so that any number of programs can run on one
desktop. Started beside one another on one desktop against one practice
site (rediv_session.Session's beside), each is logged in by hand as its own
player."""

import hashlib
import os
import re

import rediv_session as rs
import main_window as mw  # noqa: E402  (tools/harness, on the path rediv_session sets)


class Player:
    def __init__(self, defs, name, opponent, location, location_id, pages):
        self.name = name
        self.opponent = defs.OPPONENTS[opponent]
        self.nick = defs.ARENA_NAMES[opponent].client_centre
        self.attack = defs.ATTACK_BUTTON.client_centre
        self.location, self.location_id = location, location_id
        self.pages = pages
        self.token = hashlib.sha1(name.encode()).hexdigest()
        self.defs = defs

    def __repr__(self):
        return self.name

    def shortcut(self, base):
        """The options of the player's shortcut, against the site at base."""
        return ["--background-clicks",
                "--arena", base + self.defs.arena_url(self.token, self.name),
                "--nick", "%d,%d" % self.nick, "--attack", "%d,%d" % self.attack,
                "--location", self.location, "--pages", str(self.pages),
                "--tick", "arena,map,pipes"]

    def clicked(self):
        """The client points the player's program clicks on its pages."""
        return [mw.FIGHT_BUTTON, mw.LIGHT_BUTTON, self.nick, self.attack] + mw.PIPE_ROWS

    def own_press(self, press):
        """Whether a press on a page of this player's is one the player's
        program makes on a page it opens (or the player's own on the login
        form): the fight button of the player's location, a row or the
        light button of one of the player's friends pages, the player's
        opponent or the attack button on the arena page."""
        point = (press["x"], press["y"])
        path = press.get("path", "")
        if press["page"] == "fight":
            return "/%s/" % self.location_id in path and point == rs.page_point(*mw.FIGHT_BUTTON)
        if press["page"] == "friends":
            page = re.search(r"[?&]page=([0-9]+)", path)
            return (page is not None and 1 <= int(page.group(1)) <= self.pages
                    and point in {rs.page_point(*p) for p in mw.PIPE_ROWS + [mw.LIGHT_BUTTON]})
        if press["page"] == "arena":
            return ("username=%s&" % self.name) in path and point in {rs.page_point(*self.nick),
                                                                     rs.page_point(*self.attack)}
        return False


def players(defs):
    """Three players, each with their own opponent, location and page count."""
    return [Player(defs, "Ala", 0, "Porty", "HARBOR", 3),
            Player(defs, "Ola", 2, "Oaza", "OASIS_OF_SOUTH_WIND", 4),
            Player(defs, "Ela", 4, "Góry", "BURROW_OF_GUMBAR", 5)]


def start_player(program, site_script, player, first=None, env=None):
    """The player's program started from the player's shortcut, on the first
    session's desktop and against its site (on a desktop and site of its own
    when first is None): a Session, entered; the caller leaves it."""
    session = rs.Session(program, site_script, env=env, args=player.shortcut, beside=first, own_windows=True)
    return session.__enter__()


def home_of_one_user(folder):
    """The environment of programs that share one user's home folder."""
    return {"HOME": folder, "XDG_DATA_HOME": os.path.join(folder, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(folder, ".cache"), "XDG_CONFIG_HOME": os.path.join(folder, ".config")}


def engine_files(folder):
    """The files under a home folder that a browser engine keeps of its
    sites (cookies, storage, cache, history): any path that names WebKit,
    the program, cookies or storage."""
    found = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.relpath(os.path.join(root, name), folder)
            if re.search(r"webkit|rediv|cookie|storage|databases|hsts", path, re.IGNORECASE):
                found.append(path)
    return sorted(found)


def bring_to_front(session):
    """The user brings the program's main window in front of the others
    (of the other programs too), as a click on its taskbar button does."""
    main = session.main_window()
    rs.xdotool(session.env, "windowactivate", main, check=False)
    session.xdotool("windowraise", main)


def log_in(session, player, after_seq):
    """The player logs in by hand on the login page the site sent the
    ticked activities to, and the program's first arena run comes: its
    next-fight notice, which the player closes. Returns the login's entry."""
    bring_to_front(session)
    login = session.log_in_by_hand(player.name, after_seq=after_seq)
    rs.wait_for("%s's next-fight notice" % player, lambda: session.check_running() or session.visible_windows(
        "^%s$" % re.escape(rs.NOTICE_CAPTION)), 120, 0.3)
    rs.wait_for("%s's next-fight notice closed" % player,
                lambda: session.a11y.press_button_in(rs.NOTICE_CAPTION), 10, 0.2)
    rs.wait_for("%s's next-fight notice gone" % player, lambda: not session.visible_windows(
        "^%s$" % re.escape(rs.NOTICE_CAPTION)), 10, 0.2)
    return login
