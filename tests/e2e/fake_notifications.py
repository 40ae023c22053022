"""A stand-in for the desktop's notification server on the session bus
(org.freedesktop.Notifications, as a desktop's notification daemon offers
it): it answers every Notify with a new id and prints each call as a JSON
line on standard output, after a line "ready" once it owns its name. Run it
inside the test's D-Bus session; it runs until stopped."""

import json
import sys
import warnings

warnings.filterwarnings("ignore", category=ImportWarning)
import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
INTERFACE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg name="app_name" type="s" direction="in"/>
      <arg name="replaces_id" type="u" direction="in"/>
      <arg name="app_icon" type="s" direction="in"/>
      <arg name="summary" type="s" direction="in"/>
      <arg name="body" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="expire_timeout" type="i" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <method name="CloseNotification">
      <arg name="id" type="u" direction="in"/>
    </method>
  </interface>
</node>""").interfaces[0]

next_id = [41]


def called(connection, sender, path, interface, method, parameters, invocation):
    args = parameters.unpack()
    if method == "Notify":
        next_id[0] += 1
        shown = next_id[0]
        invocation.return_value(GLib.Variant("(u)", (shown,)))
        call = {"method": method, "app_name": args[0], "replaces_id": args[1], "summary": args[3],
                "body": args[4], "id": shown}
    else:
        invocation.return_value(None)
        call = {"method": method, "id": args[0]}
    print(json.dumps(call, ensure_ascii=False), flush=True)


def bus_acquired(connection, name):
    connection.register_object(PATH, INTERFACE, called, None, None)


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, bus_acquired,
                 lambda connection, name: print("ready", flush=True),
                 lambda connection, name: sys.exit("could not own " + NAME))
GLib.MainLoop().run()
