"""A stand-in for the desktop session's screen-saver service on the session
bus (org.freedesktop.ScreenSaver, as GNOME, KDE and Xfce offer it; with
--gnome GNOME's own org.gnome.ScreenSaver instead): it grants every Inhibit
a cookie and prints each Inhibit and UnInhibit as a JSON line on standard
output, after a line "ready" once it owns its name. Its saver is off until
the test writes "active" on standard input, and off again on "inactive":
GetActive answers so, and ActiveChanged tells each change (then a JSON line
{"active": …}). Run it inside the test's D-Bus session; it runs until
stopped."""

import json
import sys
import warnings

warnings.filterwarnings("ignore", category=ImportWarning)
import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

GNOME = "--gnome" in sys.argv[1:]
NAME = "org.gnome.ScreenSaver" if GNOME else "org.freedesktop.ScreenSaver"
PATH = "/org/gnome/ScreenSaver" if GNOME else "/org/freedesktop/ScreenSaver"
INHIBIT = """
    <method name="Inhibit">
      <arg name="application_name" type="s" direction="in"/>
      <arg name="reason_for_inhibit" type="s" direction="in"/>
      <arg name="cookie" type="u" direction="out"/>
    </method>
    <method name="UnInhibit">
      <arg name="cookie" type="u" direction="in"/>
    </method>"""
INTERFACE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="%s">%s
    <method name="GetActive">
      <arg name="active" type="b" direction="out"/>
    </method>
    <signal name="ActiveChanged">
      <arg name="new_value" type="b"/>
    </signal>
  </interface>
</node>""" % (NAME, "" if GNOME else INHIBIT)).interfaces[0]

next_cookie = [1000]
state = {"active": False, "connection": None}


def called(connection, sender, path, interface, method, parameters, invocation):
    args = list(parameters.unpack())
    if method == "GetActive":
        invocation.return_value(GLib.Variant("(b)", (state["active"],)))
        return
    if method == "Inhibit":
        cookie = next_cookie[0]
        next_cookie[0] += 1
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
    else:
        cookie = args[0]
        invocation.return_value(None)
    print(json.dumps({"method": method, "args": args, "cookie": cookie, "sender": sender}), flush=True)


def bus_acquired(connection, name):
    state["connection"] = connection
    connection.register_object(PATH, INTERFACE, called, None, None)


def told(source, condition):
    line = sys.stdin.readline()
    if not line:
        return False  # no one to tell it more: it keeps its state
    word = line.strip()
    if word in ("active", "inactive"):
        state["active"] = word == "active"
        state["connection"].emit_signal(None, PATH, NAME, "ActiveChanged", GLib.Variant("(b)", (state["active"],)))
        state["connection"].flush_sync(None)
        print(json.dumps({"active": state["active"]}), flush=True)
    return True


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, bus_acquired,
                 lambda connection, name: print("ready", flush=True),
                 lambda connection, name: sys.exit("could not own " + NAME))
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, told)
GLib.MainLoop().run()
