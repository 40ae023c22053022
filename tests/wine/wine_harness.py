"""Runs RedivBot.exe under Wine on a private Xvfb display for the tests.

Everything it starts it ends again by process id.  Settings come from the
environment that tests/wine/CMakeLists.txt gives each test:

    REDIV_WIN32_EXE       the program
    REDIV_WINDOW_PROBE    window_probe.exe (reports windows as Windows sees them)
    REDIV_PRACTICE_SITE   tools/practice-site/practice_site.py
    REDIV_WINE_WORK       a directory of the build for the prefix and screenshots
    REDIV_PROGRAM_WINEDEBUG  (optional) Wine's debug channels for the program,
                          whose output goes to its log in REDIV_WINE_WORK
"""

import ctypes
import functools
import json
import os
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "harness"))
import waiting  # noqa: E402
import xdotool  # noqa: E402
import xvfb  # noqa: E402
import main_window  # noqa: E402
from practice_site import PracticeSite  # noqa: E402
from processes import stop_process  # noqa: E402

WORK = os.environ.get("REDIV_WINE_WORK", os.path.join(os.getcwd(), "wine-work"))
PREFIX = os.path.join(WORK, "prefix")


def wine_env(display):
    env = dict(os.environ)
    env.update(WINEPREFIX=PREFIX, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display)
    return env


# Each probe of the windows starts a Wine process: ask at an easy pace.
wait_for = functools.partial(waiting.wait_for, interval=0.2)


def use_polish_keyboard(display):
    """Gives the display the Polish keyboard the program's users have (ś is
    AltGr+S). On the default US keymap xdotool types ś by mapping it to a
    spare keycode just for that key press, and Wine can take the press before
    it has read the new mapping (or has no virtual key left for it): the key
    is lost."""
    class Names(ctypes.Structure):
        _fields_ = [(n, ctypes.c_char_p) for n in ("keymap", "keycodes", "types", "compat", "symbols", "geometry")]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XkbGetKeyboardByName.restype = ctypes.c_void_p
    x11.XkbGetKeyboardByName.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(Names), ctypes.c_uint,
                                         ctypes.c_uint, ctypes.c_int]
    x11.XkbFreeKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    try:
        names = Names(None, b"evdev+aliases(qwerty)", b"complete", b"complete", b"pc+pl+inet(evdev)", b"pc(pc105)")
        use_core_keyboard, all_components, all_but_geometry = 0x100, 0xFF, 0x7F
        xkb = x11.XkbGetKeyboardByName(dpy, use_core_keyboard, ctypes.byref(names), all_components,
                                       all_but_geometry, True)
        if not xkb:
            raise RuntimeError("the Polish keyboard could not be loaded on " + display)
        x11.XkbFreeKeyboard(xkb, all_components, True)
        x11.XSync(dpy, False)
    finally:
        x11.XCloseDisplay(dpy)


# A display with the keyboard the program's users have.
Xvfb = functools.partial(xvfb.Xvfb, prepare=use_polish_keyboard)


def ensure_prefix(display):
    """Creates the Wine prefix once; later runs reuse it."""
    marker = os.path.join(PREFIX, ".rediv-ready")
    if os.path.exists(marker):
        return
    os.makedirs(PREFIX, exist_ok=True)
    env = wine_env(display)
    subprocess.run(["wineboot", "-i"], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=240)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=240)
    with open(marker, "w") as f:
        f.write("ok\n")


