"""The user's mouse on a Wayland desktop, moved over another program's X
window (on the desktop's Xwayland), where a watcher on Xwayland sees it:

    mutter-wayland  the compositor's own pointer: a virtual pointer of a
                    remote desktop session on the session bus
                    (org.gnome.Mutter.RemoteDesktop), as the headless
                    compositor has no input device of its own; Xwayland
                    hears of it over its windows
    weston          XTest inside Xwayland, as on weston's Xwayland desktop:
                    weston's seat did not follow XTest moves on the X server
                    it draws on (its pointer stayed on the panel's corner),
                    so Xwayland's copy of the pointer is the one moved

Screen points are the compositor's."""

import os
import subprocess

from waiting import wait_for


class SeatPointer:
    def __init__(self, desktop):
        self.desktop = desktop
        self.at = None
        self._session = None
        if desktop.name == "mutter-wayland":
            import warnings
            warnings.filterwarnings("ignore", category=ImportWarning)
            from gi.repository import Gio, GLib
            self._GLib = GLib
            # The session lasts as long as the connection that made it.
            self._bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            self._session = self._remote_desktop("/org/gnome/Mutter/RemoteDesktop", "CreateSession").unpack()[0]
            self._remote_desktop(self._session, "Start", interface="Session")
        elif desktop.name != "weston":
            raise ValueError("no seat pointer for %s" % desktop.name)

    def _remote_desktop(self, path, method, args=None, interface=None):
        name = "org.gnome.Mutter.RemoteDesktop" + ("." + interface if interface else "")
        return self._bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, name, method, args, None, 0, 5000, None)

    def x_display(self):
        return self.desktop.display

    def move_to(self, x, y):
        if self._session is None:
            subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=self._x_env(), check=True, timeout=30)
        else:
            # Absolute moves want a screen cast stream: from the corner,
            # where any move far enough up and left ends, by relative ones.
            if self.at is None:
                self._relative(-100000, -100000)
                self.at = (0, 0)
            self._relative(x - self.at[0], y - self.at[1])
        self.at = (x, y)

    def _relative(self, dx, dy):
        self._remote_desktop(self._session, "NotifyPointerMotionRelative",
                             self._GLib.Variant("(dd)", (float(dx), float(dy))), interface="Session")

    def wait_seen_at(self, x, y, timeout=5):
        """Waits until the watcher's X server has the pointer there."""
        def seen():
            out = subprocess.run(["xdotool", "getmouselocation"], env=self._x_env(), capture_output=True,
                                 text=True, timeout=30).stdout.split()
            return out[:2] == ["x:%d" % x, "y:%d" % y]
        wait_for("the pointer at (%d, %d) on %s" % (x, y, self.x_display()), seen, timeout, 0.1)

    def _x_env(self):
        return dict(os.environ, DISPLAY=self.desktop.display, **self.desktop.extra_env)

    def close(self):
        if self._session is not None:
            try:
                self._remote_desktop(self._session, "Stop", interface="Session")
            except Exception:   # the compositor may have gone first
                pass
            self._session = None
