"""An X display as a user's desktop gives it: a bare X server, or one managed
by the window manager or compositor of one of Debian's desktops.

    bare            Xvfb alone (no window manager)
    openbox         openbox 3.6 (LXDE, LXQt)
    xfwm4           xfwm4 4.18 with its compositor (Xfce)
    mutter-x11      mutter 43 on X11 (GNOME on X11; Cinnamon's muffin is its fork)
    mutter-wayland  mutter 43 as a headless Wayland compositor; the program runs on its Xwayland
    weston          weston 10 on an Xvfb of its own, the program on its Xwayland
    kwin-x11        kwin 5.27 on X11 (KDE Plasma on X11)
    kwin-wayland    kwin 5.27 as a virtual Wayland compositor (KDE Plasma on Wayland); the program on its Xwayland

Every desktop is started here and stopped here, by its PIDs. Start one from a
D-Bus session of its own (dbus_session.run_in_dbus_session): the desktops
talk to the session bus, and mutter and weston put their sockets in
XDG_RUNTIME_DIR. The desktop's name comes from REDIV_DESKTOP when a harness
does not give one.

What the table of Linux desktops in docs/desktops.md promises of each (the
main window's place, whether it is kept above another program's window) is
read from that table here, so that the tests check what the table says; a
new desktop needs its row there and in README_ROWS.
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile

from processes import start_process, stop_process
from procfs import child_pids
from waiting import wait_for
from xvfb import Xvfb

NAMES = ("bare", "openbox", "xfwm4", "mutter-x11", "mutter-wayland", "weston", "kwin-x11", "kwin-wayland")
STARTING_S = 60

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "desktops.md")
# Each desktop's row of the README's table of Linux desktops, by how the row begins.
README_ROWS = {
    "bare": "bare X server",
    "openbox": "openbox",
    "xfwm4": "xfwm4",
    "mutter-x11": "mutter 43 on X11",
    "mutter-wayland": "mutter 43 on Wayland",
    "weston": "weston",
    "kwin-x11": "kwin 5.27 on X11",
    "kwin-wayland": "kwin 5.27 on Wayland",
}

# The desktops on which a user's first press or key can be lost, and why.
# The harnesses press or type again there, and only there, and say so each
# time; elsewhere a press or key the program lost fails the test.
FIRST_INPUT_LOST = {
    "mutter-wayland": "mutter hands the keyboard to a window of Xwayland's only when it sees a click of its own "
                      "seat, which XTest's are not: keys typed first can go to the window it activated last",
    "weston": "weston's Xwayland can drop an XTest press on a busy machine (no release, no notice), and keys "
              "typed first can go to the window weston activated last",
}


PLACE_COLUMN = "main window's outer corner"
COVER_COLUMN = "another program's window raised over the pane"


def promised_corner(name):
    """The screen point the README's table gives for the main window's outer
    corner on a desktop, or None where it says the desktop places windows
    itself."""
    cell = promised(name)[PLACE_COLUMN]
    found = re.fullmatch(r"\((-?\d+), (-?\d+)\)", cell)
    if found:
        return int(found.group(1)), int(found.group(2))
    if cell.startswith("where "):
        return None
    raise ValueError("%s: docs/desktops.md's %r says %r, neither a point nor where the desktop places it"
                     % (name, PLACE_COLUMN, cell))


def promised_on_top(name):
    """Whether the README's table says the main window stays above another
    program's window raised over it on a desktop (False: that window covers
    the pane and the clicks are skipped)."""
    cell = promised(name)[COVER_COLUMN]
    if cell.startswith("stays beneath"):
        return True
    if cell.startswith("covers the pane"):
        return False
    raise ValueError("%s: docs/desktops.md's %r says %r, neither \"stays beneath\" nor \"covers the pane\""
                     % (name, COVER_COLUMN, cell))


def promised(name):
    """The README's row of the table of Linux desktops for a desktop: a dict
    from each column's heading to the row's cell."""
    with open(README, encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n## Linux desktops\n", 1)[1].split("\n## ", 1)[0]
    lines = [line for line in section.splitlines() if line.startswith("|")]
    cells = lambda line: [c.strip() for c in line.strip().strip("|").split("|")]
    headings = cells(lines[0])
    for line in lines[2:]:
        row = cells(line)
        if row[0].startswith(README_ROWS.get(name, "\0")):
            return dict(zip(headings, row))
    raise LookupError("docs/desktops.md's table of Linux desktops has no row for %s" % name)


def chosen():
    """The desktop REDIV_DESKTOP names (bare when unset)."""
    name = os.environ.get("REDIV_DESKTOP", "") or "bare"
    if name not in NAMES:
        raise ValueError("REDIV_DESKTOP=%s: not one of %s" % (name, ", ".join(NAMES)))
    return name


def _x(display, env, *args):
    return subprocess.run(list(args), env=dict(env, DISPLAY=display), capture_output=True, text=True,
                          timeout=30).stdout


def managed(display, env):
    """Whether a window manager has taken the display (the EWMH check window is set)."""
    return "window id #" in _x(display, env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK")


def _x_sockets():
    return set(glob.glob("/tmp/.X11-unix/X*"))


class Desktop:
    """A running desktop; display is the X display a program of the user's
    opens its windows on, env() the environment for such a program."""

    def __init__(self, name=None, screen="1280x1024"):
        self.name = name or chosen()
        self.screen = screen
        self.display = None
        self.xvfb = None
        self.processes = []
        self.extra_env = {}
        self.runtime_dir = None
        self.wayland_socket = None   # the compositor's socket in runtime_dir, on a Wayland desktop
        try:
            getattr(self, "_start_" + self.name.replace("-", "_"))()
        except BaseException:
            self.stop()
            raise

    def __repr__(self):
        return "<desktop %s on %s>" % (self.name, self.display)

    @property
    def wayland(self):
        return self.name in ("mutter-wayland", "weston", "kwin-wayland")

    @property
    def first_input_lost(self):
        """Why a user's first press or key can be lost on this desktop, or
        None where it cannot (see FIRST_INPUT_LOST)."""
        return FIRST_INPUT_LOST.get(self.name)

    def promised(self):
        return promised(self.name)

    def promised_corner(self):
        return promised_corner(self.name)

    def promised_on_top(self):
        return promised_on_top(self.name)

    def env(self, **extra):
        env = dict(os.environ, DISPLAY=self.display, **self.extra_env, **extra)
        env.pop("WAYLAND_DISPLAY", None)  # the program is an X client, as the user's is on Xwayland
        return env

    def native_env(self, **extra):
        """The environment of a native Wayland client of the desktop's
        compositor: WAYLAND_DISPLAY and no DISPLAY, as a Wayland session
        without Xwayland has it."""
        if not self.wayland_socket:
            raise ValueError("%s has no Wayland compositor" % self.name)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime_dir, WAYLAND_DISPLAY=self.wayland_socket, **extra)
        for name in ("DISPLAY", "XAUTHORITY"):
            env.pop(name, None)
        return env

    def stop(self):
        for process in reversed(self.processes):
            stop_process(process)
        self.processes = []
        if self.xvfb:
            self.xvfb.stop()
            self.xvfb = None

    # -- the desktops

    def _private_runtime_dir(self):
        # The harness's D-Bus session gave it one of its own; otherwise make one.
        runtime = os.environ.get("XDG_RUNTIME_DIR")
        if not runtime or not os.path.isdir(runtime) or os.stat(runtime).st_uid != os.getuid():
            runtime = tempfile.mkdtemp(prefix="rediv-desktop-")
        os.chmod(runtime, 0o700)
        self.runtime_dir = runtime
        return runtime

    def _start_bare(self):
        self.xvfb = Xvfb(screen=self.screen)
        self.display = self.xvfb.display

    def _window_manager(self, args, tries=2):
        """The window manager on an X server of its own. One that ends as it
        starts (seen once, with three suites and a CPU hog on the machine)
        is tried once more on a new server, and what it said is printed:
        the desktop not coming up is not the program's doing."""
        for tried in range(1, tries + 1):
            self._start_bare()
            env = dict(os.environ, DISPLAY=self.display)
            with tempfile.TemporaryFile(mode="w+") as said:
                self.processes.append(start_process(args, env=env, stdout=subprocess.DEVNULL, stderr=said))
                try:
                    wait_for("%s to manage %s" % (self.name, self.display), lambda: self._check_alive() or managed(
                        self.display, env), STARTING_S, 0.2)
                    return
                except RuntimeError as ended:
                    said.seek(0)
                    print("%s; it said: %s" % (ended, " ".join(said.read().split())[-600:] or "nothing"), flush=True)
                    self.stop()
                    if tried == tries:
                        raise

    def _check_alive(self):
        for process in self.processes:
            if process.poll() is not None:
                raise RuntimeError("%s ended at start (code %s)" % (self.name, process.returncode))
        return False

    def _start_openbox(self):
        self._window_manager(["openbox", "--sm-disable"])

    def _start_xfwm4(self):
        self._window_manager(["xfwm4", "--compositor=on", "--sm-client-disable"])

    def _start_mutter_x11(self):
        self._window_manager(["mutter", "--x11", "--replace", "--sm-disable"])

    def _start_kwin_x11(self):
        # Without a display in the bus's activation environment its global
        # shortcut service cannot start, and kwin asks for it again and
        # again on its standard error; it manages the windows all the same.
        self._window_manager(["kwin_x11", "--replace"])

    def _start_kwin_wayland(self):
        runtime = self._private_runtime_dir()
        # Debian installs kwin_wayland with file capabilities, which root in a
        # container may not take up ("Operation not permitted"): a copy
        # without them runs. Its Qt platform plugin is built in and checks
        # the program's name, so the copy keeps it.
        installed = shutil.which("kwin_wayland")
        if not installed:
            raise RuntimeError("no kwin_wayland")
        os.makedirs(os.path.join(runtime, "kwin"), exist_ok=True)
        binary = os.path.join(runtime, "kwin", "kwin_wayland")
        shutil.copyfile(installed, binary)
        os.chmod(binary, 0o755)
        width, height = self.screen.split("x")
        log = os.path.join(runtime, "kwin.log")
        self.wayland_socket = "rediv-kwin-%d" % os.getpid()
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        with open(log, "wb") as out:
            kwin = start_process([binary, "--virtual", "--xwayland", "--width", width, "--height", height,
                                  "--socket", self.wayland_socket],
                                 env=env, stdout=out, stderr=subprocess.STDOUT)
        self.processes.append(kwin)
        # Its Xwayland takes no -auth; its display is on its command line.
        self.display = wait_for("kwin's Xwayland", lambda: self._check_alive() or self._xwayland_display(kwin.pid),
                                STARTING_S, 0.2)
        wait_for("kwin to manage %s" % self.display,
                 lambda: self._check_alive() or managed(self.display, self.env()), STARTING_S, 0.3)

    @staticmethod
    def _xwayland_display(pid):
        for child in child_pids(pid):
            try:
                with open("/proc/%d/cmdline" % child, "rb") as f:
                    args = f.read().decode(errors="replace").split("\0")
            except (FileNotFoundError, ProcessLookupError):
                continue
            if args and os.path.basename(args[0]) == "Xwayland":
                found = [a for a in args[1:] if re.fullmatch(r":\d+", a)]
                # Its socket is there once it listens.
                if found and os.path.exists("/tmp/.X11-unix/X" + found[0][1:]):
                    return found[0]
        return None

    def _start_mutter_wayland(self):
        runtime = self._private_runtime_dir()
        log = os.path.join(runtime, "mutter.log")
        socket = self.wayland_socket = "rediv-mutter-%d" % os.getpid()
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        env.pop("DISPLAY", None)
        with open(log, "wb") as out:
            self.processes.append(start_process(
                ["mutter", "--wayland", "--headless", "--virtual-monitor", self.screen,
                 "--wayland-display", socket, "--sm-disable"],
                env=env, stdout=out, stderr=subprocess.STDOUT))
        self.display = wait_for("mutter's Xwayland", lambda: self._logged(log, r"Using public X11 display (:\d+)"),
                                STARTING_S, 0.2)
        auth = wait_for("mutter's Xwayland authority",
                        lambda: glob.glob(os.path.join(runtime, ".mutter-Xwaylandauth.*")), STARTING_S, 0.2)
        self.extra_env = {"XAUTHORITY": auth[0]}
        wait_for("mutter to manage %s" % self.display,
                 lambda: self._check_alive() or managed(self.display, self.env()), STARTING_S, 0.2)

    def _logged(self, log, pattern):
        """The first group of pattern in a desktop's log, once it is there."""
        self._check_alive()
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                found = re.search(pattern, f.read())
        except FileNotFoundError:
            return None
        return found and found.group(1)

    def _start_weston(self):
        runtime = self._private_runtime_dir()
        # weston draws into a window of an X server of its own, whose pointer
        # and keyboard are the seat its Wayland and X clients get.
        self.xvfb = Xvfb(screen=self.screen)
        width, height = self.screen.split("x")
        log = os.path.join(runtime, "weston.log")
        socket = self.wayland_socket = "rediv-weston-%d" % os.getpid()
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, DISPLAY=self.xvfb.display)
        self.processes.append(start_process(
            ["weston", "--backend=x11-backend.so", "--xwayland", "--width=" + width, "--height=" + height,
             "--socket=" + socket, "--log=" + log, "--idle-time=0"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.display = wait_for("weston's Xwayland",
                                lambda: self._logged(log, r"xserver listening on display (:\d+)"), STARTING_S, 0.2)
        # Xwayland starts with its first client; the window manager is weston's own.
        wait_for("weston to manage %s" % self.display,
                 lambda: self._check_alive() or managed(self.display, self.env()), STARTING_S, 0.3)
        # The user's own keyboard and mouse: what weston's seat gets from the
        # X server it draws on. The user's pointer rests off the program's
        # window: over an X window, weston hands Xwayland its place whenever
        # the windows under it change, and Xwayland's pointer jumps there.
        width, height = map(int, self.screen.split("x"))
        subprocess.run(["xdotool", "mousemove", str(width - 1), str(height - 1)],
                       env=dict(os.environ, DISPLAY=self.xvfb.display), check=True, timeout=30)

    # -- what the desktop tells of a window

    def screen_size(self):
        found = re.search(r"Width: (\d+).*?Height: (\d+)", _x(self.display, self.env(), "xwininfo", "-root"), re.S)
        return int(found.group(1)), int(found.group(2))
