#!/usr/bin/python3
"""A stand-in desktop notification server for the GUI check: owns
org.freedesktop.Notifications on the session bus and appends each Notify
call to a file as one JSON line (app name, icon, summary, body, hints,
timeout). Runs until killed.

    notification_server.py LOG
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, PATH)
        self.log = log
        self.next_id = 1

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        entry = {"app_name": str(app_name), "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
                 "hints": {str(k): str(v) for k, v in hints.items()}, "timeout": int(timeout)}
        with open(self.log, "a", encoding="utf-8") as out:
            out.write(json.dumps(entry) + "\n")
        self.next_id += 1
        return dbus.UInt32(self.next_id - 1)

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return dbus.Array(["body"], signature="s")

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ("stand-in", "aurivo-tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, notification_id):
        pass


def main(log):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, log)
    name = dbus.service.BusName(NAME, bus)
    GLib.MainLoop().run()
    del server, name


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: notification_server.py LOG", file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1])
