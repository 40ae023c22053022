"""A stand-in for systemd-logind on a test's own system bus (the bus that
DBUS_SYSTEM_BUS_ADDRESS names): one session, whose LockedHint the test sets
by writing "lock" or "unlock" on standard input; each change is sent as
logind sends it, a PropertiesChanged of the session's object. Prints "ready"
once it owns org.freedesktop.login1, then each call of the manager as a JSON
line, and {"locked": …} after each change it sent."""

import json
import sys
import warnings

warnings.filterwarnings("ignore", category=ImportWarning)
import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.login1"
MANAGER_PATH = "/org/freedesktop/login1"
SESSION_ID = "c7"
SESSION_PATH = "/org/freedesktop/login1/session/" + SESSION_ID
SESSION = "org.freedesktop.login1.Session"
NODE = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSessionByPID">
      <arg name="pid" type="u" direction="in"/>
      <arg name="object_path" type="o" direction="out"/>
    </method>
    <method name="GetSession">
      <arg name="session_id" type="s" direction="in"/>
      <arg name="object_path" type="o" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <property name="Id" type="s" access="read"/>
    <property name="LockedHint" type="b" access="read"/>
  </interface>
</node>""")

state = {"locked": False, "connection": None}


def manager_called(connection, sender, path, interface, method, parameters, invocation):
    args = list(parameters.unpack())
    print(json.dumps({"method": method, "args": args}), flush=True)
    if method == "GetSession" and args[0] != SESSION_ID:
        invocation.return_dbus_error("org.freedesktop.login1.NoSuchSession", "No session '%s' known" % args[0])
        return
    invocation.return_value(GLib.Variant("(o)", (SESSION_PATH,)))


def session_property(connection, sender, path, interface, name):
    return GLib.Variant("s", SESSION_ID) if name == "Id" else GLib.Variant("b", state["locked"])


def bus_acquired(connection, name):
    state["connection"] = connection
    connection.register_object(MANAGER_PATH, NODE.interfaces[0], manager_called, None, None)
    connection.register_object(SESSION_PATH, NODE.interfaces[1], None, session_property, None)


def told(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    word = line.strip()
    if word in ("lock", "unlock"):
        state["locked"] = word == "lock"
        state["connection"].emit_signal(
            None, SESSION_PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged",
            GLib.Variant("(sa{sv}as)", (SESSION, {"LockedHint": GLib.Variant("b", state["locked"])}, [])))
        state["connection"].flush_sync(None)
        print(json.dumps({"locked": state["locked"]}), flush=True)
    return True


Gio.bus_own_name(Gio.BusType.SYSTEM, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, bus_acquired,
                 lambda connection, name: print("ready", flush=True),
                 lambda connection, name: sys.exit("could not own " + NAME))
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, told)
loop = GLib.MainLoop()
loop.run()