class Desktop:
    """The display, the prefix, the practice site and the program on them."""

    def __init__(self, screen="1280x1024", login=False):
        self.xvfb = Xvfb(screen=screen)
        self.display = self.xvfb.display
        self.program = None
        self.program_out = None
        self.site = None
        try:
            ensure_prefix(self.display)
            # Wine has no HTML engine: nothing in the pane could take a login.
            # With login, every game page is sent to the site's login page.
            self.site = PracticeSite(os.environ["REDIV_PRACTICE_SITE"], login=login)
        except BaseException:
            self.close()
            raise

    def start_program(self, args=()):
        env = wine_env(self.display)
        env["REDIV_GAME_SITE"] = self.site.base
        env["WINEDEBUG"] = os.environ.get("REDIV_PROGRAM_WINEDEBUG", env["WINEDEBUG"])
        # The program's run log (a line for every turn of an activity).
        self.program_out = open(os.path.join(WORK, "program-%s.log" % self.display.lstrip(":")), "w+b")
        self.program = subprocess.Popen(["wine", os.environ["REDIV_WIN32_EXE"], *args], env=env,
                                        stdout=self.program_out, stderr=subprocess.STDOUT)
        # A second Wine process started while the first one still sets up the
        # new display can hang; the probe waits until the program has a window.
        wait_for("the program's first window", lambda: self.x_windows("Rediv", visible_only=False), timeout=60)

    def start_past_welcome(self, args=(), on_welcome=None):
        """Starts the program and answers its welcome notice (after
        on_welcome(notice), when given); returns the main window once the
        notice has gone."""
        self.start_program(args)
        notice = wait_for("the welcome notice", self.notice, timeout=60)
        if on_welcome:
            on_welcome(notice)
        self.keys("Return")
        main = self.main_window()
        wait_for("the notice to go", lambda: self.notice() is None)
        return main

    def program_log(self):
        """The lines the program has written so far."""
        self.program_out.flush()
        with open(self.program_out.name, "rb") as f:
            return f.read().decode("utf-8", "replace").splitlines()

    def wait_for_log(self, what, predicate, since=0, timeout=60):
        """The first line after the first `since` lines that predicate accepts."""
        return wait_for(what, lambda: next((line for line in self.program_log()[since:] if predicate(line)), None),
                        timeout=timeout)

    def close(self):
        if self.program is not None:
            stop_process(self.program, timeout=5)
            # Wine's own helper processes of this prefix go with its server.
            subprocess.run(["wineserver", "-w"], env=wine_env(self.display), timeout=60)
        if self.program_out is not None:
            self.program_out.close()
        if self.site is not None:
            self.site.stop()
        self.xvfb.stop()

    def reg(self, *args):
        """Wine's reg.exe on the prefix: (exit code, output)."""
        out = subprocess.run(["wine", "reg", *args], env=wine_env(self.display), capture_output=True, timeout=60)
        return out.returncode, out.stdout.decode("utf-8", "replace")

    # Windows as Windows sees them.
    def probe(self, *args, attempts=3):
        # While the program is busy (starting up, in a blocking sleep) its
        # windows may not answer; ask again.
        for attempt in range(attempts):
            out = subprocess.run(["wine", os.environ["REDIV_WINDOW_PROBE"], *args], env=wine_env(self.display),
                                 capture_output=True, timeout=60)
            if out.returncode == 0:
                text = out.stdout.decode("utf-8").strip()
                return json.loads(text) if text else None
            time.sleep(0.5)
        raise AssertionError("window_probe %s failed: %s" % (" ".join(args), out.stderr.decode(errors="replace")))

    def watch_mouse(self, seconds, cover=None, end_session_after=None):
        """A low-level mouse hook logging every event, optionally with a window of
        its own over cover (x, y, width, height), or ending the session once the
        program has pressed end_session_after times; stop() ends it and gives the events."""
        return MouseWatch(self, seconds, cover, end_session_after)

    def background_program(self, *probe_args):
        """The window probe run with probe_args until stopped, once it has said "ready"
        (front SECONDS: another program's window in front)."""
        return Lines(["wine", os.environ["REDIV_WINDOW_PROBE"], *probe_args], wine_env(self.display))

    def attention_record(self):
        """Every request for a window's attention the X server sees, as lines
        "attention <X window> <1: add, 0: remove>" (tools/harness/c/attention_record.c)."""
        return Lines([os.environ["REDIV_ATTENTION_RECORD"]], self.xvfb.env())

    def top_windows(self):
        return self.probe("top")

    def window(self, class_name, text=None, visible=None):
        for w in self.top_windows():
            if w["class"] == class_name and (text is None or w["text"] == text) and (
                    visible is None or w["visible"] == visible):
                return w
        return None

    def children(self, hwnd):
        return self.probe("children", str(hwnd))

    def main_window(self, timeout=60):
        """The visible form whose caption is the program's name and credit."""
        return wait_for("the main window", lambda: next(
            (w for w in self.top_windows()
             if w["class"] == "RedivBotForm" and w["visible"] and main_window.is_main_caption(w["text"])), None),
            timeout=timeout)

    def notice(self):
        return self.window("RedivBotNotice", visible=True)

    # The X side.
    def xdotool(self, *args):
        return xdotool.xdotool(self.xvfb.env(), *args)

    def click(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def move(self, x, y):
        self.xdotool("mousemove", "--sync", str(x), str(y))

    def keys(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def altgr_key(self, key):
        """Types the key's AltGr letter (ś for s) as a person does, AltGr held
        from before the key goes down until after it comes up. xdotool's own
        way lets AltGr go first, and Wine takes the letter's AltGr from the
        last key event it has read: when a busy program reads the letter's
        release before turning its press into a character, it types s."""
        self.xdotool("keydown", "ISO_Level3_Shift", "key", key, "keyup", "ISO_Level3_Shift")

    def type(self, text):
        self.xdotool("type", "--delay", "50", text)

    def x_windows(self, name_regex, visible_only=True):
        return xdotool.windows(self.xvfb.env(), name_regex, visible_only)

    def x_geometry(self, wid):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", wid).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values

    def clipboard(self):
        out = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.xvfb.env(),
                             capture_output=True, timeout=10)
        return out.stdout.decode("utf-8", "replace")

    def grab(self, left, top, width, height):
        """The screen's pixels in a rectangle, as rows of (r, g, b) bytes."""
        out = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                              "+repage", "-depth", "8", "ppm:-"], env=self.xvfb.env(),
                             capture_output=True, check=True, timeout=30).stdout
        return parse_ppm(out)

    def screenshot(self, name):
        path = os.path.join(WORK, name)
        subprocess.run(["import", "-window", "root", path], env=self.xvfb.env(), check=True,
                       timeout=30)
        return path


