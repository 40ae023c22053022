"""A stand-in for the desktop session's screen-saver service on the session
bus (org.freedesktop.ScreenSaver, as GNOME, KDE and Xfce offer it): it grants
every Inhibit a cookie and prints each call as a JSON line on standard output,
after a line "ready" once it owns its name. Run it inside the test's D-Bus
session; it runs until stopped."""

import json
import sys
import warnings

warnings.filterwarnings("ignore", category=ImportWarning)
import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.ScreenSaver"
PATH = "/org/freedesktop/ScreenSaver"
INTERFACE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.ScreenSaver">
    <method name="Inhibit">
      <arg name="application_name" type="s" direction="in"/>
      <arg name="reason_for_inhibit" type="s" direction="in"/>
      <arg name="cookie" type="u" direction="out"/>
    </method>
    <method name="UnInhibit">
      <arg name="cookie" type="u" direction="in"/>
    </method>
  </interface>
</node>""").interfaces[0]

next_cookie = [1000]


def called(connection, sender, path, interface, method, parameters, invocation):
    args = list(parameters.unpack())
    if method == "Inhibit":
        cookie = next_cookie[0]
        next_cookie[0] += 1
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
    else:
        cookie = args[0]
        invocation.return_value(None)
    print(json.dumps({"method": method, "args": args, "cookie": cookie, "sender": sender}), flush=True)


def bus_acquired(connection, name):
    connection.register_object(PATH, INTERFACE, called, None, None)


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, bus_acquired,
                 lambda connection, name: print("ready", flush=True),
                 lambda connection, name: sys.exit("could not own " + NAME))
GLib.MainLoop().run()
