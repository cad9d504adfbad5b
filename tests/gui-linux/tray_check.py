#!/usr/bin/python3
"""The tray test: the native program with a tray host.

    tray_check.py AURIVO WORK

On a desktop of its own (scripts/with-linux-desktop) with the stand-in
StatusNotifierWatcher (tray_watcher.py) running: `AURIVO --simulate`
registers its StatusNotifierItem and starts hidden in the tray; the item
carries the title "Aurivo", the tray hint and a menu (Language and Skin submenus with check
marks, Close); Activate restores the window; the close button hides it in the tray and
Activate shows it again; the Skin menu's other skin
puts that skin on the window and moves the check mark; German from the
Language menu captions the menu itself in German; Close ends the
program through its ordinary shut-down. Exit status 0 when every check
passed.
"""
import pathlib
import subprocess
import sys

import dbus

from driver_support import (EXIT_TIMEOUT, START_TIMEOUT, STEP_TIMEOUT, Checks, Mouse, Session, Skin, all_match,
                            ini_value, wait_exit, wait_for, window_info, wm_state)

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"


def registered_items(bus):
    try:
        watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
        return [str(item) for item in watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                                                  dbus_interface=dbus.PROPERTIES_IFACE)]
    except dbus.DBusException:
        return []


def item_object(bus, item):
    """The item's bus name and object path from what it registered."""
    if "/" in item:
        name, path = item.split("/", 1)
        return bus.get_object(name, "/" + path)
    return bus.get_object(item, "/StatusNotifierItem")


def menu_layout(menu):
    """The menu as [(id, label, toggle state, [children...]), ...]."""
    _, (_, _, children) = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU_INTERFACE)

    def entry(node):
        node_id, properties, kids = node
        return (int(node_id), str(properties.get("label", "")), int(properties.get("toggle-state", -1)),
                [entry(kid) for kid in kids])

    return [entry(child) for child in children]


def submenu(layout, label):
    for node in layout:
        if node[1] == label:
            return node[3]
    return None


def checked(items):
    return [item[1] for item in items if item[2] == 1]


