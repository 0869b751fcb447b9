#!/usr/bin/python3
# status_notifier_watcher.py WORK: the part of a desktop panel that tray icons talk to,
# on the session bus of the case. It owns org.kde.StatusNotifierWatcher, says a host
# is there, keeps the items that register (RegisteredStatusNotifierItems, one line
# "registered NAME" on stdout each), and forgets an item whose bus name goes.
# Once it owns its name it writes WORK/probe.args (no flags), so that the shell
# starts only then. It ends when the last client that registered has left the bus,
# and after 90 s at the latest.
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""
NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"

work = sys.argv[1]
loop = GLib.MainLoop()
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = []  # "BUSNAME/OBJECT/PATH" or a bus name, as the protocol has them
senders = set()


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = params.unpack()
        # An item names its object path, or a bus name of its own.
        item = sender + service if service.startswith("/") else service
        if item not in items:
            items.append(item)
        senders.add(sender)
        print("registered " + item, flush=True)
        connection.emit_signal(None, PATH, NAME, "StatusNotifierItemRegistered", GLib.Variant("(s)", (item,)))
    invocation.return_value(None)


def on_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    if name == "ProtocolVersion":
        return GLib.Variant("i", 0)
    return None


def on_owner_changed(connection, sender, path, interface, signal, params):
    name, _, new_owner = params.unpack()
    if new_owner or name not in senders:
        return
    senders.discard(name)
    for item in [i for i in items if i == name or i.startswith(name + "/")]:
        items.remove(item)
        print("unregistered " + item, flush=True)
        connection.emit_signal(None, PATH, NAME, "StatusNotifierItemUnregistered", GLib.Variant("(s)", (item,)))
    if not senders:
        loop.quit()


info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
bus.register_object(PATH, info, on_call, on_property, None)
bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
                     None, Gio.DBusSignalFlags.NONE, on_owner_changed)
reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", (NAME, 4)), GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, -1, None)
if reply.unpack()[0] != 1:
    print("could not own " + NAME, file=sys.stderr)
    sys.exit(1)
open(work + "/probe.args", "w").close()
GLib.timeout_add_seconds(90, loop.quit)
loop.run()