class MouseWatch:
    def __init__(self, desktop, seconds, cover, end_session_after=None):
        args = ["wine", os.environ["REDIV_WINDOW_PROBE"], "watch", str(seconds)]
        if cover:
            args += ["cover"] + [str(v) for v in cover]
        elif end_session_after:
            args += ["endsession", str(end_session_after)]
        self.proc = subprocess.Popen(args, env=wine_env(desktop.display), stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode().strip()
        if line != "ready":
            stop_process(self.proc, timeout=5)
            raise AssertionError("the mouse watch did not start: %r" % line)
        # Read as it comes: a full pipe would hold up the hook, and so the desktop's input.
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.decode("utf-8", "replace"))

    def events(self):
        return [json.loads(line) for line in list(self.lines) if line.startswith("{")]

    def stop(self):
        stop_process(self.proc, timeout=5)
        self.reader.join(10)
        self.proc.stdout.close()
        return self.events()


class Lines:
    """A process that says "ready" first, and the lines it prints after that."""

    def __init__(self, args, env):
        self.proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = self.proc.stdout.readline().decode().strip()
        if line != "ready":
            stop_process(self.proc, timeout=5)
            raise AssertionError("%s did not start: %r" % (args[-1], line))
        self.printed = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.printed.append(line.decode("utf-8", "replace").strip())

    def lines(self):
        return list(self.printed)

    def stop(self):
        stop_process(self.proc, timeout=5)
        self.reader.join(10)
        self.proc.stdout.close()
        return self.lines()


def parse_ppm(data):
    """Binary PPM (P6, 8 bits) -> (width, height, bytes)."""
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit P6 image")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError("truncated image")
    return width, height, pixels


# Window styles the tests look at.
WS_TABSTOP = 0x00010000
WS_MAXIMIZEBOX = 0x00010000
WS_MINIMIZEBOX = 0x00020000
WS_THICKFRAME = 0x00040000
WS_SYSMENU = 0x00080000
WS_CAPTION = 0x00C00000
WS_EX_TOPMOST = 0x00000008
ES_MULTILINE = 0x0004
ES_READONLY = 0x0800
BS_TYPEMASK = 0x000F
BS_PUSHBUTTON = 0x0000
BS_AUTOCHECKBOX = 0x0003
CBS_TYPEMASK = 0x0003
CBS_DROPDOWN = 0x0002
PBS_SMOOTH = 0x0001


# The Windows class of each kind of control in tests/main_window_layout.txt (main_window.py).
WINDOW_CLASSES = {"Edit": "Edit", "Memo": "Edit", "CheckBox": "Button", "Button": "Button", "ComboBox": "ComboBox",
                  "ProgressBar": "msctls_progress32", "Panel": "RedivBotPanel",
                  "SpeedButton": "RedivBotSpeedButton", "Browser": "Shell Embedding"}


def started_program(screen="1280x1024"):
    """A desktop whose program is past its welcome notice, with the main window up."""
    desktop = Desktop(screen)
    try:
        return desktop, desktop.start_past_welcome()
    except BaseException:
        desktop.close()
        raise


class ProgramTestCase(unittest.TestCase):
    """Tests that share one program, started past its welcome notice."""

    @classmethod
    def setUpClass(cls):
        cls.desktop, cls.main = started_program()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()


def by_class(children, class_name, text=None):
    for c in children:
        if c["class"].lower() == class_name.lower() and (text is None or c["text"] == text):
            return c
    raise AssertionError("no %s %r among the children" % (class_name, text))


def screen_point(window, client_x, client_y):
    """A client point of a window on the screen, from the probe's answer for the window."""
    return main_window.on_wine(window).screen_point(client_x, client_y)


def center(window, child):
    left, top, width, height = child["bounds"]
    return screen_point(window, left + width // 2, top + height // 2)