def main(program, work):
    checks = Checks()
    bus = dbus.SessionBus()
    watcher = subprocess.Popen(["/usr/bin/python3", str(pathlib.Path(__file__).with_name("tray_watcher.py"))])
    session = Session(program, work, "Graphite")
    try:
        if not checks.expect(wait_for(lambda: bus.name_has_owner(WATCHER), START_TIMEOUT),
                             "the stand-in watcher owns org.kde.StatusNotifierWatcher"):
            return 1
        if not session.start(checks, False):
            return 1
        if not checks.expect(wait_for(lambda: registered_items(bus), START_TIMEOUT),
                             "the program registers its StatusNotifierItem with the watcher"):
            return 1
        checks.expect(window_info(session.window)[0] == "IsUnMapped", "the window starts hidden in the tray")
        item = item_object(bus, registered_items(bus)[0])
        properties = item.GetAll(ITEM_INTERFACE, dbus_interface=dbus.PROPERTIES_IFACE)
        hint = ini_value(pathlib.Path(session.program).parent / "AudioConfig.cfg", "TrayIconHint", "HintName")
        tooltip = properties.get("ToolTip")
        checks.expect(tooltip is not None and hint and str(tooltip[2]) == hint,
                      "the item's tooltip is the configured tray hint %r (is %r)" % (hint, tooltip and tooltip[2]))
        checks.expect(len(properties.get("IconPixmap", [])) > 0, "the item carries the tray icon's pictures")
        checks.expect(str(properties.get("Title", "")) == "Aurivo",
                      "the item's title is \"Aurivo\" (is %r)" % str(properties.get("Title", "")))

        menu = bus.get_object(item.bus_name, str(properties["Menu"]))
        layout = menu_layout(menu)
        checks.expect([node[1] for node in layout] == ["Language", "Skin", "Close"],
                      "tray menu: Language, Skin, Close (is %s)" % [node[1] for node in layout])
        languages, skins = submenu(layout, "Language") or [], submenu(layout, "Skin") or []
        checks.expect(len(languages) == 3 and checked(languages) == ["English"],
                      "Language submenu: three languages, English checked (is %s)" % [(l[1], l[2]) for l in languages])
        checks.expect([s[1] for s in skins] == ["Graphite", "Porcelain"] and checked(skins) == ["Graphite"],
                      "Skin submenu: Graphite checked, Porcelain not (is %s)" % [(s[1], s[2]) for s in skins])

        item.Activate(0, 0, dbus_interface=ITEM_INTERFACE)
        if not checks.expect(wait_for(session.viewable, STEP_TIMEOUT), "Activate restores the window"):
            return 1
        session.area = window_info(session.window)[1]
        checks.expect(wait_for(lambda: session.background_shown(session.grab()), STEP_TIMEOUT),
                      "the restored window shows the Graphite background")

        # The window's close button sends it to the tray: hidden (not
        # minimised); Activate brings it back.
        close_button = session.skin.place("Main", "CloseImageUp")
        if checks.expect(close_button is not None, "skin place of the close button"):
            Mouse(session.area).click(close_button.centre())
            checks.expect(wait_for(lambda: window_info(session.window)[0] == "IsUnMapped" and
                                   wm_state(session.window) != "Iconic", STEP_TIMEOUT),
                          "the close button hides the window in the tray")
            item.Activate(0, 0, dbus_interface=ITEM_INTERFACE)
            checks.expect(wait_for(session.viewable, STEP_TIMEOUT), "Activate shows the window again")
            session.area = window_info(session.window)[1]

        # The other skin from the menu: its background on the window, the
        # check mark moved.
        porcelain = [s for s in skins if s[1] == "Porcelain"]
        if checks.expect(bool(porcelain), "Porcelain in the Skin submenu"):
            menu.Event(porcelain[0][0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                       dbus_interface=MENU_INTERFACE)
            other = Skin(pathlib.Path(session.program).parent, "Porcelain")
            place, background = other.placed("Main", "MainFormImage")
            checks.expect(wait_for(lambda: all_match(session.grab(), background, place.left, place.top,
                                                     (40, 250, 320, 150)), STEP_TIMEOUT),
                          "the Skin menu's Porcelain puts its background on the window")
            checks.expect(wait_for(lambda: checked(submenu(menu_layout(menu), "Skin") or []) == ["Porcelain"],
                                   STEP_TIMEOUT), "the Skin submenu's check mark moves to Porcelain")

        # German from the Language submenu: the menu's own captions follow
        # the window's language.
        german = [l for l in submenu(menu_layout(menu), "Language") or [] if l[1] == "Deutsch"]
        if checks.expect(bool(german), "Deutsch in the Language submenu"):
            menu.Event(german[0][0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                       dbus_interface=MENU_INTERFACE)
            checks.expect(wait_for(lambda: [node[1] for node in menu_layout(menu)] == ["Sprache", "Design", "Beenden"],
                                   STEP_TIMEOUT),
                          "in German the tray menu reads Sprache, Design, Beenden (is %s)"
                          % [node[1] for node in menu_layout(menu)])
            checks.expect(checked(submenu(menu_layout(menu), "Sprache") or []) == ["Deutsch"],
                          "the Language submenu's check mark moves to Deutsch")

        close = [node for node in menu_layout(menu) if node[1] == "Beenden"]
        if checks.expect(bool(close), "Close (Beenden) in the tray menu"):
            menu.Event(close[0][0], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                       dbus_interface=MENU_INTERFACE)
            code = wait_exit(session.process, EXIT_TIMEOUT)
            checks.expect(code == 0, "the tray menu's Close ends the program with exit code 0 (was %s)" % code)
            profile = session.settings / "LastProfile.ini"
            checks.expect(profile.exists(), "LastProfile.ini written on the way out")
            choice = ini_value(session.settings / "AudioConfig.cfg", "Skin", "DefaultSkin")
            checks.expect(choice == "Porcelain", "the skin choice Porcelain kept for the next start (is %r)" % choice)
            choice = ini_value(session.settings / "AudioConfig.cfg", "Language", "DefaultLanguage")
            checks.expect(choice == "German", "the language choice German kept for the next start (is %r)" % choice)
    finally:
        session.end()
        watcher.kill()
        watcher.wait()
    return checks.finish("tray check")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print("usage: tray_check.py AURIVO WORK", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
